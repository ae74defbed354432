// The front door drawn in a real window under Xvfb: every element that the "ui" dump lists is
// on the screenshot where the dump says, pictures as pixels that differ from the backdrop and
// texts as glyph pixels, in English and German, at 960 x 640 and 1920 x 1080.

#include "platform/render/painter.h"
#include "platform/scene/content.h"
#include "support/run_binary.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {
using testing_support::freshFolder;

struct Screen {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Screen loadPng(const std::filesystem::path& file) {
    Screen s;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &s.width, &s.height, &channels, 3);
    if (data) {
        s.rgb.assign(data, data + static_cast<std::size_t>(s.width) * s.height * 3);
        stbi_image_free(data);
    }
    return s;
}

// The backdrop as it would look without anything on it: its picture scaled to the screen.
Screen backdrop(const std::string& pictureId, int width, int height) {
    platform::ContentLibrary content(SNIPER_CONTENT_DIR);
    const platform::Image image =
        platform::paintPicture(content.asset("picture", pictureId), pictureId);
    Screen s;
    s.width = width;
    s.height = height;
    s.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(image.width - 1, x * image.width / width);
            const int sy = std::min(image.height - 1, y * image.height / height);
            for (int c = 0; c < 3; ++c)
                s.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    image.rgba[(static_cast<std::size_t>(sy) * image.width + sx) * 4 + c];
        }
    return s;
}

// The share of the rectangle's pixels that differ from the backdrop by more than `threshold`
// in some channel.
double differing(const Screen& shot, const Screen& back, const nlohmann::json& rect,
                 int threshold) {
    const int x0 = std::max(0, static_cast<int>(std::ceil(rect[0].get<double>())));
    const int y0 = std::max(0, static_cast<int>(std::ceil(rect[1].get<double>())));
    const int x1 =
        std::min(shot.width, static_cast<int>(rect[0].get<double>() + rect[2].get<double>()));
    const int y1 =
        std::min(shot.height, static_cast<int>(rect[1].get<double>() + rect[3].get<double>()));
    long total = 0, differ = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto a = shot.at(x, y);
            const auto b = back.at(x, y);
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(a[c] - b[c]));
            ++total;
            differ += most > threshold ? 1 : 0;
        }
    return total ? static_cast<double>(differ) / static_cast<double>(total) : 0.0;
}

struct Case {
    std::string scene;
    std::string steps; // timeline lines that reach the scene from the home scene
    double settle;     // when the scene is on screen
    std::string language;
    int width, height;
};

std::string nameOf(const Case& c) {
    return c.scene + "_" + c.language + "_" + std::to_string(c.width) + "x" +
           std::to_string(c.height);
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << nameOf(c);
}

class FrontDoorScreenshot : public ::testing::TestWithParam<Case> {};

TEST_P(FrontDoorScreenshot, ElementsAreDrawnWhereTheDumpSays) {
    const Case& c = GetParam();
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing (make test installs it)";
    const auto work = freshFolder("sniper-shot");
    const auto shotFile = work / "shot.png";
    const auto timeline = work / "timeline";
    std::ofstream(timeline) << c.steps << c.settle << " dump\n"
                            << c.settle << " screenshot " << shotFile.string() << "\n"
                            << c.settle + 0.1 << " quit\n";
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const auto run = testing_support::runGame(
        {"--data-dir", (work / "data").string(), "--device-lang", c.language, "--scene",
         "FirstScreen", "--size", size, "--input", timeline.string()},
        work, {}, "xvfb-run -a -s '-screen 0 " + size + "x24' ", false);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Screen shot = loadPng(shotFile);
    ASSERT_EQ(shot.width, c.width) << "no screenshot: " << run.errors;
    ASSERT_EQ(shot.height, c.height);
    const auto dumps = run.of("ui");
    ASSERT_EQ(dumps.size(), 1u);

    const auto& elements = dumps[0]["elements"];
    ASSERT_FALSE(elements.empty());
    ASSERT_EQ(elements[0].value("name", ""), "Background");
    const Screen back = backdrop(elements[0]["picture"], c.width, c.height);
    int checked = 0;
    for (const auto& e : elements) {
        const std::string name = e.value("name", "");
        if (name == "Background")
            continue;
        const std::string kind = e.value("kind", "");
        const bool text = kind == "guitext" || kind == "text";
        if (text && e.value("text", "").empty())
            continue;
        // Texts: glyph strokes, bright against the dark backdrop. Pictures: a fair part of
        // their area (line art such as a scope ring covers little of its square).
        // A picture kept in proportion shows where the dump says it is drawn.
        const auto& rect = e.contains("drawn") ? e["drawn"] : e["rect"];
        const double share = differing(shot, back, rect, text ? 64 : 20);
        EXPECT_GT(share, text ? 0.03 : 0.06) << name << " (" << kind << ") at " << rect.dump();
        ++checked;
    }
    EXPECT_GE(checked, 3);
    std::filesystem::remove_all(work);
}

