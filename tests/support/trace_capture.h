#pragma once
// The trace while it lives, for tests that build their entities in code: the sound requests,
// the development log lines, the errors and the time-scale changes it received.

#include "platform/trace.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

class TraceCapture {
  public:
    TraceCapture() { platform::trace::setSink(&out_); }
    ~TraceCapture() { platform::trace::setSink(nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<int> soundKeys() const {
        static const std::regex sound(R"("ev":"sound","key":(-?\d+)\})");
        std::vector<int> keys;
        for (const std::string& key : captured(sound))
            keys.push_back(std::stoi(key));
        return keys;
    }
    // Development log lines that are not errors.
    std::vector<std::string> devLines() const {
        static const std::regex text(R"re("ev":"log","text":"((?:[^"\\]|\\.)*)"\})re");
        return captured(text);
    }
    std::vector<std::string> errors() const {
        static const std::regex text(
            R"re("ev":"log","text":"((?:[^"\\]|\\.)*)","level":"error")re");
        return captured(text);
    }
    std::vector<float> timeScales() const {
        static const std::regex scale(R"("ev":"timescale","value":([-0-9.e]+))");
        std::vector<float> scales;
        for (const std::string& value : captured(scale))
            scales.push_back(std::stof(value));
        return scales;
    }
    std::string text() const { return out_.str(); }

  private:
    // The first group of `pattern` in every line that holds it, in order.
    std::vector<std::string> captured(const std::regex& pattern) const {
        std::vector<std::string> out;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, pattern))
                out.push_back(m[1]);
        }
        return out;
    }
    std::ostringstream out_;
};

} // namespace testing_support
