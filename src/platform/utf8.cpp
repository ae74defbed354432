/*
 * Checks UTF-8 by decoding one sequence at a time: the lead byte fixes the length, and the decoded
 * code point is then tested for range. The text scan steps by those lengths and stops at the first
 * 0.
 */
#include "platform/utf8.h"

namespace platform {

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    // `at` must be below text.size(); only the later bytes are bounds-checked.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0; // a continuation byte without a lead, or 0xF8..0xFF
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (next & 0x3F);
    }
    // C0 80 has a valid shape but decodes to 0, below the two-byte minimum of 0x80, so it is
    // rejected as overlong.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0)
            return i;
        i += length;
    }
    return std::nullopt;
}

} // namespace platform
