// The front-door scripts: scene flow buttons, the language choice, the briefing and the
// persistent result-actions manager, on entities built in code.

#include "core/Button_Help_load.h"
#include "core/Button_Home.h"
#include "core/CheckEssential.h"
#include "core/Constant_Init.h"
#include "core/Help_Back_Button.h"
#include "core/MainScreen.h"
#include "core/NewUIManager.h"
#include "core/StaticVariables.h"
#include "core/To_Load_Scene.h"
#include "core/missionStatusCheck.h"
#include "localisation/ConstantStrings.h"
#include "localisation/FirstScreenLanguageButton.h"
#include "localisation/LanguageSceneButtonGlow.h"
#include "localisation/LanguageTable.h"
#include "missions/MissionStringSelection.h"
#include "missions/Start_Mission.h"
#include "missions/Target_Texture_Setting.h"
#include "platform/audio.h"
#include "platform/gui/canvas.h"
#include "platform/trace.h"
#include "support/test_engine.h"
#include "ui/AudioController.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
using namespace platform;
using game::Constant_Init;
using game::ConstantStrings;
using testing_support::TestEngine;

// The tables are loaded from the content directory on first use and then kept for the whole run.
// SetUp hands out this object's address, so it has to outlive every single test.
const game::LanguageTables& tables() {
    static const auto loaded = game::LanguageTables::load(SNIPER_CONTENT_DIR);
    return loaded;
}

// Stands in for the sound device and writes down clip ids in the order they were played. The two
// float arguments are dropped, so tests compare which sounds were heard and in what order, not how
// they were played.
struct RecordingAudio final : AudioDevice {
    std::vector<std::string> played;
    void playOneShot(const SoundClip& clip, float, float) override { played.push_back(clip.id); }
    bool silent() const override { return false; }
};

// A fresh process state for each test: statics as at start-up, real tables installed.
class GameFlow : public ::testing::Test {
  protected:
    // The game keeps much of its state in statics, which outlive a test, so each one the tests
    // depend on is set back here. The mission texts come from table 0 although the language number
    // is 1; tests that never call setLanguageStrings therefore compare against table 0.
    void SetUp() override {
        ConstantStrings::resetForTests();
        ConstantStrings::initialiseMissionTexts(tables().table(0));
        ConstantStrings::installTables(&tables());
        Constant_Init::SelectLanguage = 1;
        game::MissionStringSelection::LevelSelection = 1;
        game::StaticVariables::Mission_Complete_Reason.clear();
        game::StaticVariables::Mission_Failed_Reason.clear();
        game::NewUIManager::instance = nullptr;
        game::NewUIManager::deadCount = 0;
        t.engine.setAudio(&audio);
        // The button scripts take their sounds from this controller. The two clip ids differ so
        // that a test can tell an ordinary button press from a mission launch.
        Entity& player = t.entity("AudioController");
        player.addComponent<AudioSource>();
        auto& controller = player.addComponent<game::AudioController>();
        controller.Button_press = {"sound.button"};
        controller.Mission_Button = {"sound.mission"};
        scenes::dontDestroyOnLoad(player); // the tests load scenes
        trace::setSink(&traceOut);
    }
    void TearDown() override {
        // The sink points at a member of this fixture, so it is detached before that member is
        // destroyed. The tables are detached too, which leaves the next test to install its own.
        trace::setSink(nullptr);
        ConstantStrings::installTables(nullptr);
    }

