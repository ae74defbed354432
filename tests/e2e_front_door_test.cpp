// The binary, headless, driven through the front door by an input timeline.

#include "localisation/LanguageTable.h"
#include "support/run_binary.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

namespace {
using testing_support::freshFolder;
using testing_support::GameRun;
using testing_support::runGame;

class FrontDoor : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const GameRun& run() {
        return runs_.get("run", {"--data-dir", "DATA", "--device-lang", "en", "--input",
                                 testing_support::playthrough("front-door")});
    }

    static std::string text(std::size_t dump, const std::string& name) {
        const auto e = run().element(dump, name);
        return e.is_null() ? "<" + name + " not on screen>" : e.value("text", "<no text>");
    }
    static std::string picture(std::size_t dump, const std::string& name) {
        const auto e = run().element(dump, name);
        return e.is_null() ? "<" + name + " not on screen>" : e.value("picture", "<no picture>");
    }

    static inline testing_support::RunCache runs_{"sniper-front-door"};
};

TEST_F(FrontDoor, EndsNormallyAfterTheLastCommand) {
    EXPECT_EQ(run().status, 0) << run().errors;
    ASSERT_EQ(run().of("ui").size(), 7u);
}

TEST_F(FrontDoor, ScenesFollowTheButtons) {
    std::vector<std::string> names;
    for (const auto& e : run().of("scene"))
        names.push_back(e["name"].get<std::string>() + (e["additive"].get<bool>() ? "+" : ""));
    const std::vector<std::string> expected{"Launch",      "Essential+",   "FirstScreen",
                                            "Help",        "FirstScreen",  "Language",
                                            "FirstScreen", "Story_Target", "Mission01"};
    EXPECT_EQ(names, expected);
}

TEST_F(FrontDoor, TimingsOfTheDelayedLoads) {
    const auto scenes = run().of("scene");
    ASSERT_GE(scenes.size(), 8u);
    // The launch scene moves on one second after its first frame.
    EXPECT_NEAR(scenes[2]["t"].get<double>(), 1.0 + 2.0 / 60.0, 1.5 / 60.0);
    // The play button loads the briefing two seconds after its release (click at 4.1 s).
    EXPECT_NEAR(scenes[7]["t"].get<double>(), 4.1 + 2.0, 3.5 / 60.0);
}

TEST_F(FrontDoor, SoundsOfTheButtons) {
    std::vector<int> keys;
    for (const auto& e : run().of("sound"))
        keys.push_back(e["key"].get<int>());
    // help (3), back (3), back from the picker (3), launch (4); the language and play buttons
    // and the flags play nothing.
    EXPECT_EQ(keys, (std::vector<int>{3, 3, 3, 4}));
}

TEST_F(FrontDoor, StoredWrites) {
    std::vector<std::string> writes;
    for (const auto& e : run().of("pref"))
        writes.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
    EXPECT_EQ(writes, (std::vector<std::string>{"language=\"en\"", "SelectedLang=3"}));
}

TEST_F(FrontDoor, HomeSceneShowsItsButtonsAndTheDeviceLanguageFlag) {
    for (const char* name : {"PlayButton", "MissionsButton", "HelpButton", "LanguageButton"})
        EXPECT_FALSE(run().element(0, name).is_null()) << name;
    EXPECT_EQ(picture(0, "LanguageButton"), "flag.en");
    // At 960 x 640 the 480 x 320 layout is doubled: the help button sits 28 px from the corner.
    const auto help = run().element(0, "HelpButton");
    ASSERT_FALSE(help.is_null());
    EXPECT_EQ(help["rect"], nlohmann::json::parse("[28, 508, 104, 104]"));
}

TEST_F(FrontDoor, HelpCaptionsInEnglish) {
    EXPECT_EQ(text(1, "HelpTitle"), "H  e  l  p");
    EXPECT_EQ(text(1, "ComeOutCaption"), "Come out from car");
    EXPECT_EQ(text(1, "ShootCaption"), "Shoot");
    EXPECT_EQ(text(1, "NextCaption"), "Next Target");
    EXPECT_EQ(text(1, "PreviousCaption"), "Previous Target");
}

