#include "platform/time.h"

#include "platform/installed.h"
#include "platform/trace.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

void Clock::beginFrame(double realSeconds) {
    ++frame_;
    realTime_ += realSeconds;
    if (!paused_)
        playingTime_ += realSeconds;
    unscaledDelta_ = std::min(realSeconds, kMaxFrameTime);
    deltaTime_ = unscaledDelta_ * timeScale_;
    gameTime_ += deltaTime_;
    accumulator_ += deltaTime_;
}

int Clock::takeFixedSteps() {
    // A small margin so that 0.02 s frames do not lose a step to rounding.
    int steps = 0;
    while (accumulator_ >= fixedDelta_ - 1e-9) {
        accumulator_ -= fixedDelta_;
        ++steps;
    }
    return steps;
}

void Clock::markLevelLoaded() {
    levelLoadTime_ = gameTime_;
    if (paused_) {
        paused_ = false;
        setTimeScale(1);
    }
}

// Only a change is reported: the bullet camera sets the scale every frame.
void Clock::setTimeScale(float scale) {
    const float next = std::max(0.0f, scale);
    if (next == timeScale_)
        return;
    timeScale_ = next;
    trace::Event("timescale").add("value", timeScale_).emit();
}

namespace time {
void install(Clock* c) {
    Installed<Clock>::set(c);
}
Clock& clock() {
    return Installed<Clock>::require("clock");
}
} // namespace time

} // namespace platform