    // A GUI-texture button at the bottom-left corner region of the screen.
    template <class Script>
    std::pair<Entity*, Script*> button(const std::string& name, Rect inset) {
        // The texture and its "normal" picture are in place before the script is added, so the
        // script finds them from its first callback on. Tests for the glow rely on "normal" coming
        // back after the release.
        Entity& e = t.entity(name);
        auto& texture = e.addComponent<GUITexture>();
        texture.pixelInset = inset;
        texture.picture = {"normal"};
        auto& script = e.addComponent<Script>();
        return {&e, &script};
    }
    // Takes the centre from the rectangle on screen and not from the inset, so a press lands where
    // the texture is drawn.
    static Vec2 centreOf(const Entity& e) {
        return e.getComponent<GUITexture>()->screenRect().centre();
    }
    // The pointer is moved to the spot before it goes down, both within one frame. That frame has
    // run when the call returns, so a test can check the effects of the press straight away.
    void press(Vec2 at) {
        t.engine.input().queue({InputEvent::Type::Move, 0, at, {}, false});
        t.engine.input().queue({InputEvent::Type::Down, 0, at, {}, false});
        t.frames(1);
    }
    // The counterpart of press. The position may lie away from the button that was pressed, which
    // is how the tests slide a finger off it.
    void release(Vec2 at) {
        t.engine.input().queue({InputEvent::Type::Move, 0, at, {}, false});
        t.engine.input().queue({InputEvent::Type::Up, 0, at, {}, false});
        t.frames(1);
    }
    // Frames until `scene` is current; returns the real seconds that took (or -1).
    double secondsUntil(const std::string& scene, double limit = 5) {
        // Real time is used, so a wait can be measured whatever the game's time scale is. A frame
        // runs before the first comparison, so even a scene that is already current costs one
        // frame. The -1 on running out of time lies far outside the tolerances used by the callers
        // and fails their checks.
        const double start = time::realTime();
        while (time::realTime() - start < limit) {
            t.frames(1);
            if (t.engine.scenes().currentName() == scene)
                return time::realTime() - start;
        }
        return -1;
    }
    std::string traced() const { return traceOut.str(); }

    TestEngine t;
    RecordingAudio audio;
    std::ostringstream traceOut;
};

// --- Scene flow ------------------------------------------------------------------------------

TEST_F(GameFlow, LaunchSceneMovesOnAfterOneSecond) {
    t.entity("Flow").addComponent<game::MainScreen>();
    const double took = secondsUntil("FirstScreen");
    // The expected value is 61 frames of 1/60 s, give or take one. The extra hundredth of a frame
    // in the tolerance absorbs rounding in the clock.
    EXPECT_NEAR(took, 1.0 + 1.0 / 60.0, 1.01 / 60.0);
}

