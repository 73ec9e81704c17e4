#pragma once
// The message popup: a panel that slides in from the right, shows one short
// message and slides out to the left. Callers pass a message key ("complete",
// "nextlevel", ...); the popup composes the text in the current language and
// knows how long each key stays and which follow-up of the table controller
// it starts. Keys that arrive while a message is up wait in a queue that
// grows as needed and are shown in arrival order.
#include <string>
#include <vector>

#include "platform/Ops.h"
#include "platform/Sequence.h"

namespace platform {
class GameObject;
}

struct MessagePopup {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* myText = nullptr;
    bool isOn = false;
    float myTime = 3;
    float myPause = 0.8f;
    std::string myStr;
    platform::GameObject* myGameLogic = nullptr;
    std::vector<std::string> listStr = std::vector<std::string>(5);
    std::vector<int> listBonus = std::vector<int>(5);  // the bonus each queued key announces
    int listCont = 0;
    int listOut = 0;

    void setText(const std::string& key);
    void setTextCor(const std::string& key);
    void showOn();
    void showOff();
    void setStatistic();
    void gameOver();
    void sndLoad();

    static constexpr auto operations = platform::ops(
        "setText", &MessagePopup::setText,
        "showOn", &MessagePopup::showOn,
        "showOff", &MessagePopup::showOff,
        "setStatistic", &MessagePopup::setStatistic,
        "gameOver", &MessagePopup::gameOver,
        "sndLoad", &MessagePopup::sndLoad);

private:
    platform::Task onStrPause();
    static int bonusOf(const std::string& key);
    void compose(const std::string& key, int bonus);
};
