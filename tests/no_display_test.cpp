// The window without a display: SDL's invisible drivers are taken only when asked for by
// name; asked for, the offscreen driver draws the whole front door, scene changes included.

#include "support/run_binary.h"

#include <gtest/gtest.h>

namespace {
using testing_support::freshFolder;
using testing_support::runGame;

// No X or Wayland display; SDL_VIDEODRIVER as given ("" leaves it unset).
std::string withoutDisplay(const std::string& driver) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
           (driver.empty() ? "" : "SDL_VIDEODRIVER=" + driver + " ");
}

TEST(NoDisplay, TheWindowSaysThereIsNoDisplayAndStops) {
    const auto work = freshFolder("sniper-no-display");
    const auto run = runGame({"--data-dir", (work / "data").string(), "--seconds", "5"}, work, {},
                             withoutDisplay(""), false);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("no display"), std::string::npos) << run.errors;
    EXPECT_TRUE(run.of("scene").empty()) << "no scene should load without a window";
    std::filesystem::remove_all(work);
}

TEST(NoDisplay, TheOffscreenDriverGoesFromTheLaunchSceneToTheHomeScreen) {
    const auto work = freshFolder("sniper-offscreen");
    const auto timeline = work / "home.timeline";
    std::ofstream(timeline) << "2.0 dump\n2.1 screenshot " << (work / "home.png").string()
                            << "\n2.2 quit\n";
    // A fixed frame time, so the seconds that painting the home screen's pictures takes on a
    // software renderer do not count as play.
    const auto run = runGame({"--data-dir", (work / "data").string(), "--dt", "0.0166666666666667",
                              "--device-lang", "en", "--input", timeline.string()},
                             work, {}, withoutDisplay("offscreen"), false);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(testing_support::sceneLoads(run),
              (std::vector<std::string>{"Launch", "Essential+", "FirstScreen"}));
    EXPECT_EQ(run.of("drawn").size(), 1u);
    EXPECT_TRUE(testing_support::shown(run, 0, "PlayButton"));
    EXPECT_EQ(run.of("screenshot").size(), 1u);
    EXPECT_GT(std::filesystem::file_size(work / "home.png"), 10000u) << "an empty screenshot";
    ASSERT_EQ(run.of("end").size(), 1u);
    EXPECT_NEAR(run.of("end")[0]["real"].get<double>(), 2.2, 0.02);
    std::filesystem::remove_all(work);
}

} // namespace