// Runs the same press and release against three different buttons through their common base, so
// the glow, the sound and the scene change are held to one behaviour.
TEST_F(GameFlow, NavigationButtonsPlayTheirSoundAndActOnReleaseEvenOffTheButton) {
    using Made = std::pair<Entity*, game::GlowButton*>;
    // The button is made by a stored function because it must not exist until the case has loaded
    // its own empty scene; one built earlier would go away with that load.
    struct Case {
        std::string expectedScene;
        std::function<Made()> make;
    };
    const Rect at{10, 10, 100, 40};
    const std::vector<Case> cases{
        {"Help",
         [&] {
             auto [e, s] = button<game::Button_Help_load>("B", at);
             return Made{e, s};
         }},
        {"FirstScreen",
         [&] {
             auto [e, s] = button<game::Help_Back_Button>("B", at);
             return Made{e, s};
         }},
        {"FirstScreen",
         [&] {
             auto [e, s] = button<game::Button_Home>("B", at);
             return Made{e, s};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedScene);
        // Starting from "Empty" removes the button of the previous case. It also makes the scene
        // check meaningful, since two cases in a row expect "FirstScreen" and would otherwise
        // begin there.
        t.engine.scenes().requestLoad("Empty");
        t.frames(1);
        auto [e, script] = c.make();
        script->textureGlow = {"glow"};
        // Gives the new script a frame to start before it is pressed. The sound list is cleared
        // after that, so it holds just what this press adds.
        t.frames(1);
        audio.played.clear();
        press(centreOf(*e));
        EXPECT_EQ(e->getComponent<GUITexture>()->picture.id, "glow");
        EXPECT_EQ(audio.played, std::vector<std::string>{"sound.button"});
        release({900, 600}); // far off the button
        EXPECT_EQ(e->getComponent<GUITexture>()->picture.id, "normal");
        // The scene change is asked for on release and needs a further frame before the new name
        // can be relied on.
        t.frames(1);
        EXPECT_EQ(t.engine.scenes().currentName(), c.expectedScene);
    }
}

TEST_F(GameFlow, HomeButtonRestoresNormalSpeed) {
    auto [e, home] = button<game::Button_Home>("Home", {10, 10, 100, 40});
    t.frames(1);
    // Time is almost stopped here, as a slowed-down game would leave it. The press and release
    // still have to be handled, and the scale has to be back at 1 once the release frame is over.
    time::setTimeScale(0.0001f);
    press(centreOf(*e));
    release(centreOf(*e));
    EXPECT_FLOAT_EQ(time::timeScale(), 1.0f);
    t.frames(1);
    EXPECT_EQ(t.engine.scenes().currentName(), "FirstScreen");
}

// Checks the two halves of the wait: the picture and canvas change in the release frame, while the
// scene itself stays the old one until the delay has passed.
TEST_F(GameFlow, LoadSceneButtonShowsTheLoadingPictureAndLoadsTwoSecondsLater) {
    Entity& loading = t.entity("Loading");
    auto& loadingPicture = loading.addComponent<GUITexture>();
    // Hidden at first, so that finding it enabled later proves the button did it.
    loadingPicture.setEnabled(false);
    Entity& canvas = t.entity("Canvas");
    auto [e, script] = button<game::To_Load_Scene>("Play", {10, 10, 100, 40});
    script->loadingScreen = &loadingPicture;
    script->loadingCanvas = &canvas;
    script->levelName = "Story_Target";
    t.frames(1);
    press(centreOf(*e));
    release(centreOf(*e));
    EXPECT_FALSE(canvas.activeSelf());
    EXPECT_TRUE(loadingPicture.enabled());
    EXPECT_NE(t.engine.scenes().currentName(), "Story_Target");
    // Counting starts after the release frame has run, so the result may differ from two seconds
    // by up to two frames.
    EXPECT_NEAR(secondsUntil("Story_Target"), 2.0, 2.01 / 60.0);
}

// --- Language choice -------------------------------------------------------------------------

TEST_F(GameFlow, HomeLanguageButtonAppliesTheStoredPickOrTheDeviceLanguage) {
    struct Case {
        const char* device; // stored "language", nullptr: none stored
        int picked;         // stored "SelectedLang", -1: none stored
        int expected;
    };
    // A stored pick wins over the device language, even when it is 0: "pt-br" with pick 0 gives 0,
    // and "en" with pick 3 gives 3. Without a pick, "en" gives 0 and "pt-br" gives 7. The other
    // inputs here fall back to 1, including no language at all and "EN", because the comparison
    // respects case.
    const Case cases[] = {{"fr-ca", -1, 1}, {"de", -1, 1},    {nullptr, -1, 1}, {"en", -1, 0},
                          {"pt-br", 0, 0},  {"pt-br", -1, 7}, {"en", 3, 3},     {"EN", -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device ? c.device : "(none)") + " / " +
                     std::to_string(c.picked));
        // Stored values would carry over from one case to the next, so both the store and the
        // active language are reset before each.
        prefs::deleteAll();
        Constant_Init::SelectLanguage = 1;
        if (c.device)
            prefs::setString("language", c.device);
        if (c.picked != -1)
            prefs::setInt("SelectedLang", c.picked);
        // Built first and brought to life after, as the scene loader does.
        Entity& real = t.engine.world().createEntity("LanguageButton", nullptr, 0, false);
        real.addComponent<GUITexture>().picture = {"normal"};
        // The pictures are indexed by language number and must be filled in before the entity
        // comes to life. The script chooses its picture during that call, and the checks below run
        // without a frame in between.
        real.addComponent<game::FirstScreenLanguageButton>().LanguageTexture = {
            {"flag.0"}, {"flag.1"}, {"flag.2"}, {"flag.3"},
            {"flag.4"}, {"flag.5"}, {"flag.6"}, {"flag.7"}};
        t.engine.world().bringToLife(real);
        EXPECT_EQ(Constant_Init::SelectLanguage, c.expected);
        EXPECT_EQ(real.getComponent<GUITexture>()->picture.id,
                  "flag." + std::to_string(c.expected));
        EXPECT_EQ(ConstantStrings::selectLanguage,
                  tables().table(c.expected).text("Select_Language"));
        // The button is removed, and a frame is run for the removal, so the next case has a single
        // language button in the world.
        scenes::destroy(real);
        t.frames(1);
    }
}

