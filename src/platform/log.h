#pragma once
// The development log. Lines go to standard error and, as "log" events, to the trace.

#include <string_view>

namespace platform::log {

// A diagnostic line of the game, exactly as the game words it.
void dev(std::string_view text);

// A fault of the content, the platform or a script: the same channel, marked as an error.
void error(std::string_view text);

// Silences standard error (tests that expect errors keep their output readable).
void setQuiet(bool quiet);

} // namespace platform::log
