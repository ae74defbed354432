// The in-level result buttons of the car-ride levels: their reveal after an outcome, and the
// next-mission, retry and next-level buttons, on entities built in code.

#include "core/Button_NextLevel.h"
#include "core/Button_Retry.h"
#include "core/HomeNextButtonsEnabling.h"
#include "core/NextLevleButton_Special.h"
#include "localisation/ConstantStrings.h"
#include "missions/MissionStringSelection.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"
#include "support/named_cases.h"
#include "support/test_engine.h"
#include "ui/AdjustGUI.h"
#include "ui/AudioController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
using namespace platform;
using game::MissionStringSelection;
using testing_support::fixture;
using testing_support::TestEngine;

// Runs the result-screen buttons in a real engine with queued pointer events, then checks
// visibility, pictures, sounds, stored keys and the current scene. ResultButtons supplies the
// engine, a level to start from, an audio device that records clip ids, and builders for textures
// and texts. The parameterised fixtures add a case type to it. A requested load takes effect when
// the next frame starts, so tests check the loading screen first and step one more frame before
// they check the scene. The mission number is static and outlives each test.
struct RecordingAudio final : AudioDevice {
    std::vector<std::string> played;
    void playOneShot(const SoundClip& clip, float, float) override { played.push_back(clip.id); }
    bool silent() const override { return false; }
};

// The level's outcome script, which owns the reveal's timed sequence.
struct Outcome : Component {};

class ResultButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        // Mission 4 is the baseline: the retry test expects to find it unchanged after the reload.
        MissionStringSelection::LevelSelection = 4;
        // The frame carries out the load before any entity is built, so the test's own entities
        // belong to the new scene. Build index 1 is also what the special next button counts from.
        t.engine.scenes().requestLoad(1);
        t.frames(1);
        t.engine.setAudio(&audio);
        Entity& player = t.entity("AudioController");
        player.addComponent<AudioSource>();
        auto& controller = player.addComponent<game::AudioController>();
        // Two different clip ids let a test tell the reveal's sound from a button press.
        controller.come_out = {"sound.comeout"};
        controller.Button_press = {"sound.button"};
        scenes::dontDestroyOnLoad(player); // the buttons load scenes
    }
    // The selection is static, so it is put back to 1 here and the next test does not inherit a
    // mission.
    void TearDown() override { MissionStringSelection::LevelSelection = 1; }

    GUITexture& texture(const std::string& name, Rect inset, bool enabled) {
        auto& texture = t.entity(name).addComponent<GUITexture>();
        texture.pixelInset = inset;
        // Starting from "normal" makes both the change to "glow" on press and the change back on
        // release visible.
        texture.picture = {"normal"};
        texture.setEnabled(enabled);
        return texture;
    }
    GUIText& text(const std::string& name) {
        auto& text = t.entity(name).addComponent<GUIText>();
        // Starts hidden, so an enabled caption later can only be the button's doing.
        text.setEnabled(false);
        return text;
    }
    // Aims at the texture's centre as laid out on screen, so the entity must have a GUITexture.
    // The move is queued ahead of the press to put the pointer there first, and one frame handles
    // both.
    void press(const Entity& e) {
        const Vec2 at = e.getComponent<GUITexture>()->screenRect().centre();
        t.engine.input().queue({InputEvent::Type::Move, 0, at, {}, false});
        t.engine.input().queue({InputEvent::Type::Down, 0, at, {}, false});
        t.frames(1);
    }
    // Released well away from the button: its action runs all the same.
    void releaseElsewhere() {
        // The point (900, 600) is outside the 720 x 480 screen, so it cannot hit any button's
        // rectangle.
        t.engine.input().queue({InputEvent::Type::Move, 0, {900, 600}, {}, false});
        t.engine.input().queue({InputEvent::Type::Up, 0, {900, 600}, {}, false});
        t.frames(1);
    }

    TestEngine t{720, 480, fixture("car_ride")}; // wmult 1.5
    RecordingAudio audio;
};

// --- The reveal ------------------------------------------------------------------------------

struct RevealCase {
    std::string name;
    bool success;
    int mission;
    bool callerDestroyed; // one second into the wait
    // Expected visibility at 2.05 s, after a start in which only the next button is shown.
    bool home, next, retry, restart;
    // When empty, none of the checked keys may exist in the store.
    std::optional<std::string> unlocked; // the key stored as 0
    // Expected left edge of the retry button's inset, which starts at 30 and moves only on a
    // failure.
    float retryX;
};