TEST_F(GameFlow, PickerAppliesStoresAndHighlightsAtOnce) {
    Entity& highlight = t.entity("Highlight");
    auto& frame = highlight.addComponent<GUITexture>();
    frame.pixelInset = {0, 0, 90, 60};
    Entity& title = t.entity("Title");
    auto& titleText = title.addComponent<GUIText>();
    std::vector<Entity*> flags;
    // The flags form two rows of four. Number 2 lands at x = 10 + 220 = 230 and y = 300, number 3
    // at x = 340 in the same row, and number 5 at x = 120 and y = 220. The highlight positions
    // checked below follow from this.
    for (int lang = 0; lang < 8; ++lang) {
        auto [e, s] = button<game::LanguageSceneButtonGlow>(
            "Lang_" + std::to_string(lang),
            {10.0f + 110.0f * static_cast<float>(lang % 4),
             300.0f - 80.0f * static_cast<float>(lang / 4), 84, 56});
        // All eight buttons share one highlight frame and one title, so exactly the button whose
        // number matches the active language may move the frame.
        s->GlowButton = &frame;
        s->SelectLangText = &titleText;
        s->MyNumber = lang;
        flags.push_back(e);
    }
    Constant_Init::SelectLanguage = 2; // German active when the picker opens
    // The number alone does not change the texts; the strings have to be switched as well for the
    // title to start out in German.
    ConstantStrings::setLanguageStrings(2);
    t.frames(1);
    EXPECT_EQ(titleText.text, "wählen Sie die Sprache");
    // The frame takes its x and y from flag 2 but stays 90 by 60, while the flags are 84 by 56.
    EXPECT_EQ(frame.pixelInset, (Rect{230, 300, 90, 60}));

    press(centreOf(*flags[3]));
    release(centreOf(*flags[3]));
    EXPECT_EQ(titleText.text, "vælg sprog");
    EXPECT_EQ(frame.pixelInset, (Rect{340, 300, 90, 60})); // keeps its own size
    EXPECT_EQ(Constant_Init::SelectLanguage, 3);
    // The pick is stored under the same key that the home screen's language button reads, so the
    // choice is found again there.
    EXPECT_EQ(prefs::getInt("SelectedLang", -1), 3);
    EXPECT_EQ(ConstantStrings::Mission_Failed, "Mission mislykkedes");
}

// The one button present has number 0 while language 2 is active. Nothing matches, so the frame
// must stay at 5, 6 and not jump to the button at 100, 100.
TEST_F(GameFlow, PickerHighlightStaysWhenNoButtonCarriesTheActiveLanguage) {
    Entity& highlight = t.entity("Highlight");
    auto& frame = highlight.addComponent<GUITexture>();
    frame.pixelInset = {5, 6, 90, 60};
    auto& titleText = t.entity("Title").addComponent<GUIText>();
    auto [e, s] = button<game::LanguageSceneButtonGlow>("Lang_0", {100, 100, 84, 56});
    s->GlowButton = &frame;
    s->SelectLangText = &titleText;
    s->MyNumber = 0;
    Constant_Init::SelectLanguage = 2;
    t.frames(1);
    EXPECT_EQ(frame.pixelInset, (Rect{5, 6, 90, 60}));
}

// --- Briefing ----------------------------------------------------------------------------------

