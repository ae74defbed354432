// Tweens: eases start at 0 and end at 1, a move reaches its target after its time in game
// seconds (slowed by the time scale), completion runs once, cancel stops, and a destroyed
// entity ends its tween.

#include "platform/tween.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

namespace {
using namespace platform;

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : {Ease::Linear, Ease::EaseOutSine, Ease::EaseInExpo, Ease::Spring}) {
        EXPECT_NEAR(ease(e, 0), 0, 1e-3);
        EXPECT_FLOAT_EQ(ease(e, 1), 1);
    }
    EXPECT_NEAR(ease(Ease::EaseOutSine, 0.5f), 0.7071f, 1e-3); // fast start, slow end
    EXPECT_LT(ease(Ease::EaseInExpo, 0.5f), 0.05f);            // slow start
    float peak = 0;
    for (float t = 0; t < 1; t += 0.01f)
        peak = std::max(peak, ease(Ease::Spring, t));
    EXPECT_GT(peak, 1.0f); // a spring overshoots
}

TEST(Tween, MoveReachesTheTargetAfterItsGameTimeAndCompletesOnce) {
    testing_support::TestEngine t;
    Entity& panel = t.entity("Panel");
    panel.setPosition({0, 10, 0});
    int done = 0;
    tween::tweens().move(panel, {0, 0, 0}, 1.0f, Ease::EaseOutSine, [&] { ++done; });
    time::setTimeScale(0.5f); // one second of game time takes two of real time
    t.frames(60);
    EXPECT_GT(panel.position().y, 0.1f);
    EXPECT_LT(panel.position().y, 10.0f * (1 - 0.7f)); // past 70 % at half time
    t.frames(61);
    EXPECT_FLOAT_EQ(panel.position().y, 0);
    EXPECT_EQ(done, 1);
    t.frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tween::tweens().running(), 0u);
}

TEST(Tween, ValueCancelAndDestroyedEntity) {
    testing_support::TestEngine t;
    float seen = -1;
    bool finished = false;
    const auto id = tween::tweens().value(
        2, 4, 0.5f, Ease::Linear, [&](float v) { seen = v; }, [&] { finished = true; });
    t.frames(15); // a quarter second
    EXPECT_NEAR(seen, 3, 0.1);
    tween::tweens().cancel(id);
    t.frames(30);
    EXPECT_NEAR(seen, 3, 0.1);
    EXPECT_FALSE(finished);

    Entity& doomed = t.entity("Doomed");
    tween::tweens().scale(doomed, {2, 2, 2}, 1.0f, Ease::Linear, [&] { finished = true; });
    scenes::destroy(doomed);
    t.frames(90);
    EXPECT_FALSE(finished);
    EXPECT_EQ(tween::tweens().running(), 0u);
}
} // namespace