class ResultReveal : public ResultButtons, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(ResultReveal, ButtonsAppearTwoSecondsAfterTheOutcome) {
    const RevealCase& c = GetParam();
    MissionStringSelection::LevelSelection = c.mission;
    auto& adjust = t.entity("AdjustGUI").addComponent<game::AdjustGUI>();
    auto& result = t.entity("Result").addComponent<game::HomeNextButtonsEnabling>();
    result.AdjustGUI = &adjust;
    result.HomeGUI = &texture("HomeGUI", {}, false);
    result.NextGUI = &texture("NextGUI", {}, true); // a failure must hide it
    result.RetryGUI = &texture("RetryGUI", {30, 40, 80, 50}, false);
    result.Restart = &texture("RestartGUI", {}, false);
    result.bulletTemplate = {"prefabs/bullet.yaml"};
    Entity& caller = t.entity("Person");
    // The sequence runs on the caller's component and not on the one that made it, so destroying
    // the caller during the wait must stop the reveal.
    caller.addComponent<Outcome>().startSequence(result.EnablingButtons(c.success));

    t.frames(20, 0.05); // 1 s
    if (c.callerDestroyed)
        scenes::destroy(caller);
    // 20 + 19 frames of 0.05 s make 1.95 s, just short of the two-second wait, so everything must
    // still be as it was set up.
    t.frames(19, 0.05); // 1.95 s
    EXPECT_FALSE(result.HomeGUI->enabled());
    EXPECT_TRUE(result.NextGUI->enabled());
    EXPECT_FALSE(result.RetryGUI->enabled());
    EXPECT_FALSE(result.Restart->enabled());
    EXPECT_TRUE(audio.played.empty());

    // Two frames step past the 2 s mark instead of landing on it, so rounding in the summed frame
    // times cannot decide the result.
    t.frames(2, 0.05); // 2.05 s
    EXPECT_EQ(result.HomeGUI->enabled(), c.home);
    EXPECT_EQ(result.NextGUI->enabled(), c.next);
    EXPECT_EQ(result.RetryGUI->enabled(), c.retry);
    EXPECT_EQ(result.Restart->enabled(), c.restart);
    // Only x may change; y and the size must keep the values they were set up with.
    EXPECT_EQ(result.RetryGUI->pixelInset, (Rect{c.retryX, 40, 80, 50}));
    // The same single sound accompanies success and failure; a stopped sequence plays none.
    EXPECT_EQ(audio.played, c.callerDestroyed ? std::vector<std::string>{}
                                              : std::vector<std::string>{"sound.comeout"});
    // An empty optional equals no key, so those cases require all three to be absent. Finishing
    // mission 4 must store "Mission-5" and not "Mission-4".
    for (const char* key : {"Mission-5", "Mission-26", "Mission-4"})
        EXPECT_EQ(prefs::store().hasKey(key), c.unlocked == key) << key;
    if (c.unlocked) {
        // The default of -1 differs from the expected 0, so a missing key cannot pass as a stored
        // one.
        EXPECT_EQ(prefs::getInt(*c.unlocked, -1), 0);
    }
    // The reveal stores the next mission's key but leaves the selection alone; advancing it is the
    // next button's job.
    EXPECT_EQ(MissionStringSelection::LevelSelection, c.mission);
}

INSTANTIATE_TEST_SUITE_P(CarRide, ResultReveal,
                         ::testing::Values(RevealCase{"Success", true, 4, false, true, true, false,
                                                      true, "Mission-5", 30},
                                           RevealCase{"SuccessOnTheLastMission", true, 25, false,
                                                      true, true, false, true, "Mission-26", 30},
                                           // 410 reference pixels x 1.5
                                           RevealCase{"Failure", false, 4, false, true, false, true,
                                                      false, std::nullopt, 615},
                                           RevealCase{"CallerDestroyedDuringTheWait", true, 4, true,
                                                      false, true, false, false, std::nullopt,
                                                      30}));

// --- The buttons -----------------------------------------------------------------------------

struct NextLevelCase {
    std::string name;
    int mission;
};

class NextLevelButton : public ResultButtons,
                        public ::testing::WithParamInterface<NextLevelCase> {};

