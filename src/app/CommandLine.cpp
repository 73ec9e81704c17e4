/*
 * Reads the arguments from left to right into a CommandLine and stops at the first one it cannot
 * accept, with the reason left in the error text. Options that take a value share one lambda,
 * which also moves the loop past that value. Numbers must use up their whole text, so trailing
 * characters are refused. Once parsing has succeeded, frontEnd copies out the fields that the
 * window and its pacing need.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace app {

const char* CommandLine::usage() {
    return "usage: sixpockets [--data-dir DIR] [--headless] [--fast] [--autoplay] [--script FILE]\n"
           "                  [--screenshots DIR] [--quit-after SECONDS] [--seed N] [--server-host URL]\n"
           "                  [--rating-host URL] [--ca-file FILE] [--window-size WxH] [--verbose]\n"
           "                  [--renderer software|accelerated]\n"
           "       sixpockets --play-replay FILE\n"
           "       sixpockets --version\n";
}

bool CommandLine::parse(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    // Nothing from an earlier parse survives. After a failure, out still holds the options read
    // before the bad one.
    out = CommandLine{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i, so the loop does not read the value as an option. An empty value counts as
        // missing, but one that starts with dashes is taken as it is: "--script --fast" sets the
        // script to "--fast".
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--fast") {
            out.fast = true;
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so an unknown option later in the line still fails.
            out.help = true;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--screenshots") {
            if (!value(out.screenshots)) return false;
        } else if (a == "--server-host") {
            if (!value(out.serverHost)) return false;
        } else if (a == "--play-replay") {
            if (!value(out.playReplay)) return false;
        } else if (a == "--rating-host") {
            if (!value(out.ratingHost)) return false;
            // rfind from position 0 can match only at the start, which makes this a prefix test;
            // it is case-sensitive.
            if (out.ratingHost.rfind("http://", 0) != 0 && out.ratingHost.rfind("https://", 0) != 0) {
                error = "--rating-host needs an http or https address, not '" + out.ratingHost + "'";
                return false;
            }
        } else if (a == "--ca-file") {
            if (!value(out.caFile)) return false;
        } else if (a == "--renderer") {
            if (!value(out.renderer)) return false;
            if (out.renderer != "software" && out.renderer != "accelerated") {
                error = "--renderer is software or accelerated, not '" + out.renderer + "'";
                return false;
            }
        } else if (a == "--quit-after") {
            if (!value(v)) return false;
            double t = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), t);
            // from_chars also reads "inf" and "nan", hence the isfinite test. Negative values are
            // refused because a negative quitAfter means never.
            if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(t) || t < 0) {
                error = "--quit-after needs seconds, not '" + v + "'";
                return false;
            }
            out.quitAfter = t;
        } else if (a == "--window-size") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            auto x = v.find('x');
            bool ok = x != std::string::npos;
            // Without an 'x' there is no position to split at, so the pointers below must not be
            // formed. In "540x960" the first number has to end at index 3 and the second at the
            // end of the text; "540x960x2" fails.
            if (ok) {
                auto [e1, c1] = std::from_chars(v.data(), v.data() + x, w);
                auto [e2, c2] = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
                ok = c1 == std::errc() && c2 == std::errc() && e1 == v.data() + x && e2 == v.data() + v.size();
            }
            if (!ok || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--window-size needs WIDTHxHEIGHT in pixels, e.g. 540x960, not '" + v + "'";
                return false;
            }
            out.windowWidth = w;
            out.windowHeight = h;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // Being unsigned, it takes no minus sign, and a number over 64 bits is reported
            // through ec.
            std::uint64_t n = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size()) {
                error = "--seed needs a whole number, not '" + v + "'";
                return false;
            }
            out.seed = n;
            // Tells a given seed of 0 from no seed at all.
            out.hasSeed = true;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

platform::sdl::FrontEnd::Options CommandLine::frontEnd() const {
    platform::sdl::FrontEnd::Options o;
    o.headless = headless;
    o.fast = fast;
    o.busy = autoplay;
    o.script = script;
    o.screenshots = screenshots;
    o.quitAfter = quitAfter;
    o.windowWidth = windowWidth;
    o.windowHeight = windowHeight;
    o.renderer = renderer;
    return o;
}

}  // namespace app
