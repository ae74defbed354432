#pragma once
// A small JSON writer for the trace: one flat or nested object per line.

#include <string>
#include <string_view>

namespace platform {

// Appends `text` to `out` as a JSON string literal (quotes included). Well-formed UTF-8
// passes through unchanged; each byte that is not well-formed UTF-8 is written as U+FFFD;
// control characters, quotes and backslashes are escaped.
void appendJsonString(std::string& out, std::string_view text);

// Builds one JSON object field by field, in insertion order.
class JsonObject {
  public:
    JsonObject& add(std::string_view key, std::string_view value);
    JsonObject& add(std::string_view key, const char* value) {
        return add(key, std::string_view(value));
    }
    JsonObject& add(std::string_view key, const std::string& value) {
        return add(key, std::string_view(value));
    }
    JsonObject& add(std::string_view key, long long value);
    JsonObject& add(std::string_view key, int value) {
        return add(key, static_cast<long long>(value));
    }
    JsonObject& add(std::string_view key, double value);
    JsonObject& add(std::string_view key, float value) {
        return add(key, static_cast<double>(value));
    }
    JsonObject& add(std::string_view key, bool value);
    // `json` must already be valid JSON (an array or object built elsewhere).
    JsonObject& addRaw(std::string_view key, std::string_view json);

    std::string str() const { return body_ + "}"; }

  private:
    void key(std::string_view k);
    std::string body_ = "{";
};

// Formats a number the way the trace shows it: integers without a fraction, others with up to
// six significant decimals.
std::string formatJsonNumber(double value);

} // namespace platform
