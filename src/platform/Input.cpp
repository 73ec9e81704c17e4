/*
 * Gathers raw pointer, key and text events as they arrive and turns them into one steady snapshot
 * per frame. The event methods only append to the waiting buffers; beginFrame() drains those into
 * the touches, key bits and text that the getters read. Events that would change the same finger
 * or key twice go back into the queue for the next frame. Callers therefore run beginFrame() once
 * per frame, before anything reads the input.
 */
#include "platform/Input.h"

#include <algorithm>

namespace platform {

void Input::pointerDown(int finger, Vec2 pos) { queue_.push_back({Event::Down, finger, pos}); }
void Input::pointerMove(int finger, Vec2 pos) { queue_.push_back({Event::Move, finger, pos}); }
void Input::pointerUp(int finger, Vec2 pos) { queue_.push_back({Event::Up, finger, pos}); }
void Input::keyEvent(Key k, bool down) {
    queue_.push_back({down ? Event::KeyDown : Event::KeyUp, 0, {}, k});
}

void Input::textEvent(const std::string& utf8) { typing_ += utf8; }
// Text typed after the replacement still lands in typing_, so one frame can deliver both: replaced
// "ab", then typed "c". A second replacement before the frame overwrites the first.
void Input::textReplaced(const std::string& utf8) {
    replacing_ = utf8;
    typing_.clear();  // the box's text holds it
}

// Fingers vanish without an Ended phase, and a later Up for one of them is ignored as unknown.
// later_ needs no clearing, as it is empty between frames.
void Input::clear() {
    queue_.clear();
    typing_.clear();
    typed_.clear();
    replacing_.reset();
    replaced_.reset();
    touches_.clear();
    pressed_.reset();
    held_.reset();
    hadEvents_ = false;
}

void Input::beginFrame() {
    // Fingers that ended last frame are gone now.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    // A finger that is still down counts as resting until a Move below says otherwise.
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;
    pressed_.reset();
    // Taken before the queue is drained, so quiet() still reports the events that this frame used
    // up.
    hadEvents_ = !queue_.empty() || !typing_.empty() || replacing_;
    typed_.swap(typing_);
    typing_.clear();
    replaced_ = std::move(replacing_);
    // Moving from an optional leaves it engaged, so without the reset the same replacement would
    // come again next frame.
    replacing_.reset();

    // One phase change per finger or key and frame: the rest waits, so a tap
    // that went down and up between two frames still shows both phases.
    // Members reused frame after frame: a steady frame allocates nothing.
    auto& changedFingers = changedFingers_;
    auto& later = later_;
    changedFingers.clear();
    later.clear();
    std::bitset<512> changedKeys;
    while (!queue_.empty()) {
        Event e = queue_.front();
        queue_.pop_front();
        auto blocked = std::find(changedFingers.begin(), changedFingers.end(), e.finger) != changedFingers.end();
        auto find = [&](int f) {
            return std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == f; });
        };
        switch (e.kind) {
            case Event::Down: {
                if (blocked) { later.push_back(e); break; }
                auto it = find(e.finger);
                // A second Down for a finger already on the screen only moves it; it starts no new
                // touch and uses up no phase change.
                if (it != touches_.end()) { it->position = e.pos; break; }
                // Down, Move, Up queued together give Began now. The Move and Up wait, and next
                // frame the finger moves and ends as Ended.
                touches_.push_back({e.finger, TouchPhase::Began, e.pos});
                changedFingers.push_back(e.finger);
                break;
            }
            case Event::Move: {
                if (blocked) { later.push_back(e); break; }
                auto it = find(e.finger);
                if (it == touches_.end()) break;
                if (!(it->position == e.pos)) {
                    it->position = e.pos;
                    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                }
                break;
            }
            case Event::Up: {
                if (blocked) { later.push_back(e); break; }
                auto it = find(e.finger);
                if (it == touches_.end()) break;
                it->position = e.pos;
                it->phase = TouchPhase::Ended;
                changedFingers.push_back(e.finger);
                break;
            }
            case Event::KeyDown:
            case Event::KeyUp: {
                size_t k = index(e.key);
                if (changedKeys.test(k)) { later.push_back(e); break; }
                bool down = e.kind == Event::KeyDown;
                // Repeated KeyDown events from a held key do not count as a new press.
                if (down && !held_.test(k)) pressed_.set(k);
                held_.set(k, down);
                changedKeys.set(k);
                break;
            }
        }
    }
    // What waited keeps its order and comes ahead of events queued from now on. later_ gets the
    // emptied deque for reuse.
    queue_.swap(later);
}

}  // namespace platform
