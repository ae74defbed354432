// Paints every picture of content/pictures.yaml into a folder as PNG files, to look at them,
// with the time each took to paint.
//
//     paint_pictures OUT_DIR [CONTENT_DIR]

#include "platform/content_error.h"
#include "platform/render/painter.h"
#include "platform/scene/content.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

// Settles the arguments, reads the picture catalogue whole and parses it, then takes the fonts
// from a content library built on the same folder. Each entry is painted, timed and written under
// its id plus ".png", and a picture that fails is reported and counted while the loop goes on. The
// exit code is 2 for wrong usage or an unreadable catalogue, 3 for a content or write failure, and
// 0 otherwise.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Without arguments this stays empty, so the argc test below decides.
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << "usage: paint_pictures OUT_DIR [CONTENT_DIR]\n";
        return 0;
    }
    // A mistyped option is not taken for the folder to write into.
    if (argc < 2 || argc > 3 || first.starts_with('-')) {
        std::cerr << "usage: paint_pictures OUT_DIR [CONTENT_DIR]\n";
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path content = argc == 3 ? fs::path(argv[2]) : fs::path(SNIPER_CONTENT_DIR);
    std::ifstream in(content / "pictures.yaml", std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << (content / "pictures.yaml") << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::error_code ec;
    fs::create_directories(out, ec);
    int failures = 0;
    try {
        const platform::Value pictures = platform::parseYaml(text.str(), "pictures.yaml");
        const platform::ContentLibrary library(content); // for the font catalogue
        const platform::FontFiles fonts = platform::fontFilesOf(library);
        for (const auto& [id, description] : pictures.entries) {
            try {
                // The clock spans only paintPicture; writing the PNG is not counted.
                const auto start = std::chrono::steady_clock::now();
                const platform::Image image = platform::paintPicture(description, id, fonts);
                const double ms = std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                const fs::path file = out / (id + ".png");
                if (!platform::writePng(image, file)) {
                    std::cerr << "cannot write " << file << "\n";
                    ++failures;
                    continue;
                }
                std::cout << file.string() << " " << image.width << "x" << image.height << " " << ms
                          << " ms\n";
            } catch (const platform::ContentError& e) {
                std::cerr << e.what() << "\n";
                ++failures;
            }
        }
    } catch (const platform::ContentError& e) {
        // Reached when parsing, the library or the fonts fail, before any picture is painted;
        // faults in one picture are caught inside the loop.
        std::cerr << e.what() << "\n";
        return 3;
    }
    // The count itself is not returned: POSIX keeps eight bits of an exit status, so 256 failures
    // would read as 0.
    return failures == 0 ? 0 : 3;
}
