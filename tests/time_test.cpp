// The clock's time scale and its trace events.

#include "platform/time.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

int timescaleEvents(const std::string& trace) {
    int n = 0;
    for (std::size_t at = trace.find("\"timescale\""); at != std::string::npos;
         at = trace.find("\"timescale\"", at + 1))
        ++n;
    return n;
}

// Scripts that pull the scale towards a target every frame set the same value again and
// again; only real changes belong in the trace.
TEST(TimeScale, OnlyChangesAreTraced) {
    std::ostringstream out;
    platform::trace::setSink(&out);
    platform::Clock clock;
    clock.setTimeScale(1);    // unchanged
    clock.setTimeScale(0.3f); // change
    clock.setTimeScale(0.3f); // unchanged
    clock.setTimeScale(-2);   // clamped to 0: change
    clock.setTimeScale(0);    // unchanged
    platform::trace::setSink(nullptr);
    EXPECT_EQ(timescaleEvents(out.str()), 2) << out.str();
    EXPECT_EQ(clock.timeScale(), 0.0f);
}

} // namespace