std::vector<Case> cases() {
    const std::vector<std::pair<std::string, std::pair<std::string, double>>> scenes{
        {"FirstScreen", {"", 0.6}},
        {"Help", {"0.3 click HelpButton\n", 0.9}},
        {"Language", {"0.3 click LanguageButton\n", 0.9}},
        {"Story_Target", {"0.3 click PlayButton\n", 2.9}},
    };
    std::vector<Case> out;
    for (const auto& [scene, reach] : scenes)
        for (const char* lang : {"en", "de-de"})
            for (const auto& [w, h] : {std::pair{960, 640}, std::pair{1920, 1080}})
                out.push_back({scene, reach.first, reach.second, lang, w, h});
    // The shapes far from the layouts' own 3:2: 4:3 and 21:9.
    for (const auto& [scene, reach] : {scenes[0], scenes[3]})
        for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{2560, 1080}})
            out.push_back({scene, reach.first, reach.second, "en", w, h});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrontDoorScreenshot, ::testing::ValuesIn(cases()),
                         [](const auto& caseInfo) {
                             std::string name = nameOf(caseInfo.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
// A first start (nothing in the picture cache): the launch screen's first frame shows what the
// frames after it show, logo and all; the start neither draws it differently nor leaves a
// picture out to be quick.
TEST(LaunchScreenshot, TheFirstFrameIsTheOneTheNextFramesShow) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing (make test installs it)";
    const auto work = freshFolder("sniper-shot-launch");
    const auto first = work / "first.png", third = work / "third.png";
    const auto timeline = work / "timeline";
    std::ofstream(timeline) << "0 dump\n0 screenshot " << first.string() << "\n0.05 screenshot "
                            << third.string() << "\n0.1 quit\n";
    const auto run =
        testing_support::runGame({"--data-dir", (work / "data").string(), "--device-lang", "en",
                                  "--dt", "0.016666666666666666", "--input", timeline.string()},
                                 work, {}, "xvfb-run -a -s '-screen 0 960x640x24' ", false);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Screen a = loadPng(first), b = loadPng(third);
    ASSERT_EQ(a.width, 960) << "no first screenshot: " << run.errors;
    ASSERT_EQ(b.width, 960) << "no third screenshot: " << run.errors;
    EXPECT_TRUE(a.rgb == b.rgb) << "the first frame differs from the third";
    const auto dumps = run.of("ui");
    ASSERT_EQ(dumps.size(), 1u);
    const auto& elements = dumps[0]["elements"];
    const auto logo = std::find_if(elements.begin(), elements.end(),
                                   [](const auto& e) { return e.value("name", "") == "Logo"; });
    ASSERT_NE(logo, elements.end());
    EXPECT_GT(differing(a, backdrop("bg.launch", 960, 640), (*logo)["rect"], 20), 0.06);
    std::filesystem::remove_all(work);
}

// Mission 5 in the window, its frames as long as headless ones (--dt): the scope overlay while
// aiming and the result panel with its typed word, and the same outcome as the headless run.
TEST(Mission05Screenshot, ScopeOverlayAndResultPanelAreDrawn) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing (make test installs it)";
    const auto work = freshFolder("sniper-shot-m5");
    const auto scopeFile = work / "scope.png";
    const auto resultFile = work / "result.png";
    const auto timeline = work / "timeline";
    {
        std::ifstream win(std::string(SNIPER_PLAYTHROUGHS) + "/mission05-win.timeline");
        std::ofstream out(timeline);
        for (std::string line; std::getline(win, line);) {
            out << line << "\n";
            if (line == "3.5 dump")
                out << "3.5 screenshot " << scopeFile.string() << "\n";
            if (line == "14.0 dump")
                out << "14.0 screenshot " << resultFile.string() << "\n";
        }
    }
    const auto run = testing_support::runGame(
        {"--data-dir", (work / "data").string(), "--device-lang", "en", "--scene", "5", "--dt",
         "0.016666666666666666", "--input", timeline.string()},
        work, {}, "xvfb-run -a -s '-screen 0 960x640x24' ", false);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.logged("u not"));
    EXPECT_TRUE(run.logged("continue_buttonEnabled_ True"));

    const auto brightness = [](const Screen& s, int x, int y) {
        const auto p = s.at(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    };
    const Screen scope = loadPng(scopeFile);
    ASSERT_EQ(scope.width, 960) << "no screenshot: " << run.errors;
    // The mask is black outside the lens circle (640 px across, in the middle of the screen)
    // where no widget stands (the scope's own buttons sit in the top corners); through the
    // lens the square is seen.
    for (const auto& [x, y] :
         {std::pair{40, 200}, std::pair{920, 200}, std::pair{40, 600}, std::pair{150, 320}})
        EXPECT_LT(brightness(scope, x, y), 20) << "mask at " << x << "," << y;
    // The fire button and the scope's buttons are drawn over the black.
    for (const char* widget : {"touchShoot", "touchZoomIn", "touchZoomOut", "touchHoldBreath"}) {
        const auto e = run.element(0, widget);
        ASSERT_FALSE(e.is_null()) << widget;
        const auto& r = e["rect"];
        const int x = static_cast<int>(r[0].get<double>() + 0.2 * r[2].get<double>());
        const int y = static_cast<int>(r[1].get<double>() + 0.5 * r[3].get<double>());
        EXPECT_GT(brightness(scope, x, y), 40) << widget << " hidden at " << x << "," << y;
    }
    int seen = 0;
    for (const auto& [x, y] : {std::pair{330, 200}, std::pair{600, 200}, std::pair{330, 460},
                               std::pair{400, 420}, std::pair{560, 150}})
        seen += brightness(scope, x, y) > 80 ? 1 : 0;
    EXPECT_GE(seen, 4) << "the lens shows the square";
    EXPECT_LT(brightness(scope, 480, 140), 40) << "the reticle's upper post";

    const Screen result = loadPng(resultFile);
    ASSERT_EQ(result.width, 960);
    const auto panel = run.element(1, "ResultPanel");
    const auto word = run.element(1, "MissionText");
    ASSERT_FALSE(panel.is_null());
    ASSERT_FALSE(word.is_null());
    // The panel: dark blue-grey over most of its area; the word: white strokes on it.
    long dark = 0, total = 0, strokes = 0, wordTotal = 0;
    const auto inside = [](const nlohmann::json& rect, int x, int y) {
        return x >= rect[0].get<double>() && y >= rect[1].get<double>() &&
               x < rect[0].get<double>() + rect[2].get<double>() &&
               y < rect[1].get<double>() + rect[3].get<double>();
    };
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            const auto p = result.at(x, y);
            if (inside(word["rect"], x, y)) {
                ++wordTotal;
                strokes += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            } else if (inside(panel["rect"], x, y)) {
                ++total;
                dark += std::max({p[0], p[1], p[2]}) < 120 && p[2] >= p[0] ? 1 : 0;
            }
        }
    ASSERT_GT(total, 0);
    EXPECT_GT(static_cast<double>(dark) / static_cast<double>(total), 0.6);
    ASSERT_GT(wordTotal, 0);
    EXPECT_GT(static_cast<double>(strokes) / static_cast<double>(wordTotal), 0.05);
    std::filesystem::remove_all(work);
}

