/*
 * Keeps a list of calls in the order they arrive, so that a test can ask afterwards what was sent,
 * how often and when. A message method hands its own name to note(), which appends an entry
 * stamped with the engine's time. The operations table pairs the same names with the methods'
 * addresses, and count(), first() and names() read the list without changing it.
 */
#pragma once
// Stands in for the table controller or the sound manager in component
// tests: every message it knows by name is written down with its argument
// and the game time it arrived at.
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Ops.h"

namespace support {

struct MessageRecorder {
    struct Entry {
        std::string name;
        std::string arg;
        double time;
    };
    std::vector<Entry> got;

    void note(const char* n, std::string a = {}) { got.push_back({n, std::move(a), platform::Engine::get().time()}); }
    int count(const std::string& n) const {
        int c = 0;
        for (auto& e : got) c += e.name == n;
        return c;
    }
    // The pointer goes into got's own storage: a later note() may move the entries, so read it
    // before the next message arrives. Null when no entry has that name.
    const Entry* first(const std::string& n) const {
        for (auto& e : got)
            if (e.name == n) return &e;
        return nullptr;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (auto& e : got) v.push_back(e.name);
        return v;
    }

    void showStatistic() { note("showStatistic"); }
    void setGameOverTV() { note("setGameOverTV"); }
    void sndLoad() { note("sndLoad"); }
    void starOff() { note("starOff"); }
    void showAd() { note("showAd"); }
    void closeAd() { note("closeAd"); }
    // The flag is kept as text, so a test compares arg with "true" or "false".
    void setPaused(bool on) { note("setPaused", on ? "true" : "false"); }
    void setMenu() { note("setMenu"); }
    void askLeave() { note("askLeave"); }
    void leaveWithoutSaving() { note("leaveWithoutSaving"); }
    void keepPlaying() { note("keepPlaying"); }
    void setContMenu() { note("setContMenu"); }
    void quitApp() { note("quitApp"); }
    void showInfo() { note("showInfo"); }
    void setGameOver() { note("setGameOver"); }
    void playSpareBallSound() { note("playSpareBallSound"); }
    void placeNewBlackNow() { note("placeNewBlackNow"); }
    void setText(const std::string& key) { note("setText", key); }
    void sndBonus() { note("sndBonus"); }
    void sndstars() { note("sndstars"); }
    void sndWin() { note("sndWin"); }
    void sndMagic() { note("sndMagic"); }

    // A name here must equal the text its method passes to note(), or a message would be written
    // down under another name than it was sent by. A new message needs a method above and a pair
    // here.
    static constexpr auto operations = platform::ops(
        "showStatistic", &MessageRecorder::showStatistic,
        "setGameOverTV", &MessageRecorder::setGameOverTV,
        "sndLoad", &MessageRecorder::sndLoad,
        "starOff", &MessageRecorder::starOff,
        "showAd", &MessageRecorder::showAd,
        "closeAd", &MessageRecorder::closeAd,
        "setPaused", &MessageRecorder::setPaused,
        "setMenu", &MessageRecorder::setMenu,
        "askLeave", &MessageRecorder::askLeave,
        "leaveWithoutSaving", &MessageRecorder::leaveWithoutSaving,
        "keepPlaying", &MessageRecorder::keepPlaying,
        "setContMenu", &MessageRecorder::setContMenu,
        "quitApp", &MessageRecorder::quitApp,
        "showInfo", &MessageRecorder::showInfo,
        "setGameOver", &MessageRecorder::setGameOver,
        "playSpareBallSound", &MessageRecorder::playSpareBallSound,
        "placeNewBlackNow", &MessageRecorder::placeNewBlackNow,
        "setText", &MessageRecorder::setText,
        "sndBonus", &MessageRecorder::sndBonus,
        "sndstars", &MessageRecorder::sndstars,
        "sndWin", &MessageRecorder::sndWin,
        "sndMagic", &MessageRecorder::sndMagic);
};

}  // namespace support