TEST_P(NextLevelButton, GoesToTheBriefingOfTheNextMission) {
    MissionStringSelection::LevelSelection = GetParam().mission;
    GUITexture& loading = texture("Loading", {}, false);
    GUIText& caption = text("LoadingText");
    GUITexture& face = texture("NextGUI", {100, 100, 80, 40}, true);
    auto& button = face.entity().addComponent<game::Button_NextLevel>();
    button.textureGlow = {"glow"};
    button.LoadingScreen = &loading;
    button.LoadingGUIText = &caption;
    // The button's first frame fills in the caption's text while the caption stays hidden.
    t.frames(1);
    EXPECT_EQ(caption.text, game::ConstantStrings::Loading_Text);
    EXPECT_FALSE(caption.enabled());

    press(face.entity());
    EXPECT_EQ(face.picture.id, "glow");
    EXPECT_EQ(audio.played, std::vector<std::string>{"sound.button"});
    // A press gives only the glow and the sound; the mission advances on release.
    EXPECT_EQ(MissionStringSelection::LevelSelection, GetParam().mission);

    releaseElsewhere(); // the load takes effect at the next frame's start
    EXPECT_EQ(face.picture.id, "normal");
    EXPECT_TRUE(loading.enabled());
    EXPECT_TRUE(caption.enabled());
    // The number is raised with no upper limit: 3 becomes 4, and 25 becomes 26.
    EXPECT_EQ(MissionStringSelection::LevelSelection, GetParam().mission + 1);
    t.frames(1);
    EXPECT_EQ(t.engine.scenes().currentName(), "Story_Target");
}

INSTANTIATE_TEST_SUITE_P(CarRide, NextLevelButton,
                         ::testing::Values(NextLevelCase{"Mission3", 3},
                                           // the briefing falls back to the stored mission
                                           NextLevelCase{"LastMissionGoesPastIt", 25}));

TEST_F(ResultButtons, RetryReloadsTheSameLevelAndLeavesTheRestAlone) {
    // Index 2 differs from the scene loaded in SetUp, so a retry that went to a fixed first level
    // would be noticed.
    t.engine.scenes().requestLoad(2);
    t.frames(1);
    // An unusual time scale shows whether the retry resets it; it must still be 0.5 after the
    // reload.
    time::setTimeScale(0.5f);
    GUITexture& loading = texture("Loading", {}, false);
    GUIText& caption = text("LoadingText");
    GUITexture& face = texture("RetryGUI", {100, 100, 80, 40}, true);
    auto& button = face.entity().addComponent<game::Button_Retry>();
    button.textureGlow = {"glow"};
    button.LoadingScreen = &loading;
    button.LoadingGUIText = &caption;
    // The reference turns false once its entity is destroyed. The build index is 2 before and
    // after, so this is what proves that a load took place.
    const Ref<Entity> ofThisLevel(&face.entity());
    t.frames(1);

    press(face.entity());
    EXPECT_EQ(face.picture.id, "glow");
    EXPECT_EQ(audio.played, std::vector<std::string>{"sound.button"});
    releaseElsewhere();
    EXPECT_EQ(face.picture.id, "normal");
    EXPECT_TRUE(loading.enabled());
    EXPECT_TRUE(caption.enabled());
    t.frames(1);
    EXPECT_FALSE(ofThisLevel) << "the level was loaded again";
    EXPECT_EQ(t.engine.scenes().currentBuildIndex(), 2);
    EXPECT_EQ(MissionStringSelection::LevelSelection, 4);
    EXPECT_FLOAT_EQ(time::timeScale(), 0.5f);
}

TEST_F(ResultButtons, SpecialNextButtonLoadsTheNextBuildIndexOnPressWithoutSound) {
    GUITexture& loading = texture("Loading", {}, false);
    GUITexture& face = texture("NextGUI", {100, 100, 80, 40}, true);
    auto& button = face.entity().addComponent<game::NextLevleButton_Special>();
    button.LoadingTexture = &loading;
    t.frames(1);

    // Called directly and before any press, so a load pending here could only come from the
    // release.
    button.onPointerRelease();
    EXPECT_FALSE(t.engine.scenes().hasPending()) << "release does nothing";

    press(face.entity());
    EXPECT_TRUE(loading.enabled());
    // Unlike the other two buttons, this one neither glows nor plays a sound when pressed.
    EXPECT_EQ(face.picture.id, "normal");
    EXPECT_TRUE(audio.played.empty());
    t.frames(1);
    // One past the index 1 that SetUp loaded.
    EXPECT_EQ(t.engine.scenes().currentBuildIndex(), 2);
}

} // namespace
