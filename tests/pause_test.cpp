// The pause: the pause and resume buttons' sequences on entities built in code, the time
// scale they keep and give back, the resume button's pulse, Escape on the desktop, leaving
// a level while paused; and the menu of every level laid out clear of the controls the
// player touches, on screens of four shapes.

#include "core/Button_Home.h"
#include "core/missionStatusCheck.h"
#include "core/pauseScript.h"
#include "core/resumeButtonMain.h"
#include "localisation/ConstantStrings.h"
#include "platform/gui/gui.h"
#include "platform/gui/legacy.h"
#include "platform/scene/content.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"
#include "sniper/FPSInputController.h"
#include "support/language_tables.h"
#include "support/named_cases.h"
#include "support/test_engine.h"
#include "support/trace_capture.h"
#include "ui/EnablingGUITextsReason.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform;
using game::pauseScript;
using game::resumeButtonMain;
using testing_support::TestEngine;

constexpr double kFrame = 1.0 / 60.0;

// A level's pause button and menu as a scene lays them out, all started.
class Pause : public ::testing::Test {
  protected:
    Pause() {
        // Only the pause button starts enabled. The menu parts start off, as they are before the
        // first pause.
        pauseFace = &texture("PauseButton", {16, 560, 64, 64}, true);
        backdrop = &texture("Backdrop", {368, 140, 204, 392}, false);
        resumeFace = &texture("ResumeButton", {410, 312, 120, 120}, false);
        restart = &texture("PauseRestartButton", {386, 176, 80, 80}, false);
        home = &texture("PauseHomeButton", {474, 176, 80, 80}, false);
        Entity& wordEntity = t.entity("PauseWord");
        word = &wordEntity.addComponent<GUIText>();
        word->setEnabled(false);
        auto& display = wordEntity.addComponent<game::EnablingGUITextsReason>();

        pause = &pauseFace->entity().addComponent<pauseScript>();
        pause->pauseScreen = backdrop;
        pause->ResumeButton = resumeFace;
        pause->RestartButton = restart;
        pause->HomeButton = home;
        // The first picture is the pressed look and the second the normal one; the press and
        // release checks below depend on this order.
        pause->GuiTextureGlow = {{"pause.glow"}, {"pause"}};
        pause->EnablingGUITextsReasonScript = &display;

        resume = &resumeFace->entity().addComponent<resumeButtonMain>();
        resume->pauseScreen = backdrop;
        resume->RestartButton = restart;
        resume->HomeButton = home;
        resume->GUITextureGlow = {{"resume.glow"}, {"resume"}};
        // Ties the two scripts together: the resume has to give back the scale the pause found and
        // bring the pause button back.
        resume->pauseScript = pause;
        // One frame lets the scripts start before a test sends its first press.
        t.frames(1);
    }
    // A test may end while paused. The destructor body runs before the members go, so the engine
    // is still there when the scale is put back.
    ~Pause() override { time::setTimeScale(1); }

    GUITexture& texture(const std::string& name, Rect inset, bool enabled) {
        auto& face = t.entity(name).addComponent<GUITexture>();
        face.pixelInset = inset;
        face.setEnabled(enabled);
        return face;
    }
    // Press, one frame, release away from the button, one frame.
    void pressAndRelease(const GUITexture& face) {
        const Vec2 at = face.screenRect().centre();
        t.engine.input().queue({InputEvent::Type::Move, 0, at, {}, false});
        t.engine.input().queue({InputEvent::Type::Down, 0, at, {}, false});
        t.frames(1);
        // This point lies outside every rectangle laid out above, so the pointer rests on no
        // button afterwards. The release still counts for the button that was pressed.
        t.engine.input().queue({InputEvent::Type::Move, 0, {900, 20}, {}, false});
        t.engine.input().queue({InputEvent::Type::Up, 0, {900, 20}, {}, false});
        t.frames(1);
    }
    void key(bool down) { t.engine.input().queue({InputEvent::Type::Key, 0, {}, "Escape", down}); }
    // The key acts in the frame it goes down, and the menu switches in the frame after. Both have
    // passed when this returns, so callers can check the menu straight away, whereas
    // pressAndRelease needs one more frame.
    void escape() {
        key(true);
        t.frames(1);
        key(false);
        t.frames(1);
    }
    bool menuShown() const {
        return backdrop->enabled() && resumeFace->enabled() && restart->enabled() &&
               home->enabled();
    }
    // Not the opposite of menuShown: a menu with only some of its parts on fails both, so a
    // half-finished switch is caught.
    bool menuHidden() const {
        return !backdrop->enabled() && !resumeFace->enabled() && !restart->enabled() &&
               !home->enabled();
    }
    float timeScale() { return t.engine.clock().timeScale(); }