class Briefing : public GameFlow {
  protected:
    // Builds the briefing with all its text fields and runs one frame, in which the script fills
    // them. Stored mission, language and earlier reasons must therefore be set before the call.
    // The returned reference gives tests access to the fields through the script's own links.
    game::MissionStringSelection& build() {
        Entity& b = t.entity("Briefing");
        auto& s = b.addComponent<game::MissionStringSelection>();
        // Creates a text entity and links it. The initial text acts as a marker: if "scene target"
        // is still there afterwards, the script did not write to that field.
        const auto text = [&](const char* name, const char* initial = "") {
            auto& g = t.entity(name).addComponent<GUIText>();
            g.text = initial;
            return Ref<GUIText>(&g);
        };
        s.GUIText_Screen_Target = text("TargetLabel");
        s.GUIText_Screen_Mission = text("MissionLabel");
        s.GUIText_Screen_Objective = text("ObjectiveLabel");
        s.GUIText_Screen_Intel = text("IntelLabel");
        s.GUIText_Main_Mission = text("MainMission");
        s.GUIText_loading_screen = text("LoadingText");
        s.GUIText_Target = text("Target", "scene target");
        s.GUIText_Intel = text("Intel", "scene intel");
        s.GUIText_Objective = text("Objective", "scene objective");
        s.MissionCount = text("MissionCount");
        t.frames(1);
        return s;
    }
};

// No mission number is stored here, so the script has to fall back to mission 1. The literal texts
// are the ones of table 0, which SetUp installed.
TEST_F(Briefing, FreshInstallationBriefsMissionOne) {
    auto& s = build();
    EXPECT_EQ(s.MissionCount->text, "1 / 25");
    EXPECT_EQ(s.GUIText_Target->text, "Parker Junior");
    EXPECT_EQ(s.GUIText_Objective->text, "Kill him");
    EXPECT_EQ(s.GUIText_Screen_Intel->text, "Intelligence Report");
    EXPECT_EQ(s.GUIText_loading_screen->text, "L o a d i n g . . . ");
    EXPECT_EQ(game::StaticVariables::Mission_Complete_Reason, "Impressed! with your first mission");
    EXPECT_EQ(game::StaticVariables::Mission_Failed_Reason, "Target Missed!");
}

TEST_F(Briefing, StoredMissionSelectsTextsCounterAndCurrentMission) {
    // Besides a number from the middle, the last mission is tried, since 25 is the upper end of
    // the range that has texts. The second round adds another briefing beside the first, and its
    // checks go through its own fields.
    for (int n : {7, 25}) {
        SCOPED_TRACE(n);
        prefs::setInt("LevelSelectionValue", n);
        auto& s = build();
        EXPECT_EQ(s.MissionCount->text, std::to_string(n) + " / 25");
        EXPECT_EQ(game::MissionStringSelection::LevelSelection, n);
        EXPECT_EQ(s.GUIText_Target->text, tables().table(0).missionText("Mission_Target", n));
        EXPECT_EQ(s.GUIText_Intel->text, tables().table(0).missionText("Mission_Intel", n));
        EXPECT_EQ(game::StaticVariables::Mission_Failed_Reason,
                  tables().table(0).missionText("Mission_Failed_Reason", n));
    }
}

// Mission 30 has no texts, so the target and intel fields keep what the scene gave them. The
// counter is not limited and shows the stored number as it is.
TEST_F(Briefing, StoredMissionOutsideTheRangeKeepsSceneTextsAndEarlierReasons) {
    game::StaticVariables::Mission_Complete_Reason = "earlier";
    prefs::setInt("LevelSelectionValue", 30);
    auto& s = build();
    EXPECT_EQ(s.MissionCount->text, "30 / 25");
    EXPECT_EQ(s.GUIText_Target->text, "scene target");
    EXPECT_EQ(s.GUIText_Intel->text, "scene intel");
    EXPECT_EQ(game::StaticVariables::Mission_Complete_Reason, "earlier");
    // SetUp emptied this reason and the briefing did not touch it. Together with "earlier" above,
    // this shows that neither reason is overwritten or cleared.
    EXPECT_EQ(game::StaticVariables::Mission_Failed_Reason, "");
}