// Through the scope on screens wider and squarer than the layouts' 3:2: the mask's black reaches
// every edge, and the lens in the middle still shows the square.
class Mission05ScopeScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Mission05ScopeScreenshot, MaskReachesEveryEdge) {
    const auto [width, height] = GetParam();
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing (make test installs it)";
    const auto work = freshFolder("sniper-shot-scope");
    const auto shotFile = work / "scope.png";
    const auto timeline = work / "timeline";
    std::ofstream(timeline) << "1.0 click touchZoom\n2.0 screenshot " << shotFile.string()
                            << "\n2.1 quit\n";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto run = testing_support::runGame(
        {"--data-dir", (work / "data").string(), "--device-lang", "en", "--scene", "5", "--size",
         size, "--dt", "0.016666666666666666", "--input", timeline.string()},
        work, {}, "xvfb-run -a -s '-screen 0 " + size + "x24' ", false);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Screen shot = loadPng(shotFile);
    ASSERT_EQ(shot.width, width) << "no screenshot: " << run.errors;
    const auto brightness = [&](int x, int y) {
        const auto p = shot.at(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    };
    // Down both side edges, and along the top and bottom away from the lens.
    for (int i = 0; i < 9; ++i) {
        const int y = 2 + i * (height - 5) / 8;
        EXPECT_LT(brightness(1, y), 20) << "left edge at " << y;
        EXPECT_LT(brightness(width - 2, y), 20) << "right edge at " << y;
    }
    for (const int x : {width / 16, width - width / 16}) {
        EXPECT_LT(brightness(x, 1), 20) << "top edge at " << x;
        EXPECT_LT(brightness(x, height - 2), 20) << "bottom edge at " << x;
    }
    int seen = 0;
    for (const auto& [fx, fy] :
         {std::pair{0.4, 0.3}, std::pair{0.6, 0.3}, std::pair{0.4, 0.7}, std::pair{0.6, 0.7}})
        seen += brightness(static_cast<int>(width * 0.5 + (fx - 0.5) * height),
                           static_cast<int>(fy * height)) > 80
                    ? 1
                    : 0;
    EXPECT_GE(seen, 3) << "the lens shows the square";
    std::filesystem::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Screens, Mission05ScopeScreenshot,
                         ::testing::Values(std::pair{960, 640}, std::pair{1024, 768},
                                           std::pair{1920, 1080}, std::pair{2560, 1080}),
                         [](const auto& caseInfo) {
                             return std::to_string(caseInfo.param.first) + "x" +
                                    std::to_string(caseInfo.param.second);
                         });
} // namespace
