/*
 * One writer serves both kinds of line; errors differ by a prefix on standard error and a level
 * field in the trace.
 */
#include "platform/log.h"

#include "platform/trace.h"

#include <iostream>

namespace platform::log {
namespace {
bool quiet = false;

void write(std::string_view text, bool isError) {
    // Being quiet skips only this output; the event below is still emitted.
    if (!quiet)
        std::cerr << (isError ? "error: " : "") << text << '\n';
    trace::Event event("log");
    event.add("text", text);
    if (isError)
        event.add("level", "error");
    event.emit();
}
} // namespace

void dev(std::string_view text) {
    write(text, false);
}
void error(std::string_view text) {
    write(text, true);
}
void setQuiet(bool q) {
    quiet = q;
}

} // namespace platform::log
