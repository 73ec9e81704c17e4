// Writes the application icon, drawn by the game's own art code, as PNG
// files: make-icons DIR SIZE... gives DIR/SIZExSIZE/apps/sixpockets.png
// (the hicolor layout a Linux desktop expects); with --flat, DIR/icon-SIZE.png
// (for the web app manifest), and for a size written maskable-SIZE the
// full-bleed icon a home screen cuts to its own shape, DIR/icon-maskable-SIZE.png.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PngEncoder.h"
#include "art/Pictures.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool flat = false;
    if (!args.empty() && args[0] == "--flat") {
        flat = true;
        args.erase(args.begin());
    }
    if (args.size() < 2) {
        std::fputs("usage: make-icons [--flat] DIR SIZE|maskable-SIZE...\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string maskablePrefix = "maskable-";
        const bool maskable = flat && args[i].rfind(maskablePrefix, 0) == 0;
        const int size = std::atoi(args[i].c_str() + (maskable ? maskablePrefix.size() : 0));
        if (size < 16 || size > 512) {
            std::fprintf(stderr, "make-icons: size %s is not in 16..512\n", args[i].c_str());
            return 2;
        }
        const art::Image icon = maskable ? art::maskableAppIcon(size) : art::appIcon(size);
        std::vector<std::uint8_t> bytes;
        bytes.reserve(icon.rgba.size() * 4);
        for (std::uint32_t p : icon.rgba)
            for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(p >> shift));
        const std::string n = std::to_string(size);
        const auto file = flat ? dir / ((maskable ? "icon-maskable-" : "icon-") + n + ".png")
                               : dir / (n + "x" + n) / "apps" / "sixpockets.png";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const auto png = promo::encodePng(icon.w, icon.h, bytes);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
