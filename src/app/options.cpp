/*
 * Turns the argument list into an Options value, or into nothing plus an error text. parseOptions
 * walks the arguments once from left to right; an option that takes a value consumes the next
 * argument too, and a repeated one overwrites its earlier value. Checks that involve two options
 * wait until the walk is over, so their order on the command line does not matter. No file is
 * opened here, though the environment and the file system are consulted.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {
namespace {
// The whole text must be a number: from_chars stops at the first character that does not fit, so
// "5s" fails the end test. It also reads "inf" and "nan", which isfinite turns down.
bool toDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The target type sets the range: for the unsigned 32-bit seed both "-1" and "4294967296" fail,
// while an int accepts a minus sign. Empty text fails as well.
template <class T> bool toInt(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Both name one file: the same inode when both exist, else the same path once made absolute
// and normalised (a trace not yet written can only clash by name).
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overloads report trouble instead of throwing; if equivalent fails, the
    // comparison by name below decides.
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        const bool same = fs::equivalent(a, b, ec);
        if (!ec)
            return same;
    }
    const auto normal = [](const std::string& p) {
        std::error_code absEc;
        const fs::path full = fs::absolute(p, absEc);
        // Normalising works on the text alone, so "./a/../t.txt" and "t.txt" come out equal even
        // if no folder "a" exists.
        return (absEc ? fs::path(p) : full).lexically_normal();
    };
    return normal(a) == normal(b);
}
} // namespace

std::string usage() {
    return "usage: sniper [--headless] [--dt S] [--seconds S] [--size WxH] [--data-dir DIR]\n"
           "              [--device-lang CODE] [--scene NAME|INDEX] [--input FILE] [--trace "
           "FILE|-]\n"
           "              [--seed N] [--ads watch|close|fail] [--screenshot FILE --at S]\n"
           "              [--help] [--version]\n";
}

// A variable that is set but empty counts as unset. With neither variable the folder is relative
// to the working directory.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/sniper";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/sniper";
    return ".sniper-data";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    o.dataDir = defaultDataDir();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value it takes, so the loop does not read that argument as an option.
        // The next argument is taken whatever it looks like: "--input --headless" names a file
        // called "--headless".
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Does not end the walk, so a bad argument after it still makes the parse fail.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--dt") {
            // Shorter frames would take hours to simulate a few seconds; longer ones step
            // through walls.
            if (!value(v) || !toDouble(v, o.dt) || o.dt < kMinDt || o.dt > kMaxDt + 1e-12) {
                // A missing value has already set error, and that message is kept; the range text
                // is for a value that was present but did not fit.
                error = error.empty() ? "--dt takes a frame length from 0.0001 to 1/3 of a second"
                                      : error;
                return std::nullopt;
            }
            o.fixedDt = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !toDouble(v, s) || s < 0) {
                error = error.empty() ? "--seconds takes a number of seconds" : error;
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--size") {
            if (!value(v))
                return std::nullopt;
            // Splits at the first x: "960x640" gives 960 and 640, while "960x640x2" fails because
            // toInt must use up all of "640x2".
            const auto x = v.find('x');
            if (x == std::string::npos || !toInt(v.substr(0, x), o.width) ||
                !toInt(v.substr(x + 1), o.height) || o.width < 16 || o.height < 16 ||
                o.width > 16384 || o.height > 16384) {
                error = "--size takes WIDTHxHEIGHT in pixels, such as 960x640";
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir))
                return std::nullopt;
            // An empty name would quietly keep the settings in memory only.
            if (o.dataDir.empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
        } else if (a == "--device-lang") {
            if (!value(v))
                return std::nullopt;
            o.deviceLang = v;
        } else if (a == "--scene") {
            if (!value(v))
                return std::nullopt;
            o.scene = v;
        } else if (a == "--input") {
            if (!value(o.inputFile))
                return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.traceFile))
                return std::nullopt;
        } else if (a == "--seed") {
            if (!value(v) || !toInt(v, o.seed)) {
                error = error.empty() ? "--seed takes a whole number from 0 to 4294967295" : error;
                return std::nullopt;
            }
        } else if (a == "--ads") {
            const auto behaviour = value(v) ? platform::adsBehaviourNamed(v) : std::nullopt;
            if (!behaviour) {
                error = error.empty() ? "--ads takes watch, close or fail" : error;
                return std::nullopt;
            }
            o.ads = *behaviour;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile))
                return std::nullopt;
        } else if (a == "--at") {
            double s = 0;
            if (!value(v) || !toDouble(v, s) || s < 0) {
                error = error.empty() ? "--at takes a number of seconds" : error;
                return std::nullopt;
            }
            o.screenshotAt = s;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // The sides differ when just one of the pair was given: a file without a time compares false
    // with true. An empty file name counts as none.
    if (o.screenshotFile.empty() != !o.screenshotAt.has_value()) {
        error = "--screenshot FILE and --at S go together";
        return std::nullopt;
    }
    // Opening the trace empties its file before the timeline could be read.
    if (!o.inputFile.empty() && !o.traceFile.empty() && o.traceFile != "-" &&
        sameFile(o.inputFile, o.traceFile)) {
        error = "--trace " + o.traceFile + " would overwrite the --input timeline";
        return std::nullopt;
    }
    return o;
}

} // namespace app
