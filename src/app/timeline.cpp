/*
 * Turns timeline text into a checked list of commands in two steps: one function reads the file
 * under a size limit, the other parses the text line by line. Both report a fault by returning
 * nothing and filling the caller's error string. Parsing stops at the first bad line, so a caller
 * gets the complete list or none of it. The helpers split a line into words and accept a word as a
 * number only if all of it converts.
 */
#include "app/timeline.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace app {
namespace {
// The conversion must use up the word, so "1.5s" fails because ptr stops at the s. from_chars also
// reads "inf" and "nan", which the finiteness test turns away.
bool number(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// "2.0" fails because ptr stops at the point, and a value too large for int comes back with an
// error code.
bool whole(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Takes the words from index `from` up to but not including `to`. Runs of blanks inside a name
// shrink to one space.
std::string joined(const std::vector<std::string>& w, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += (i > from ? " " : "") + w[i];
    return out;
}
} // namespace

std::optional<std::string> readTimelineFile(const std::filesystem::path& file, std::string& error) {
    const std::string name = "the input timeline " + file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = std::filesystem::exists(file, ec) ? name + " is not a regular file"
                                                  : "cannot read " + name;
        return std::nullopt;
    }
    const std::string tooLong = name + " is longer than 1 MiB";
    // A size that cannot be taken is no fault yet: the bounded read below still enforces the
    // limit.
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kMaxTimelineBytes) {
        error = tooLong;
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + name;
        return std::nullopt;
    }
    // Read one byte past the limit: the file may have grown since its size was taken.
    std::string text(kMaxTimelineBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case, so only
    // badbit counts as a read error.
    if (in.bad()) {
        error = "cannot read " + name;
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxTimelineBytes) {
        error = tooLong;
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<TimelineCommand>>
parseTimeline(const std::string& text, const std::string& file, std::string& error) {
    using Kind = TimelineCommand::Kind;
    std::vector<TimelineCommand> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double last = 0;
    const auto fail = [&](const std::string& message) {
        error = file + ":" + std::to_string(lineNo) + ": " + message;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // The cut comes before the split into words, so a # ends the line even inside a name.
        if (const auto hash = raw.find('#'); hash != std::string::npos)
            raw.erase(hash);
        const auto w = words(raw);
        if (w.empty())
            continue;
        TimelineCommand c;
        c.line = lineNo;
        if (!number(w[0], c.time) || c.time < 0)
            return fail("a command starts with its time in seconds, not \"" + w[0] + "\"");
        // Equal times pass, so several commands can share one moment and keep their file order.
        if (c.time < last)
            return fail("times must not decrease");
        last = c.time;
        if (w.size() < 2)
            return fail("a time without a command");
        const std::string& verb = w[1];
        // The count includes the time and the verb: 4 words give a point, 5 add an ID. "0.6 move
        // 10 20 1" sets id 1; without the fifth word id stays 0.
        const auto point = [&](bool idAllowed) -> bool {
            const std::size_t n = w.size();
            if (n != 4 && !(idAllowed && n == 5))
                return false;
            double x = 0, y = 0;
            if (!number(w[2], x) || !number(w[3], y))
                return false;
            c.point = {static_cast<float>(x), static_cast<float>(y)};
            return n == 4 || (whole(w[4], c.id) && c.id >= 0);
        };
        if (verb == "down" || verb == "move" || verb == "up") {
            c.kind = verb == "down" ? Kind::Down : verb == "move" ? Kind::Move : Kind::Up;
            if (!point(true))
                return fail(verb + " takes X Y and an optional touch ID");
        } else if (verb == "tap") {
            c.kind = Kind::Tap;
            if (!point(false))
                return fail("tap takes X Y");
        } else if (verb == "click") {
            c.kind = Kind::Click;
            if (w.size() < 3)
                return fail("click takes the name of an element");
            c.name = joined(w, 2, w.size());
        } else if (verb == "hold") {
            c.kind = Kind::Hold;
            if (w.size() < 4 || !number(w.back(), c.seconds) || c.seconds < 0)
                return fail("hold takes the name of an element and seconds");
            // The last word is the length, the words before it the name: "1.0 hold Play Button 2"
            // has 5 words, so words 2 and 3 form "Play Button" and seconds is 2.
            c.name = joined(w, 2, w.size() - 1);
        } else if (verb == "key") {
            c.kind = Kind::Key;
            if (w.size() != 4 || (w[3] != "down" && w[3] != "up"))
                return fail("key takes a name and down or up");
            c.name = w[2];
            c.keyDown = w[3] == "down";
        } else if (verb == "dump") {
            c.kind = Kind::Dump;
            if (w.size() != 2)
                return fail("dump takes nothing");
        } else if (verb == "screenshot") {
            c.kind = Kind::Screenshot;
            if (w.size() != 3)
                return fail("screenshot takes a file name");
            c.name = w[2];
        } else if (verb == "quit") {
            c.kind = Kind::Quit;
            if (w.size() != 2)
                return fail("quit takes nothing");
        } else {
            return fail("unknown command \"" + verb + "\"");
        }
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace app
