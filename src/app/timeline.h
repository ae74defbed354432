#pragma once
// The input timeline: one command per line, "#" starts a comment, the first word is the real
// time in seconds at which the command acts (never decreasing). Points are pixels from the
// top-left corner, y down.
//
//     0.5 down X Y [ID]    0.6 move X Y [ID]    0.7 up X Y [ID]    1.0 tap X Y
//     1.0 click NAME       1.0 hold NAME S      2.0 key NAME down|up
//     3.0 dump             4.0 screenshot FILE  5.0 quit
//
// `click` and `hold` act at the centre of the on-screen element named NAME, or else where the
// main camera sees the centre of the collider on the entity of that name (a carousel card).

#include "platform/math.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct TimelineCommand {
    enum class Kind { Down, Move, Up, Tap, Click, Hold, Key, Dump, Screenshot, Quit };
    double time = 0;
    Kind kind = Kind::Dump;
    platform::Vec2 point{0};
    int id = 0;
    std::string name;   // element or key name, or the screenshot file
    double seconds = 0; // hold length
    bool keyDown = false;
    int line = 0;
};

// A timeline longer than this is a mistake (a wrong file, a device), not a playthrough.
inline constexpr std::size_t kMaxTimelineBytes = 1 << 20;

// The text of a timeline file: a regular, readable file of at most kMaxTimelineBytes. On a
// fault returns nothing and sets `error` to a one-line explanation naming the file.
std::optional<std::string> readTimelineFile(const std::filesystem::path& file, std::string& error);

// Parses a timeline; on a fault returns nothing and sets `error` to "FILE:LINE: message".
std::optional<std::vector<TimelineCommand>>
parseTimeline(const std::string& text, const std::string& file, std::string& error);

} // namespace app