TEST_F(Briefing, ChangedLanguageShowsInLabelsTextsAndReasons) {
    // The language is switched before the briefing is built, because the script reads the active
    // strings as it starts.
    ConstantStrings::setLanguageStrings(6);
    prefs::setInt("LevelSelectionValue", 5);
    auto& s = build();
    EXPECT_EQ(s.GUIText_Screen_Target->text, "Destino");
    EXPECT_EQ(s.GUIText_Objective->text, tables().table(6).missionText("Mission_Objective", 5));
    EXPECT_EQ(game::StaticVariables::Mission_Complete_Reason,
              tables().table(6).missionText("Mission_Complete_Reason", 5));
}

TEST_F(Briefing, TargetPictureFollowsTheStoredMissionThenTheScriptIsGone) {
    prefs::setInt("LevelSelectionValue", 3);
    auto& picture = t.entity("TargetPicture").addComponent<GUITexture>();
    Entity& holder = t.entity("Holder");
    auto& setter = holder.addComponent<game::Target_Texture_Setting>();
    setter.Target_GUITexture = &picture;
    // The portraits are added in mission order, so mission n sits at index n - 1 and stored
    // mission 3 must pick index 2, "portrait.3".
    for (int n = 1; n <= 25; ++n)
        setter.Target_Texture_Array.push_back({"portrait." + std::to_string(n)});
    t.frames(1);
    EXPECT_EQ(picture.picture.id, "portrait.3");
    // The script removes just itself. Its holder is still there to be asked.
    EXPECT_EQ(holder.getComponent<game::Target_Texture_Setting>(), nullptr);
}

TEST_F(Briefing, LaunchPlaysTheMissionSoundAndLoadsTheStoredLevelTwoSecondsLater) {
    prefs::setInt("LevelSelectionValue", 1);
    auto& loading = t.entity("Loading").addComponent<GUITexture>();
    // Picture and canvas both start switched off so that the launch can be seen to show them. This
    // is the reverse of the To_Load_Scene button, which hides its canvas.
    loading.setEnabled(false);
    Entity& canvas = t.entity("LoadingCanvas");
    canvas.setActive(false);
    auto [e, launch] = button<game::Start_Mission>("LaunchButton", {10, 10, 100, 40});
    launch->LoadingScreen = &loading;
    launch->loadingCanvas = &canvas;
    t.frames(1);
    press(centreOf(*e));
    // The sound belongs to the press, not to the launch on release, and it is the mission clip
    // instead of the ordinary button clip.
    EXPECT_EQ(audio.played, std::vector<std::string>{"sound.mission"});
    release({700, 300}); // slid off the button: still launches
    EXPECT_TRUE(loading.enabled());
    EXPECT_TRUE(canvas.activeSelf());
    press(centreOf(*e)); // a second launch within the wait
    release(centreOf(*e));
    // The wait began with the first release. The second press and release used up two frames of
    // it, so 2 s less 2/60 s remain, give or take one frame.
    EXPECT_NEAR(secondsUntil("Other"), 2.0 - 2.0 / 60.0, 1.01 / 60.0);
    // 200 frames are about 3.3 s, longer than the second launch's own two-second wait, so a second
    // load would have shown up in the trace by now.
    t.frames(200);
    std::size_t loads = 0;
    // Counts the scene entries in the trace, going on one character past each hit so that the same
    // entry is not found twice.
    for (std::size_t at = traced().find("\"ev\":\"scene\""); at != std::string::npos;
         at = traced().find("\"ev\":\"scene\"", at + 1))
        ++loads;
    EXPECT_EQ(loads, 1u) << "the scene change ends the second launch";
}

// --- Result-actions manager ------------------------------------------------------------------

