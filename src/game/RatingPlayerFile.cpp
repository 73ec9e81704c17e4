/*
 * Makes, reads and writes the two-line player file. Each line is checked on its own with the same
 * rules as a sent submission, so a bad name does not cost the player the id, nor a bad id the
 * name.
 */
#include "game/RatingPlayerFile.h"

#include <random>

#include "game/RatingWire.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace ratingPlayerFile {

std::string newInstallId() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    // sizeof counts the closing zero byte: 62 characters give 63, so the highest index is 61.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string id;
    for (int i = 0; i < 16; ++i) id += kLetters[pick(source)];
    return id;
}

Player load() {
    Player p;
    const std::string path = platform::files::path(kFileName);
    if (platform::files::saving() != platform::files::Saving::Off && platform::files::exists(path)) {
        // Two short lines: anything much larger is not this file.
        if (auto lines = platform::files::readLines(path, 1024)) {
            if (!lines->empty() && rating::installIdError((*lines)[0]).empty()) p.installId = (*lines)[0];
            if (lines->size() > 1 && rating::nameError((*lines)[1]).empty()) p.name = (*lines)[1];
        }
        if (p.installId.empty()) platform::log::info("rating: the player file holds no usable id; a new one is made");
    }
    // Reached with no file, an unreadable one or a refused id. A name that was read is written
    // back beside the new id, and a failed write still leaves the caller an id for this run.
    if (p.installId.empty()) {
        p.installId = newInstallId();
        save(p);
    }
    return p;
}

// Nothing is checked here; load does that. An empty name still gets its line, which load reads
// back as not asked yet.
bool save(const Player& p) {
    return platform::files::writeText(platform::files::path(kFileName), p.installId + "\n" + p.name + "\n");
}

}  // namespace ratingPlayerFile
