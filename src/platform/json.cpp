/*
 * Builds JSON text piece by piece. Each add writes the key through key(), which also handles the
 * comma, then appends the value in its own form and returns the object for chaining. Strings are
 * escaped by appendJsonString and doubles formatted by formatJsonNumber.
 */
#include "platform/json.h"

#include "platform/utf8.h"

#include <cmath>
#include <cstdio>

namespace platform {

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            // Well-formed sequences pass through; a byte that is not one becomes U+FFFD, so
            // that every trace line stays valid JSON whatever names the content or the
            // command line brought in.
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\\ufffd";
            } else {
                out.append(text.substr(i, length));
                // The loop's own increment covers the last byte, so a three-byte sequence moves i
                // by two here.
                i += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string formatJsonNumber(double value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value))
        return "null";
    // Whole numbers print without a point or exponent: 1234567 stays 1234567, where %.6g would
    // give 1.23457e+06. Below 1e15 a double holds each integer exactly.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    return buf;
}

void JsonObject::key(std::string_view k) {
    // A body of more than one character already has a member, so a comma must come before the
    // next.
    if (body_.size() > 1)
        body_ += ',';
    appendJsonString(body_, k);
    body_ += ':';
}

JsonObject& JsonObject::add(std::string_view k, std::string_view value) {
    key(k);
    appendJsonString(body_, value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, long long value) {
    key(k);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, double value) {
    key(k);
    body_ += formatJsonNumber(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, bool value) {
    key(k);
    body_ += value ? "true" : "false";
    return *this;
}

// The text goes in unescaped and unchecked, so the caller must pass one complete JSON value.
JsonObject& JsonObject::addRaw(std::string_view k, std::string_view json) {
    key(k);
    body_ += json;
    return *this;
}

} // namespace platform