TEST_F(GameFlow, EssentialRequestedTwiceInOneFrameLeavesExactlyOneManager) {
    Entity& a = t.entity("A");
    Entity& b = t.entity("B");
    a.addComponent<game::CheckEssential>();
    b.addComponent<game::CheckEssential>();
    // Both scripts look for a manager before either scene has been added, so "Essential" is
    // requested twice. The extra frames leave time for the loads and for the surplus manager to
    // remove itself.
    t.frames(3);
    int managers = 0;
    // Looks through the root entities, which is where the manager lives.
    for (const auto& root : t.engine.world().roots())
        managers += root->getComponent<game::NewUIManager>() ? 1 : 0;
    EXPECT_EQ(managers, 1);
    ASSERT_TRUE(game::NewUIManager::instance);
    // It survives a load and its buttons are hidden after it.
    game::NewUIManager::instance->continueButton->setActive(true);
    // This load replaces the current scene, unlike the added "Essential", so the manager has to be
    // kept alive across it.
    t.engine.scenes().requestLoad("Other");
    t.frames(1);
    ASSERT_TRUE(game::NewUIManager::instance);
    EXPECT_FALSE(game::NewUIManager::instance->continueButton->activeSelf());
    // With a manager present no further "Essential" is added.
    t.entity("C").addComponent<game::CheckEssential>();
    t.frames(2);
    // The search begins at the entry for "Other", so the two loads of "Essential" made before it
    // do not count.
    EXPECT_EQ(traced().find("\"name\":\"Essential\"", traced().find("\"name\":\"Other\"")),
              std::string::npos);
}

// Raises results directly, without a level, to check the manager's own counting and the choice
// between its two buttons.
TEST_F(GameFlow, ManagerCountsFailuresInARowAndShowsTheFittingButton) {
    // The second argument adds the scene to the current one instead of replacing it.
    t.engine.scenes().requestLoad("Essential", true);
    t.frames(1);
    auto& m = *game::NewUIManager::instance;
    // Two failures count up to 2, a completed mission sets the count back to 0, and the next
    // failure starts again at 1.
    const std::pair<bool, int> steps[] = {{false, 1}, {false, 2}, {true, 0}, {false, 1}};
    for (const auto& [completed, dead] : steps) {
        // The handlers run inside raise, so the checks need no frame in between.
        game::missionStatusCheck::OnCompleted.raise(completed);
        EXPECT_EQ(game::NewUIManager::deadCount, dead);
        EXPECT_EQ(m.continueButton->activeSelf(), completed);
        EXPECT_EQ(m.restartButton->activeSelf(), !completed);
    }
    m.Restart();
    t.frames(1);
    EXPECT_EQ(t.engine.scenes().currentName(), "Story_Target");
}