TEST_F(FrontDoor, PickerHighlightsAndAppliesThePick) {
    EXPECT_EQ(text(2, "Title"), "select language");
    EXPECT_EQ(run().element(2, "Highlight")["rect"], run().element(2, "Lang_0")["rect"]);
    EXPECT_EQ(text(3, "Title"), "vælg sprog");
    EXPECT_EQ(run().element(3, "Highlight")["rect"], run().element(3, "Lang_3")["rect"]);
    EXPECT_EQ(picture(4, "LanguageButton"), "flag.da");
}

TEST_F(FrontDoor, BriefingOfMissionOneInDanish) {
    const auto danish =
        game::LanguageTable::load(std::string(SNIPER_CONTENT_DIR) + "/lang/danish.yaml");
    EXPECT_EQ(text(5, "TargetLabel"), "mål");
    EXPECT_EQ(text(5, "ObjectiveLabel"), "Mål");
    EXPECT_EQ(text(5, "IntelLabel"), "efterretningsrapport");
    EXPECT_EQ(text(5, "MainMission"), "Mission");
    EXPECT_EQ(text(5, "MissionCount"), "1 / 25");
    EXPECT_EQ(text(5, "Target"), danish.missionText("Mission_Target", 1));
    EXPECT_EQ(text(5, "Intel"), danish.missionText("Mission_Intel", 1));
    EXPECT_EQ(text(5, "Objective"), danish.missionText("Mission_Objective", 1));
    EXPECT_EQ(picture(5, "TargetPicture"), "portrait.01");
}

TEST_F(FrontDoor, LaunchTakesANewPlayerToTheFirstMission) {
    const auto scenes = run().of("scene");
    ASSERT_EQ(scenes.size(), 9u);
    // Launched at 6.6 s: the level loads two seconds later.
    EXPECT_EQ(scenes[8]["index"], 1);
    EXPECT_NEAR(scenes[8]["t"].get<double>(), 6.6 + 2.0, 3.5 / 60.0);
    EXPECT_TRUE(run().element(6, "Loading").is_null()); // the briefing's overlay went with it
    EXPECT_EQ(run().status, 0);
}

// A file of `bytes` bytes that is a valid timeline: comment lines, then a quit.
void writeTimeline(const std::filesystem::path& file, std::size_t bytes) {
    const std::string quit = "0 quit\n";
    std::string text(bytes - quit.size(), '#');
    for (std::size_t i = 79; i < text.size(); i += 80)
        text[i] = '\n';
    text.back() = '\n';
    std::ofstream(file, std::ios::binary) << text << quit;
}

constexpr std::size_t mebibyte = 1 << 20;

TEST(CommandLine, BadUsageExitsWithTwo) {
    const auto work = freshFolder("sniper-usage");
    const auto timeline = work / "quit.timeline";
    writeTimeline(timeline, 64);
    const auto tooLong = work / "long.timeline";
    writeTimeline(tooLong, mebibyte + 1);
    std::filesystem::create_directories(work / "folder");
    const struct {
        std::vector<std::string> args;
        std::string message; // part of the line on standard error
    } cases[]{
        {{"--size", "big"}, "--size"},
        {{"--bogus"}, "--bogus"},
        {{"--scene", "Nowhere"}, "Nowhere"},
        {{"--dt"}, "--dt"},
        {{"--input", (work / "missing.timeline").string()}, "missing.timeline"},
        {{"--input", (work / "folder").string()}, "not a regular file"},
        {{"--input", "/dev/zero"}, "not a regular file"},
        {{"--input", tooLong.string()}, "1 MiB"},
        {{"--input", timeline.string(), "--trace", timeline.string()}, "overwrite"},
        {{"--input", timeline.string(), "--trace", (work / "folder/../quit.timeline").string()},
         "overwrite"},
        {{"--dt", "1e-300", "--seconds", "1"}, "0.0001 to 1/3"},
        {{"--dt", "0.000099"}, "0.0001 to 1/3"},
        {{"--dt", "0.34"}, "0.0001 to 1/3"},
        {{"--dt", "0"}, "0.0001 to 1/3"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += " '" + a + "'";
        // Bounded, so a run that is wrongly let through ends too.
        auto args = c.args;
        args.insert(args.begin(), {"--seconds", "1"});
        const auto run = runGame(args, work);
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << line << "\n" << run.errors;
    }
    // The refused runs left the timeline they were given as it was.
    std::ifstream in(timeline);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.size(), 64u);
    EXPECT_TRUE(text.ends_with("0 quit\n"));
    std::filesystem::remove_all(work);
}