    // Declared before the engine, so it is in place while the engine is built and is destroyed
    // after it.
    testing_support::TraceCapture trace;
    TestEngine t;
    GUITexture* pauseFace = nullptr;
    GUITexture* backdrop = nullptr;
    GUITexture* resumeFace = nullptr;
    GUITexture* restart = nullptr;
    GUITexture* home = nullptr;
    GUIText* word = nullptr;
    pauseScript* pause = nullptr;
    resumeButtonMain* resume = nullptr;
};

// Walks through the order frame by frame: the press changes the picture, the release changes it
// back, and the menu and the time scale switch one frame later. On resuming, the time scale
// returns with the release itself and only the menu waits a frame.
TEST_F(Pause, PausingAndResumingSwitchTheMenuAndTheTimeScale) {
    const Vec2 at = pauseFace->screenRect().centre();
    t.engine.input().queue({InputEvent::Type::Move, 0, at, {}, false});
    t.engine.input().queue({InputEvent::Type::Down, 0, at, {}, false});
    t.frames(1);
    EXPECT_EQ(pauseFace->picture.id, "pause.glow") << "pressed";
    EXPECT_FLOAT_EQ(timeScale(), 1);
    t.engine.input().queue({InputEvent::Type::Up, 0, at, {}, false});
    t.frames(1);
    EXPECT_EQ(pauseFace->picture.id, "pause") << "released";
    EXPECT_TRUE(pauseFace->enabled()) << "the menu opens a moment later";
    EXPECT_FLOAT_EQ(timeScale(), 1);
    t.frames(1);
    EXPECT_FALSE(pauseFace->enabled()) << "it cannot be pressed twice";
    EXPECT_FLOAT_EQ(timeScale(), pauseScript::kPauseTimeScale);
    EXPECT_TRUE(t.engine.clock().paused());
    EXPECT_TRUE(menuShown());
    EXPECT_TRUE(word->enabled());
    EXPECT_EQ(word->text, game::ConstantStrings::Pause_String);
    // The scale found at the pause, kept for the resume to give back.
    EXPECT_FLOAT_EQ(pause->TimeScaleBackUp, 1);

    pressAndRelease(*resumeFace);
    EXPECT_FLOAT_EQ(timeScale(), 1) << "at once";
    EXPECT_FALSE(t.engine.clock().paused());
    EXPECT_EQ(word->text, "");
    EXPECT_TRUE(word->enabled()) << "an empty text is left behind";
    EXPECT_TRUE(menuShown()) << "the menu closes a moment later";
    t.frames(1);
    EXPECT_TRUE(menuHidden());
    EXPECT_TRUE(pauseFace->enabled());
    EXPECT_EQ(resumeFace->picture.id, "resume");
    // The whole list is compared, so an extra change of scale between pause and resume would fail
    // even if the final value were right.
    EXPECT_EQ(trace.timeScales(), (std::vector<float>{pauseScript::kPauseTimeScale, 1}));

    // A second round shows that the resume left nothing behind that blocks the next pause.
    pressAndRelease(*pauseFace);
    t.frames(1);
    EXPECT_TRUE(menuShown()) << "and it pauses again";
}

struct ScaleCase {
    std::string name;
    float before;
};

class PauseScale : public Pause, public ::testing::WithParamInterface<ScaleCase> {};

// A pause during slow motion gives back the slow motion, not normal speed; a long pause
// costs the game almost no time.
TEST_P(PauseScale, AResumeGivesBackTheScaleThePauseFound) {
    // Set before the press, so this is the scale the pause finds and has to store.
    time::setTimeScale(GetParam().before);
    pressAndRelease(*pauseFace);
    t.frames(1);
    ASSERT_TRUE(menuShown());
    const double start = t.engine.clock().gameTime();
    t.frames(6000); // 100 s of real time
    // At 60 frames a second 6000 frames are 100 s, and a gain of 0.01 s means the paused scale is
    // 0.0001. It is small but not zero, so game time still creeps forward.
    EXPECT_NEAR(t.engine.clock().gameTime() - start, 0.01, 1e-6);
    EXPECT_TRUE(menuShown());
    escape();
    EXPECT_FLOAT_EQ(timeScale(), GetParam().before);
    EXPECT_TRUE(menuHidden());
    EXPECT_TRUE(pauseFace->enabled());
}