// Time up and the last kill in one frame: the level raises both results, failure first.
TEST_F(GameFlow, ManagerFollowsBothOutcomesOfOneLevel) {
    game::NewUIManager::deadCount = 1; // a failure on an earlier mission
    Entity& canvas = t.entity("ResultCanvas");
    canvas.addComponent<Canvas>();
    Entity& panel = t.entity("Panel", &canvas);
    panel.addComponent<CanvasRect>();
    Entity& word = t.entity("MissionText", &panel);
    word.addComponent<CanvasRect>();
    Entity& clock = t.entity("TimeText", &canvas);
    clock.addComponent<CanvasRect>();
    auto& status = t.entity("MissionStatus").addComponent<game::missionStatusCheck>();
    status.EnemyCount = 1;
    status.timer = 1;
    status.missionAccomplished = &panel;
    status.MissionText = &word.addComponent<CanvasText>();
    status.TimeText = &clock.addComponent<CanvasText>();
    t.frames(1); // "Essential" is added and its manager subscribes
    ASSERT_TRUE(game::NewUIManager::instance);
    auto& m = *game::NewUIManager::instance;

    struct Seen {
        // Holds what a listener finds at the moment of one result. The comparison operator lets
        // the whole sequence be checked in one go.
        bool completed, continueShown, restartShown;
        int deadCount;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    // Unsubscribes on every way out of the test, including an early return from an ASSERT. The
    // handler refers to local variables, so it must not stay in the static event after they are
    // gone. Being declared after the list, it is also destroyed before it.
    struct Listening {
        int token;
        ~Listening() { game::missionStatusCheck::OnCompleted.unsubscribe(token); }
    } listening{game::missionStatusCheck::OnCompleted.subscribe([&](bool completed) {
        // This handler was subscribed after the manager's, so it records the buttons and the count
        // as the manager has already changed them for the same result.
        seen.push_back({completed, m.continueButton->activeSelf(), m.restartButton->activeSelf(),
                        game::NewUIManager::deadCount});
    })};

    // Stops one frame short of the time limit of 1 s: at 59/60 s the next frame would reach 1, so
    // the loop ends. The small margin keeps rounding from running that frame too early.
    while (time::gameTime() + 1.0 / 60.0 < 1 - 1e-9)
        t.frames(1);
    // The last kill is staged by hand just before the frame in which the time runs out, so the
    // level meets both conditions at once.
    status.EnemyIdentification = true;
    --game::missionStatusCheck::EnemyDeadCount;
    t.frames(1);
    ASSERT_EQ(status.flag01, 1);
    ASSERT_EQ(status.flag, 0);
    // The results arrive some time after their cause. The loop ends as soon as both are in, and
    // 400 frames limit the wait if one never comes.
    for (int i = 0; i < 400 && seen.size() < 2; ++i)
        t.frames(1);
    // The failure raises the count from 1 to 2 and shows the restart button. The completed result
    // then clears the count and swaps the buttons, so the later outcome is the one that stands.
    EXPECT_EQ(seen, (std::vector<Seen>{{false, false, true, 2}, {true, true, false, 0}}));
    m.Continue();
    t.frames(1);
    EXPECT_EQ(t.engine.scenes().currentName(), "Story_Target");
}

TEST_F(GameFlow, OnlyTheRegisteredManagerListensAndOnlyWhileItLives) {
    auto& completed = game::missionStatusCheck::OnCompleted;
    // The event is static and may already have handlers, so the test compares against the count
    // found at the start and not against zero.
    const std::size_t before = completed.handlerCount();
    t.engine.scenes().requestLoad("Essential", true);
    t.frames(1);
    EXPECT_EQ(completed.handlerCount(), before + 1);
    t.engine.scenes().requestLoad("Essential", true); // its manager removes itself
    t.frames(2);
    // The count is the same as with one manager: the surplus one neither left a handler behind nor
    // took away the registered one's.
    EXPECT_EQ(completed.handlerCount(), before + 1);
    completed.raise(false);
    EXPECT_EQ(game::NewUIManager::deadCount, 1) << "counted once";

    // Destroying the manager must also end its subscription, since a handler left in the static
    // event would refer to an entity that is gone.
    scenes::destroy(game::NewUIManager::instance->entity());
    t.frames(1);
    EXPECT_EQ(completed.handlerCount(), before);
    completed.raise(false); // nobody listens: nothing happens
    EXPECT_EQ(game::NewUIManager::deadCount, 1);
}

// Two rounds show that the store is erased at each load of the scene and not just the first time.
TEST_F(GameFlow, EraseScriptErasesTheStoreOnEveryLoad) {
    for (int round = 0; round < 2; ++round) {
        prefs::setInt("LevelSelectionValue", 9);
        t.engine.scenes().requestLoad("EraseOnLoad");
        t.frames(1);
        // The 9 written above must be gone, so the query returns its default of 1.
        EXPECT_EQ(prefs::getInt("LevelSelectionValue", 1), 1);
    }
}

} // namespace

// A level that cannot be loaded brings the player home instead of leaving the loading picture
// up for good; without a home to go to the game stays where it is.
TEST_F(GameFlow, AMissingSceneIsLoggedAndBringsThePlayerHome) {
    t.engine.scenes().requestLoad("Other");
    t.frames(1);
    ASSERT_EQ(t.engine.scenes().currentName(), "Other");

    // Asks for a scene by number, one that does not exist in the test content.
    t.engine.scenes().requestLoad(7);
    t.frames(1);
    EXPECT_EQ(t.engine.scenes().currentName(), "Other"); // no fallback set: nothing happens

    t.engine.scenes().setFallbackScene("FirstScreen");
    t.engine.scenes().requestLoad(7);
    // Two failed requests in the same frame, one by number and one by name, still lead to the one
    // fallback scene.
    t.engine.scenes().requestLoad("Nowhere");
    t.frames(1);
    EXPECT_EQ(t.engine.scenes().currentName(), "FirstScreen");
}
