#pragma once
// UTF-8 as the game takes it in: well-formed sequences only, the shortest form of each code
// point, no surrogates, nothing beyond U+10FFFF.

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The length (1 to 4) of the well-formed sequence that starts at `text[at]`, or 0 when the
// bytes there are not one (a stray continuation byte, a cut or overlong sequence, a
// surrogate, a code point beyond U+10FFFF).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// Where the first byte that is not well-formed UTF-8 is, if any.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

} // namespace platform
