#pragma once
// The command line of the binary (a fixed contract that tests and tools rely on).

#include "platform/ads.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The frame length --dt accepts, in seconds.
inline constexpr double kMinDt = 1e-4;
inline constexpr double kMaxDt = 1.0 / 3.0;

struct Options {
    bool headless = false;
    double dt = 1.0 / 60.0;
    // Given on the command line: the window then simulates frames of exactly dt too, so a
    // timeline replayed in the window plays as it does headless.
    bool fixedDt = false;
    std::optional<double> seconds;
    int width = 960;
    int height = 640;
    std::string dataDir;
    std::optional<std::string> deviceLang;
    std::optional<std::string> scene;
    std::string inputFile;
    std::string traceFile; // "-" is standard output
    std::uint32_t seed = 1;
    // How the rewarded videos go; none given, the person at the screen decides (waits to the
    // end for the reward, or presses close).
    platform::AdsBehaviour ads = platform::AdsBehaviour::Player;
    std::string screenshotFile;
    std::optional<double> screenshotAt;
    bool help = false;
    bool version = false;
};

// Parses `args` (without the program name). Returns the options, or sets `error` to a one-line
// explanation of the bad usage.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

// The default data folder: $XDG_DATA_HOME/sniper, else ~/.local/share/sniper.
std::string defaultDataDir();

} // namespace app