// The names become part of the test names, where gtest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scales, PauseScale,
                         ::testing::Values(ScaleCase{"NormalSpeed", 1},
                                           ScaleCase{"DeathZoom", 0.3f},
                                           ScaleCase{"BulletCamera", 0.1f}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(Pause, TheResumeButtonPulsesWhileTheMenuIsOpen) {
    // Returns with the menu still closed; it opens in the first frame of the loop below, which is
    // therefore frame 0 of the pulse.
    pressAndRelease(*pauseFace);
    // Read before the menu opens, while the pulse has not yet touched the rectangle.
    const Rect normal = resumeFace->pixelInset;
    // Moved in by 6 and made 12 smaller, so the centre stays put: x runs from 416 for 108, still
    // centred on 470.
    const Rect shrunk{normal.x + 6, normal.y + 6, normal.width - 12, normal.height - 12};
    // Frame by frame from the opening: shrunk 3 frames (0.05 s), normal 30 (0.5 s), shrunk...
    std::vector<bool> shrunkFrames;
    // Each frame must show one of the two sizes, with nothing in between. The pulse has to follow
    // real time: at the paused scale its 0.05 s would last 500 s.
    for (int i = 0; i < 70; ++i) {
        t.frames(1);
        const Rect now = resumeFace->pixelInset;
        EXPECT_TRUE(now == normal || now == shrunk) << "frame " << i;
        shrunkFrames.push_back(now == shrunk);
    }
    std::vector<bool> expected(70, false);
    // One round is 3 + 30 = 33 frames, so the shrunk ones start at 0, 33 and 66, and frame 69 is
    // normal again.
    for (int i : {0, 1, 2, 33, 34, 35, 66, 67, 68})
        expected[static_cast<std::size_t>(i)] = true;
    EXPECT_EQ(shrunkFrames, expected);

    escape();
    // Longer than one round of 33 frames, so the pulse has had time to come round again if it were
    // still running.
    t.frames(40);
    EXPECT_EQ(resumeFace->pixelInset, normal) << "the pulse ends with the menu";
}

TEST_F(Pause, EscapePressesWhicheverOfTheTwoButtonsIsShown) {
    // Key down only. The press and the release of the button both happen in this one frame, so the
    // pressed picture is never seen at the end of it.
    key(true);
    t.frames(1);
    EXPECT_EQ(pauseFace->picture.id, "pause") << "pressed and released in one go";
    t.frames(1);
    EXPECT_TRUE(menuShown());
    t.frames(10);
    EXPECT_TRUE(menuShown()) << "a key held down acts once";
    // The key has to come up before it can act again; the next Escape then finds the resume button
    // shown and presses that.
    key(false);
    t.frames(1);
    escape();
    t.frames(1);
    EXPECT_TRUE(menuHidden());
    EXPECT_FLOAT_EQ(timeScale(), 1);

    // With the menu closed and the pause button off, neither button is shown, so Escape has
    // nothing to press.
    pauseFace->setEnabled(false); // no pause button on this screen
    escape();
    t.frames(2);
    EXPECT_TRUE(menuHidden());
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

TEST_F(Pause, TwoReleasesBeforeTheMenuOpensPauseOnce) {
    pressAndRelease(*pauseFace);
    // The menu has not opened yet after the first release, so the pause button is still there to
    // take this one.
    key(true); // the second release comes in the frame the menu opens
    t.frames(1);
    ASSERT_TRUE(menuShown());
    key(false);
    escape();
    t.frames(1);
    EXPECT_TRUE(menuHidden());
    // Ten seconds at normal speed, long enough for a second pause left waiting to show itself.
    t.frames(600);
    EXPECT_TRUE(menuHidden()) << "no late second pause";
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

// Once the level's result is on screen the game cannot be paused over it: the button goes,
// neither Escape nor a late press opens the menu, and a resume from a menu that was open
// when the result came leaves it gone.
TEST_F(Pause, TheButtonGoesForGoodWhenTheMissionEnds) {
    // Goes through the world to reach the pause button, with no pointer to the script needed.
    pauseScript::OnMissionEndedIn(t.engine.world());
    EXPECT_FALSE(pauseFace->enabled());
    escape();
    // Called directly, past the hidden button, as for a press already under way when the mission
    // ended. The handlers must refuse by themselves.
    pause->onPointerPress();
    pause->onPointerRelease();
    t.frames(2);
    EXPECT_TRUE(menuHidden());
    EXPECT_NE(pauseFace->picture.id, "pause.glow") << "no pressed look either";
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

TEST_F(Pause, AResumeAfterTheMissionEndedLeavesTheButtonGone) {
    pressAndRelease(*pauseFace);
    t.frames(1);
    ASSERT_TRUE(menuShown());
    // Arrives while the menu is open. The resume normally turns the pause button back on, and must
    // now leave it off while still closing the menu and restoring the scale.
    pause->OnMissionEnded();
    escape();
    t.frames(1);
    EXPECT_TRUE(menuHidden());
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FALSE(pauseFace->enabled());
}

// The pause belongs to its level: a scene loaded from the menu starts at normal speed.
TEST_F(Pause, ALevelLeftWhilePausedStartsAtNormalSpeed) {
    pressAndRelease(*pauseFace);
    t.frames(1);
    ASSERT_TRUE(t.engine.clock().paused());
    // Only a request: the load happens during the next frame, and the time scale has to be back to
    // normal by the end of it.
    t.engine.scenes().requestLoad(1);
    t.frames(1);
    EXPECT_FALSE(t.engine.clock().paused());
    EXPECT_FLOAT_EQ(timeScale(), 1);
    // Exactly one change down and one back up, so the load restores the scale once.
    EXPECT_EQ(trace.timeScales(), (std::vector<float>{pauseScript::kPauseTimeScale, 1}));
}

TEST_F(Pause, TheMenusHomeButtonGoesHomeAtNormalSpeed) {
    home->entity().addComponent<game::Button_Home>().textureGlow = {"home.glow"};
    // The button script was added after the fixture's own first frame, so it needs a frame to
    // start before it can be pressed.
    t.frames(1);
    pressAndRelease(*pauseFace);
    t.frames(1);
    ASSERT_TRUE(menuShown());
    pressAndRelease(*home);
    // Normal speed is back with the release, a frame before the new scene is checked for.
    EXPECT_FLOAT_EQ(timeScale(), 1);
    t.frames(1);
    EXPECT_EQ(t.engine.scenes().currentName(), "FirstScreen");
    EXPECT_FALSE(t.engine.clock().paused());
}

TEST_F(Pause, AMenuWithoutItsPicturesIsASceneError) {
    // The second picture, the normal look, is missing, and the release needs it.
    pause->GuiTextureGlow = {{"pause.glow"}};
    pressAndRelease(*pauseFace);
    EXPECT_FALSE(trace.errors().empty());
    // The message must name the field, so whoever edits the scene can tell what to fill in.
    EXPECT_NE(trace.errors().front().find("GuiTextureGlow"), std::string::npos)
        << trace.errors().front();
}

// --- The menu in the levels --------------------------------------------------------------------

struct LevelScreen {
    // One level at one screen size; the name joins the two so that each test can be told apart.
    std::string name;
    int level;
    int width, height;
};

// The language tables are installed once for the suite. The static values a test changes, or a
// running level may set, are put back after each test, because they outlive its engine.
class PauseMenuOnScreens : public ::testing::TestWithParam<LevelScreen> {
  protected:
    static void SetUpTestSuite() {
        tables_ = std::make_unique<testing_support::InstalledLanguageTables>();
    }
    static void TearDownTestSuite() { tables_.reset(); }
    void TearDown() override {
        game::missionStatusCheck::gameOver = false;
        game::ConstantStrings::Pause_String = saved_;
    }
    static inline std::unique_ptr<testing_support::InstalledLanguageTables> tables_;
    // Copied when the fixture is built, before the test body replaces the word.
    std::string saved_ = game::ConstantStrings::Pause_String;
};

// Strict comparisons, so rectangles that only share an edge do not overlap: one ending at x = 10
// and one starting there are apart.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}
// Edges may touch, so a rectangle counts as inside itself.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Opened, every part of the menu and the pause button lie on the screen, apart from the
// controls the player touches (the rifle rig's aim pad, fire and zoom; the ride's fire,
// target and come-out buttons) and from the mission clock; the longest pause word fits on
// the backdrop.
TEST_P(PauseMenuOnScreens, ClearOfTheControlsAndOnTheScreen) {
    const LevelScreen& c = GetParam();
    game::ConstantStrings::Pause_String = "Spiel angehalten";
    TestEngine t(c.width, c.height, SNIPER_CONTENT_DIR);
    t.engine.scenes().requestLoad(c.level);
    // Lets the requested level load and its scripts start, so that the layout is in place before
    // it is measured.
    t.frames(2);
    World& world = t.engine.world();
    // A missing entity throws with its name, which fails the test with a clear message. An entity
    // without a picture is taken to have a text, so use it only for names that have one of the
    // two.
    const auto rectOf = [&](const char* name) {
        Entity* e = world.findByName(name);
        if (!e)
            throw std::runtime_error(std::string("no ") + name);
        if (auto* face = e->getComponent<GUITexture>())
            return face->screenRect();
        return e->getComponent<GUIText>()->screenRect();
    };
    std::vector<std::pair<std::string, Rect>> controls;
    // A level with the rifle rig is checked against the rig's touch areas and the clock; a level
    // without one is checked against the ride's four buttons.
    if (auto* rig = world.first<game::FPSInputController>()) {
        const GuiElement* clock = t.engine.gui().findByName("TimeText");
        ASSERT_NE(clock, nullptr);
        controls = {{"touchAim", rig->touchAim.AreaTouch},
                    {"touchShoot", rig->touchShoot.AreaTouch},
                    {"touchZoom", rig->touchZoom.AreaTouch},
                    {"TimeText", clock->rect}};
    } else {
        for (const char* name :
             {"FireButton", "NextTargetButton", "PreviousTargetButton", "ComeOutButton"})
            controls.emplace_back(name, rectOf(name));
    }
    // Measured before the menu opens, because opening it hides the button.
    const Rect button = rectOf("PauseButton");

    Entity* pauseEntity = world.findByName("PauseButton");
    ASSERT_NE(pauseEntity, nullptr);
    // A direct call stands in for the pointer, so the test does not depend on where the button
    // lies. The menu opens a frame later, hence the two frames.
    pauseEntity->getComponent<pauseScript>()->onPointerRelease();
    t.frames(2);
    ASSERT_TRUE(t.engine.clock().paused());

    const Rect screen{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)};
    const Rect backdrop = rectOf("Backdrop");
    std::vector<std::pair<std::string, Rect>> parts{{"PauseButton", button},
                                                    {"Backdrop", backdrop}};
    for (const char* name :
         {"ResumeButton", "PauseRestartButton", "PauseHomeButton", "PauseWord"}) {
        // Measured with the menu open, since the pause word gets its text only then.
        parts.emplace_back(name, rectOf(name));
        EXPECT_TRUE(inside(parts.back().second, backdrop))
            << name << " on the backdrop " << testing::PrintToString(parts.back().second);
    }
    // An empty text would fit inside anything, so the word must really take up room for the check
    // above to mean something.
    EXPECT_GT(rectOf("PauseWord").width, 0);
    // The backdrop is among the parts, so the whole panel has to stay clear of the controls and
    // not just its buttons.
    for (const auto& [name, r] : parts) {
        EXPECT_TRUE(inside(r, screen)) << name;
        for (const auto& [control, area] : controls)
            EXPECT_FALSE(overlap(r, area)) << name << " covers " << control;
    }
    for (const char* a : {"PauseRestartButton", "PauseHomeButton"})
        EXPECT_FALSE(overlap(rectOf(a), rectOf("ResumeButton"))) << a;
    EXPECT_FALSE(overlap(rectOf("PauseRestartButton"), rectOf("PauseHomeButton")));
}

// Runs while gtest registers the tests, before any fixture or engine exists, so it opens the
// content library itself.
std::vector<LevelScreen> levelScreens() {
    const std::vector<std::pair<std::string, std::pair<int, int>>> sizes{
        {"Ref960x640", {960, 640}},
        {"FourThree", {1024, 768}},
        {"SixteenNine", {1920, 1080}},
        {"TwentyOneNine", {2560, 1080}}};
    // Every mission's level in the game (build indices 1 to 25).
    std::vector<LevelScreen> out;
    // The levels come from the game's own build list, so a level added within the index range is
    // tested without a change here. Each gives four tests, one for each screen shape.
    const platform::ContentLibrary library(SNIPER_CONTENT_DIR);
    for (const auto& entry : library.buildList())
        if (entry.index >= 1 && entry.index <= 25)
            for (const auto& [name, size] : sizes)
                out.push_back({entry.name + "_" + name, entry.index, size.first, size.second});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, PauseMenuOnScreens, ::testing::ValuesIn(levelScreens()),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

} // namespace
