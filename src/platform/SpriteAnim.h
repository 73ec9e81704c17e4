#pragma once
// Sprite-animation player: plays its default clip (a frame list) on game
// time, answers whether it plays, shows a given frame. It writes the frame
// into the Sprite or Image of its own object.
#include <vector>

#include "platform/Picture.h"

namespace platform {

class GameObject;

struct SpriteAnim {
    GameObject* gameObject = nullptr;
    std::vector<PictureRef> frames;
    float fps = 24;
    bool loop = false;
    bool playOnStart = false;

    void start();
    void update();
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    void showFrame(int index);
    int frame() const { return frame_; }

private:
    void apply();
    bool playing_ = false;
    float time_ = 0;
    int frame_ = 0;
};

}  // namespace platform