TEST(CommandLine, FrameLengthsAndTimelineSizeAtTheirBoundsRun) {
    const auto work = freshFolder("sniper-bounds");
    const auto longest = work / "longest.timeline";
    writeTimeline(longest, mebibyte);
    const struct {
        std::vector<std::string> args;
        long frames;
    } cases[]{
        {{"--dt", "0.0001", "--seconds", "0.01"}, 100},
        {{"--dt", "0.3333333333333333", "--seconds", "1"}, 3},
        {{"--input", longest.string(), "--seconds", "1"}, 1},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--data-dir", (work / "data").string(), "--device-lang", "en"});
        const auto run = runGame(args, work);
        EXPECT_EQ(run.status, 0) << c.args.front() << "\n" << run.errors;
        const auto end = run.of("end");
        ASSERT_EQ(end.size(), 1u) << c.args.front();
        EXPECT_EQ(end[0]["frames"].get<long>(), c.frames) << c.args.front();
    }
    std::filesystem::remove_all(work);
}
} // namespace

namespace {
// Faults found while building a scene and those a component finds when it is created (a
// clip track naming a part the model lacks) stop the game alike.
TEST(CommandLine, BadContentExitsWithThreeNamingFileLineAndCulprit) {
    const struct {
        const char* fixture;
        const char* where;
        const char* what;
    } cases[]{
        {"broken-scene", "scenes/Launch.yaml:5", "NoSuchScript"},
        {"broken-clip", "clips/model.yaml:7", "Body/Arm"},
        // Only spawned during play, two templates down: found when the scene loads.
        {"broken-template", "prefabs/sparks.yaml:4", "NoSuchEffect"},
    };
    for (const auto& c : cases) {
        const auto work = testing_support::freshFolder("sniper-bad-content");
        const auto run =
            testing_support::runGame({"--seconds", "1"}, work, testing_support::fixture(c.fixture));
        EXPECT_EQ(run.status, 3) << c.fixture;
        EXPECT_NE(run.errors.find(c.where), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(c.what), std::string::npos) << run.errors;
        std::filesystem::remove_all(work);
    }
}
} // namespace

namespace {

// From the home screen through the mission carousel, in French: the missions button, a drag
// of four cards, and a tap on the centred card launch mission 5.
class FrontDoorCarousel : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const GameRun& run() {
        return runs_.get("run", {"--data-dir", "DATA", "--device-lang", "fr", "--input",
                                 testing_support::playthrough("front-door-carousel")});
    }
    static inline testing_support::RunCache runs_{"sniper-front-door-carousel"};
};

TEST_F(FrontDoorCarousel, TheDraggedToCardsMissionLoads) {
    EXPECT_EQ(run().status, 0) << run().errors;
    std::vector<std::string> names;
    for (const auto& e : run().of("scene"))
        names.push_back(e["name"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"Launch", "Essential", "FirstScreen",
                                               "MissionSelect", "Mission05"}));
    const auto scenes = run().of("scene");
    ASSERT_EQ(scenes.size(), 5u);
    EXPECT_EQ(scenes[4]["index"], 5);
    // The tap at 5.4 s loads the level in the next frame: no briefing, no wait.
    EXPECT_NEAR(scenes[4]["t"].get<double>(), 5.4 + 2.0 / 60.0, 1.5 / 60.0);
}

TEST_F(FrontDoorCarousel, CounterFollowsTheDragInFrench) {
    using testing_support::text;
    ASSERT_EQ(run().of("ui").size(), 3u);
    EXPECT_EQ(text(run(), 0, "MissionNumber"), "Mission1/25");
    EXPECT_EQ(text(run(), 1, "MissionNumber"), "Mission 5/25");
    for (const char* name : {"HomeButton", "FlowView.LeftButton", "FlowView.RightButton"})
        EXPECT_FALSE(run().element(0, name).is_null()) << name;
    EXPECT_TRUE(run().element(1, "LockIcon").is_null()); // mission 5 is open
}

} // namespace
