/*
 * Builds each event as one JSON object, stamped with time and frame when constructed, and writes
 * it as a line on emit. The sink and the stamp source are shared by the whole process.
 */
#include "platform/trace.h"

namespace platform::trace {
namespace {
std::ostream* sink = nullptr;
std::function<std::pair<double, long long>()> stamp;
} // namespace

void setSink(std::ostream* s) {
    sink = s;
}
bool enabled() {
    return sink != nullptr;
}
void setStamp(std::function<std::pair<double, long long>()> s) {
    stamp = std::move(s);
}

Event::Event(std::string_view ev) {
    // Without a stamp source both values are 0.
    const auto [t, frame] = stamp ? stamp() : std::pair<double, long long>{0.0, 0};
    object_.add("t", t).add("frame", frame).add("ev", ev);
}

void Event::emit() {
    if (!sink)
        return;
    *sink << object_.str() << '\n';
    sink->flush(); // a crash must not lose what was already traced
}

} // namespace platform::trace
