// The picture painter: every picture the game names paints and shows something at the size
// known without painting, the flags are the real flags, buttons are rounded with their icon in
// the accent colour, portraits differ, the logo letters in a font of the catalogue, bad
// descriptions are reported by id and field, and PNG files are written.

#include "platform/content_error.h"
#include "platform/render/image.h"
#include "platform/render/painter.h"
#include "platform/scene/content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::ContentError;
using platform::FontFiles;
using platform::Image;
using platform::paintPicture;
using platform::Value;
using ::testing::HasSubstr;

// Channels are fractions from 0 to 1, the same scale as the colours in the YAML descriptions, so a
// test can put the numbers of a description straight into an expected colour.
struct Rgb {
    float r, g, b;
};

// Parsed once, at the first call, and shared by the tests of this process. A file that cannot be
// opened gives empty text here rather than an error of its own, so the test of the game's pictures
// checks that there are entries before it loops over them.
const Value& contentPictures() {
    static const Value pictures = [] {
        std::ifstream in(fs::path(SNIPER_CONTENT_DIR) / "pictures.yaml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return platform::parseYaml(text.str(), "pictures.yaml");
    }();
    return pictures;
}

// The fonts of the game's font catalogue.
const FontFiles& gameFonts() {
    // The library is built before the font lookup and, as a function static, destroyed after it,
    // so whatever the lookup keeps of the library stays valid. Keep this order.
    static const platform::ContentLibrary library(SNIPER_CONTENT_DIR);
    static const FontFiles fonts = platform::fontFilesOf(library);
    return fonts;
}

// The description of `id` from YAML holding a map of pictures.
Value descriptionIn(const std::string& yaml, const std::string& id) {
    // find() gives a pointer into this local document, so the function returns a copy of the entry
    // and not the pointer. The check for null is an EXPECT because ASSERT cannot be used in a
    // function that returns a value; the empty Value lets the caller run on in a test that has
    // already failed.
    const Value doc = platform::parseYaml(yaml, "pictures.yaml");
    const Value* found = doc.find(id);
    EXPECT_NE(found, nullptr) << id;
    return found ? *found : Value{};
}

// The id serves twice: as the key in the one-entry YAML map and as the id handed to the painter. A
// backdrop's skyline depends on it, so tests that compare two pictures choose it with care.
Image paint(const std::string& description, const std::string& id = "test") {
    return paintPicture(descriptionIn(id + ": " + description, id), id, gameFonts());
}

// The pixel at a fraction of the width and height.
const std::uint8_t* at(const Image& image, float fx, float fy) {
    // The cast cuts off the fraction: 0.5 of 192 is column 96, 0.35 is 67.2 and so column 67. The
    // clamp is for a fraction of 1, which would give column 192, one past the last.
    const int x =
        std::clamp(static_cast<int>(fx * static_cast<float>(image.width)), 0, image.width - 1);
    // Rows count from the top, so a small fy is near the upper edge: 0.1 of 128 is 12.8 and gives
    // row 12.
    const int y =
        std::clamp(static_cast<int>(fy * static_cast<float>(image.height)), 0, image.height - 1);
    return image.pixel(x, y);
}

::testing::AssertionResult looksLike(const std::uint8_t* p, Rgb want, float tolerance = 0.04f) {
    // Bytes are brought to the 0 to 1 scale before comparing. The default tolerance of 0.04 is
    // about 10 steps of 255, taken per channel. A pixel with alpha under 250 does not match
    // whatever its colour, so EXPECT_TRUE also demands an opaque pixel, while EXPECT_FALSE is met
    // by a transparent one too.
    const float got[3] = {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
    const float expected[3] = {want.r, want.g, want.b};
    for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - expected[c]) > tolerance || p[3] < 250)
            return ::testing::AssertionFailure()
                   << "pixel (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", "
                   << int(p[3]) << ") is not the colour (" << want.r * 255 << ", " << want.g * 255
                   << ", " << want.b * 255 << ")";
    // Reached when the three channels are within tolerance and alpha is at least 250; the first
    // channel that fails returns above with the pixel and the wanted colour, both on the 0 to 255
    // scale.
    return ::testing::AssertionSuccess();
}

// Share of the pixels with alpha above 16, from 0 to 1. The loop starts at byte 3 and steps by 4,
// so it reads just the alpha bytes. The image needs at least one pixel, as the count is divided by
// their number.
double shareVisible(const Image& image) {
    std::size_t visible = 0;
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        visible += image.rgba[i] > 16;
    return static_cast<double>(visible) / (static_cast<double>(image.rgba.size()) / 4.0);
}

// Number of distinct colours among the visible pixels. The three channels are packed into one
// number, so (255, 128, 0) becomes 0xFF8000, and alpha is left out: the same colour at two alphas
// above 16 counts once. Blended edge pixels count as colours of their own.
std::size_t colourCount(const Image& image) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        if (image.rgba[i + 3] > 16)
            colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
    return colours.size();
}

// A rectangle in pixels that includes x0 and y0 and excludes x1 and y1, so its area is (x1 - x0) *
// (y1 - y0) and {0, 0, width, height} is the whole picture.
struct Region {
    int x0, y0, x1, y1;
};

// Mean absolute difference per colour channel of two same-sized images (0 to 255), over
// `region` or the whole picture; transparent pixels count as black.
double difference(const Image& a, const Image& b, std::optional<Region> region = std::nullopt) {
    // 255 is the largest mean that the sum below can reach, so pictures of different sizes read as
    // wholly different.
    if (a.width != b.width || a.height != b.height)
        return 255.0;
    // The region is not clipped to the picture: it must lie inside both images and must not be
    // empty, since its area is a divisor.
    const Region r = region.value_or(Region{0, 0, a.width, a.height});
    // Each channel is weighted by its pixel's alpha, so 200 at alpha 51 counts as 40. Colour bytes
    // under alpha 0 therefore have no effect here.
    double sum = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a.pixel(x, y)[c] * a.pixel(x, y)[3] / 255.0 -
                                b.pixel(x, y)[c] * b.pixel(x, y)[3] / 255.0);
    // The mean is taken over the region's whole area, which thins out local changes: one channel
    // changed by 60 in a tenth of the pixels gives 60 * 0.1 / 3 = 2. That is why the thresholds in
    // the tests are small, and why some tests pass a region.
    return sum / (3.0 * (r.x1 - r.x0) * (r.y1 - r.y0));
}

// A description without a kind gives an empty string instead of a null dereference; the test of
// the game's pictures then fails on it by id, as no kind in its table has that name.
std::string kindOf(const Value& description) {
    const Value* kind = description.find("kind");
    return kind ? kind->scalar : "";
}

// --- The game's own pictures ---------------------------------------------------------------

TEST(PainterContent, EveryPictureOfTheGamePaintsAtItsSizeAndShowsSomething) {
    // Default width and height by kind. A kind that pictures.yaml starts to use needs a row here,
    // or the test stops at the count() check below.
    const std::map<std::string, std::pair<int, int>> sizes{
        {"backdrop", {1024, 576}},      {"button", {256, 128}},
        {"flag", {192, 128}},           {"portrait", {192, 216}},
        {"loading", {512, 320}},        {"spinner", {128, 128}},
        {"frame", {192, 128}},          {"logo", {512, 168}},
        {"panel", {256, 128}},          {"scope_ring", {128, 128}},
        {"help_icon", {96, 96}},        {"lock", {96, 96}},
        {"result_badge", {192, 192}},   {"result_panel", {512, 256}},
        {"result_banner", {512, 96}},   {"icon_button", {128, 128}},
        {"touch_pad", {256, 256}},      {"touch_knob", {128, 128}},
        {"touch_button", {192, 192}},   {"crosshair", {64, 64}},
        {"scope_overlay", {1024, 1024}}};
    // The kinds the painter itself says it can paint; a picture's kind has to be in this list as
    // well as in the size table.
    const auto kinds = platform::paintableKinds();
    const Value& pictures = contentPictures();
    // With no entries the loop would run zero times and the test would pass without having painted
    // anything.
    ASSERT_FALSE(pictures.entries.empty());
    for (const auto& [id, description] : pictures.entries) {
        // Adds the picture's id to the failure messages from this round of the loop; most of the
        // checks below do not print it themselves.
        SCOPED_TRACE(id);
        const std::string kind = kindOf(description);
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end());
        // Declared ahead of the macro because ASSERT_NO_THROW runs its statement in a block of its
        // own; an image declared inside would be gone by the next line.
        Image image;
        ASSERT_NO_THROW(image = paintPicture(description, id, gameFonts()));
        // Guards the at() calls below, which would throw on a kind that the table lacks.
        ASSERT_TRUE(sizes.count(kind)) << kind;
        // A picture may give its own size (a button for a square place); else its kind's.
        const Value* own = description.find("size");
        // The description's size is a list of width and height, so `size: [300, 200]` asks for 300
        // by 200 in place of the default of the kind.
        EXPECT_EQ(image.width, own ? std::stoi(own->items.at(0).scalar) : sizes.at(kind).first);
        EXPECT_EQ(image.height, own ? std::stoi(own->items.at(1).scalar) : sizes.at(kind).second);
        // pictureSize takes the same arguments as the painter and must agree with what was
        // painted, for a picture's own size as well as for a default one.
        EXPECT_EQ(platform::pictureSize(description, id, gameFonts()),
                  glm::ivec2(image.width, image.height))
            << "the size is known without painting";
        // Four bytes per pixel: 256 by 128 makes 131072. The helpers below walk the bytes in steps
        // of four, so this has to hold before they run, hence ASSERT. Casting the first factor
        // makes the whole product a size_t.
        ASSERT_EQ(image.rgba.size(), std::size_t(image.width) * image.height * 4);
        // Five percent is low enough for thin overlays such as a crosshair, yet fails a blank
        // picture; the colour count then fails one that is a single flat colour.
        EXPECT_GT(shareVisible(image), 0.05);
        EXPECT_GT(colourCount(image), 1u);
        // These kinds have to cover their whole rectangle, so the share must be 1 and not merely
        // close to it: a single pixel with alpha 16 or less fails.
        if (kind == "backdrop" || kind == "portrait" || kind == "loading") {
            EXPECT_DOUBLE_EQ(shareVisible(image), 1.0) << "a full card has no holes";
        }
        // A flag may leave a few pixels unseen: at 192 by 128, which is 24576 pixels, at most 491
        // may have alpha 16 or less.
        if (kind == "flag") {
            EXPECT_GT(shareVisible(image), 0.98);
        }
    }
}

// Works in two passes: the loop paints each portrait of the catalogue and checks its skin and
// shirt, keeping the image; then the kept images are compared in pairs.
TEST(PainterContent, PortraitsArePeopleAndPairwiseDifferent) {
    std::vector<std::pair<std::string, Image>> portraits;
    for (const auto& [id, description] : contentPictures().entries) {
        if (kindOf(description) != "portrait")
            continue;
        SCOPED_TRACE(id);
        Image image = paintPicture(description, id, gameFonts());
        // The cheek below the right eye shows the skin, the chest the shirt.
        const auto colour = [&](const char* field) {
            // The field is read without a check for null, so each portrait in pictures.yaml must
            // have it, with at least three numbers.
            const Value& v = *description.find(field);
            return Rgb{std::stof(v.items[0].scalar), std::stof(v.items[1].scalar),
                       std::stof(v.items[2].scalar)};
        };
        // Points in pixels of the default 192 by 216 card; a portrait with a size of its own would
        // need others. The tolerance of 0.12 allows about 30 steps of 255 per channel.
        EXPECT_TRUE(looksLike(image.pixel(108, 104), colour("skin"), 0.12f));
        // The chest is allowed 0.15, about 38 steps of 255.
        EXPECT_TRUE(looksLike(image.pixel(126, 200), colour("shirt"), 0.15f));
        // The image is moved, not copied, so this has to stay the last use of it in the loop.
        portraits.emplace_back(id, std::move(image));
    }
    // The exact number of portraits in pictures.yaml; adding or removing one means changing it. It
    // also ensures that the comparison below has something to compare.
    ASSERT_EQ(portraits.size(), 25u);
    // Starting j after i takes each pair once and leaves out an image against itself: 25 portraits
    // make 25 * 24 / 2 = 300 pairs.
    for (std::size_t i = 0; i < portraits.size(); ++i)
        for (std::size_t j = i + 1; j < portraits.size(); ++j)
            EXPECT_GT(difference(portraits[i].second, portraits[j].second), 6.0)
                << portraits[i].first << " and " << portraits[j].first << " look alike";
}

// Each style changes the hair and each extra the face, against the same person otherwise.
TEST(PainterPortrait, EveryStyleAndExtraIsDrawn) {
    // Style and extra are the two things that vary. The id is fixed as well, so nothing that might
    // depend on it can account for a difference between two of these people.
    const auto person = [](const std::string& style, const std::string& extra) {
        return paint("{kind: portrait, skin: [0.72, 0.51, 0.37], hair: [0.35, 0.22, 0.12], "
                     "shirt: [0.2, 0.3, 0.55], style: " +
                         style + ", extra: " + extra + "}",
                     "portrait.same");
    };
    // The reference for both loops: the styles are compared with short hair, the extras with no
    // extra.
    const Image base = person("short", "none");
    // Measuring inside a region keeps small features from being thinned out. The face region is 92
    // by 60, or 5520 of the card's 41472 pixels, so a change inside it weighs about 7.5 times as
    // much as over the whole card.
    const Region head{40, 0, 152, 150}, face{50, 80, 142, 140};
    // "short" is not in the list because it is the base's own style and would differ by nothing.
    for (const char* style : {"bald", "long", "cap", "hat", "slick", "mohawk", "curly"})
        EXPECT_GT(difference(base, person(style, "none"), head), 3.0) << style;
    // Extras change far fewer pixels than a haircut, so they are measured on the smaller region
    // and against a threshold a tenth as high.
    for (const char* extra : {"moustache", "beard", "glasses", "scar", "sunglasses"})
        EXPECT_GT(difference(base, person("short", extra), face), 0.3) << extra;
    // Compares the bytes exactly: leaving the field out must give the same picture as "none", not
    // just a similar one.
    EXPECT_EQ(base.rgba, paint("{kind: portrait, skin: [0.72, 0.51, 0.37], hair: [0.35, 0.22, "
                               "0.12], shirt: [0.2, 0.3, 0.55], style: short}",
                               "portrait.same")
                             .rgba)
        << "extra defaults to none";
}

// --- Flags ---------------------------------------------------------------------------------

struct FlagSample {
    // Becomes the last part of the test's name, so within the suite it must be unique and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* description;
    // The place to look, as fractions of width and height from the top-left corner; at() turns
    // them into a pixel.
    float fx, fy;
    Rgb colour;
};

// Three equal bands from left to right. At the default width of 192 each is 64 wide; the samples
// at 0.32 and 0.35 fall on columns 61 and 67, on both sides of the first edge.
const char* const kFrance =
    "{kind: flag, tricolour_vertical: [[0.0, 0.14, 0.58], [1, 1, 1], [0.93, 0.16, 0.22]]}";
// The same layout turned: three equal bands from top to bottom.
const char* const kGermany =
    "{kind: flag, tricolour_horizontal: [[0, 0, 0], [0.87, 0, 0], [1.0, 0.81, 0]]}";
// The field's colour comes first, the cross's second.
const char* const kDenmark = "{kind: flag, nordic_cross: [[0.78, 0.06, 0.18], [1, 1, 1]]}";
// The fourth number of a band is its weight, its share of the sum. Here 1 + 2 + 1 = 4, so yellow
// runs from a quarter to three quarters of the height, rows 32 to 96 of 128.
const char* const kSpain = "{kind: flag, bands_horizontal: [[0.67, 0.08, 0.11, 1], "
                           "[0.95, 0.75, 0.0, 2], [0.67, 0.08, 0.11, 1]]}";
const char* const kPortugal =
    "{kind: flag, bands_vertical: [[0.0, 0.4, 0.0, 2], [1.0, 0.0, 0.0, 3]]}";
// Gives no colours: they come from the painter, so the tests keep their own copies in kJackBlue
// and kJackRed.
const char* const kUnionJack = "{kind: flag, pattern: union_jack}";

// Holds no state; it is there to carry one FlagSample into each run of the test below.
class PainterFlags : public ::testing::TestWithParam<FlagSample> {};

TEST_P(PainterFlags, ShowsTheRightColourAtAKnownPlace) {
    const FlagSample& s = GetParam();
    // The flag is painted anew for each sample, so the cases do not depend on each other and can
    // run alone.
    const Image image = paint(s.description);
    EXPECT_TRUE(looksLike(at(image, s.fx, s.fy), s.colour));
}

const Rgb kWhite{1, 1, 1};
// In bytes about (1, 33, 105), and kJackRed below about (200, 16, 46). Both must follow the
// painter's own colours for the pattern, within the tolerance of looksLike.
const Rgb kJackBlue{0.004f, 0.129f, 0.412f};
const Rgb kJackRed{0.784f, 0.063f, 0.18f};
// Denmark: the hoist fields are squares of 12/28 of the height, the cross 4/28 wide.
const float kDanishCross = (12.f + 2.f) / 28.f * 128.f / 192.f;

// Many samples stand in pairs on both sides of an edge. kDanishCross works out to 14/28 * 128/192
// = 1/3, column 64. The cross reaches 2/28 of the height, about 9 pixels, to each side, so 0.12 of
// the width, 23 pixels, is clear of it. UnionJackCrossWhiteEdge lies 4/30 of the height, 17
// pixels, left of the middle, on column 78.
INSTANTIATE_TEST_SUITE_P(
    Painter, PainterFlags,
    ::testing::Values(
        FlagSample{"FranceLeftBlue", kFrance, 1 / 6.f, 0.5f, {0.0f, 0.14f, 0.58f}},
        FlagSample{"FranceMiddleWhite", kFrance, 0.5f, 0.5f, kWhite},
        FlagSample{"FranceRightRed", kFrance, 5 / 6.f, 0.5f, {0.93f, 0.16f, 0.22f}},
        FlagSample{"FranceBandEdges", kFrance, 0.32f, 0.8f, {0.0f, 0.14f, 0.58f}},
        FlagSample{"FranceBandEdges2", kFrance, 0.35f, 0.8f, kWhite},
        FlagSample{"GermanyTopBlack", kGermany, 0.5f, 1 / 6.f, {0, 0, 0}},
        FlagSample{"GermanyMiddleRed", kGermany, 0.5f, 0.5f, {0.87f, 0, 0}},
        FlagSample{"GermanyBottomGold", kGermany, 0.5f, 5 / 6.f, {1.0f, 0.81f, 0}},
        FlagSample{"DenmarkCrossing", kDenmark, kDanishCross, 0.5f, kWhite},
        FlagSample{"DenmarkUpright", kDenmark, kDanishCross, 0.9f, kWhite},
        FlagSample{"DenmarkBar", kDenmark, 0.85f, 0.5f, kWhite},
        FlagSample{
            "DenmarkHoistField", kDenmark, kDanishCross - 0.12f, 0.25f, {0.78f, 0.06f, 0.18f}},
        FlagSample{"DenmarkFlyField", kDenmark, kDanishCross + 0.12f, 0.25f, {0.78f, 0.06f, 0.18f}},
        FlagSample{"DenmarkFlyFieldLow", kDenmark, 0.8f, 0.8f, {0.78f, 0.06f, 0.18f}},
        FlagSample{"SpainTopRed", kSpain, 0.5f, 0.2f, {0.67f, 0.08f, 0.11f}},
        FlagSample{"SpainMiddleYellowIsHalf", kSpain, 0.5f, 0.3f, {0.95f, 0.75f, 0.0f}},
        FlagSample{"SpainMiddleYellowIsHalf2", kSpain, 0.5f, 0.7f, {0.95f, 0.75f, 0.0f}},
        FlagSample{"SpainBottomRed", kSpain, 0.5f, 0.8f, {0.67f, 0.08f, 0.11f}},
        FlagSample{"PortugalGreenTwoFifths", kPortugal, 0.37f, 0.1f, {0.0f, 0.4f, 0.0f}},
        FlagSample{"PortugalRedThreeFifths", kPortugal, 0.43f, 0.1f, {1.0f, 0.0f, 0.0f}},
        FlagSample{"UnionJackCentreRed", kUnionJack, 0.5f, 0.5f, kJackRed},
        FlagSample{"UnionJackCornerBlue", kUnionJack, 0.35f, 0.1f, kJackBlue},
        FlagSample{"UnionJackLowerFlyBlue", kUnionJack, 0.65f, 0.9f, kJackBlue},
        FlagSample{"UnionJackCrossWhiteEdge", kUnionJack, 0.5f - 4.f / 30.f * 128.f / 192.f, 0.2f,
                   kWhite},
        FlagSample{"UnionJackCrossRed", kUnionJack, 0.5f, 0.1f, kJackRed}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The red saltire is counterchanged: on the diagonal of the upper hoist quarter the broad
// white lies above the red; in the upper fly quarter the red lies above.
TEST(PainterFlag, UnionJackSaltireIsCounterchanged) {
    const Image image = paint(kUnionJack);
    // One unit is a thirtieth of the height, 128 / 30 = 4.27 pixels; the offsets from the
    // diagonals below are given in it. The numbers assume the default flag size.
    const float w = 192, h = 128, u = h / 30;
    // Cuts the fractions off, so a sampled point can lie up to a pixel left of and above the
    // computed one.
    const auto sample = [&](float x, float y) {
        return image.pixel(static_cast<int>(x), static_cast<int>(y));
    };
    // For 192 by 128 the diagonal is 230.8 long, so nx = 0.555 and ny = 0.832. Moving along (nx,
    // -ny) goes right and up, because rows grow downwards.
    const float len = std::hypot(w, h);
    const float nx = h / len, ny = w / len; // unit normal of the diagonals, pointing up
    // Upper hoist: the diagonal from the top-left corner passes (48, 32).
    EXPECT_TRUE(looksLike(sample(48 + nx * 1.5f * u, 32 - ny * 1.5f * u), kWhite));
    // One unit below the diagonal: 48 - 2.4 and 32 + 3.5 give pixel (45, 35). The white sample
    // before it is 1.5 units above, at (51, 26). With red and white swapped, both checks would
    // fail.
    EXPECT_TRUE(looksLike(sample(48 - nx * 1.f * u, 32 + ny * 1.f * u), kJackRed));
    // 4.5 units above the diagonal, at pixel (58, 16), the broad white has ended and the blue
    // field begins.
    EXPECT_TRUE(looksLike(sample(48 + nx * 4.5f * u, 32 - ny * 4.5f * u), kJackBlue));
    // Upper fly: the diagonal from the top-right corner passes (144, 32).
    EXPECT_TRUE(looksLike(sample(144 - nx * 1.f * u, 32 - ny * 1.f * u), kJackRed));
    // This diagonal falls to the left, so the x part of the normal changes sign against the upper
    // hoist: minus nx goes up, plus nx goes down. Red was found one unit above, at (141, 28);
    // white is 1.5 units below, at (147, 37).
    EXPECT_TRUE(looksLike(sample(144 + nx * 1.5f * u, 32 + ny * 1.5f * u), kWhite));
}

// Paints the same flag with and without the emblem, so that what is found at its place is shown to
// come from the emblem and not from the bands.
TEST(PainterFlag, PortugueseEmblemSitsOnTheBandBoundary) {
    const std::string plain = kPortugal;
    // Cuts off the closing brace of the description, adds the field and closes it again; this
    // relies on kPortugal ending in a single brace.
    const std::string withEmblem = plain.substr(0, plain.size() - 1) + ", emblem: armillary}";
    const Image bare = paint(plain), emblem = paint(withEmblem);
    // The shield's white at the centre of the sphere, the yellow ring round it.
    EXPECT_TRUE(looksLike(bare.pixel(72, 60), {0.0f, 0.4f, 0.0f}));
    // The same pixel is green on the flag without the emblem: column 72 lies left of the band edge
    // at 76.8.
    EXPECT_TRUE(looksLike(emblem.pixel(72, 60), kWhite, 0.08f));
    // Column 77 is the band edge, 76.8, rounded, and row 64 is the middle of the height; the ring
    // is met 31 pixels to the right, at column 108, over the red band.
    const std::uint8_t* ring = emblem.pixel(77 + 31, 64);
    // Yellow is checked by ranges, high red and green and low blue, because the description does
    // not give the ring's colour. The red band behind it would fail on green.
    EXPECT_GT(ring[0], 200);
    EXPECT_GT(ring[1], 170);
    EXPECT_LT(ring[2], 80);
    // Far out towards the fly the band still has to show its own red, so the emblem does not reach
    // that far.
    EXPECT_TRUE(looksLike(at(emblem, 0.9f, 0.5f), {1.0f, 0.0f, 0.0f}));
}

TEST(PainterFlag, KeepsItsColoursAtAnotherSizeAndHasADarkBorder) {
    // Samples taken as fractions carry over to another size: the same 0.35 and 0.1 that find blue
    // at 192 by 128 find it at 300 by 200.
    const Image image = paint("{kind: flag, pattern: union_jack, size: [300, 200]}");
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 200);
    EXPECT_TRUE(looksLike(at(image, 0.5f, 0.5f), kJackRed));
    EXPECT_TRUE(looksLike(at(image, 0.35f, 0.1f), kJackBlue));
    // With three white bands the layout itself has no dark pixel, so anything dark at the edge can
    // come from the border alone.
    const Image white =
        paint("{kind: flag, tricolour_vertical: [[1, 1, 1], [1, 1, 1], [1, 1, 1]]}");
    // Row 0 must be darkened and row 4 white again, so the border is at most four rows deep there.
    const std::uint8_t* edge = white.pixel(96, 0);
    EXPECT_LT(edge[0], 200) << "no border along the top";
    EXPECT_TRUE(looksLike(white.pixel(96, 4), kWhite));
}

// --- Buttons -------------------------------------------------------------------------------

struct IconSample {
    // Both the icon's name in the description and the last part of the test's name.
    const char* icon;
    float x, y; // a point of the icon, in units of its size from the centre
};

// Like PainterFlags without state; it carries one IconSample into each run.
class PainterButton : public ::testing::TestWithParam<IconSample> {};

// kBase and kAccent repeat the colours written as text in the descriptions of button() and of the
// later tests; change them together.
const Rgb kBase{0.18f, 0.22f, 0.28f};
const Rgb kAccent{0.92f, 0.76f, 0.30f};

// `extra` goes in unchanged before the closing brace, so it has to begin with a comma, as in ",
// size: [400, 100]".
Image button(const std::string& icon, const std::string& extra = "") {
    return paint("{kind: button, icon: " + icon +
                 ", color: [0.18, 0.22, 0.28], accent: [0.92, 0.76, 0.30]" + extra + "}");
}

TEST_P(PainterButton, IsRoundedWithTheIconInTheAccentColour) {
    const IconSample& s = GetParam();
    const Image image = button(s.icon);
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 128);
    // The icon's size is 0.55 of the button's height, 70.4 pixels, and the samples are in units of
    // it. For "question", y = 0.39 gives 64 + 27.5, so pixel (128, 91); for "retry", x = 0.33
    // gives 128 + 23.2, so pixel (151, 64).
    const float size = 0.55f * 128;
    EXPECT_TRUE(looksLike(
        image.pixel(static_cast<int>(128 + s.x * size), static_cast<int>(64 + s.y * size)), kAccent,
        0.03f));
    // Besides the outermost pixels this tests (3, 3) and (252, 124), which would be opaque if the
    // corners were merely clipped by a pixel or two.
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {0, 127}, {255, 127}, {3, 3}, {252, 124}})
        EXPECT_EQ(image.pixel(x, y)[3], 0) << "corner " << x << ", " << y;
    // The icon reaches 35 pixels to each side of column 128, so column 30 shows the button's face.
    EXPECT_TRUE(looksLike(image.pixel(30, 64), kBase, 0.06f));
    // The corners are clear, but the middle of the top edge is opaque: the button fills its
    // picture instead of floating in a margin.
    EXPECT_EQ(image.pixel(128, 1)[3], 255);
}

// Most of these icons cover the centre pixel, and there the sample is (0, 0); "question" and
// "retry" are sampled at a point away from it.
INSTANTIATE_TEST_SUITE_P(Painter, PainterButton,
                         ::testing::Values(IconSample{"play", 0, 0}, IconSample{"grid", 0, 0},
                                           IconSample{"question", 0, 0.39f},
                                           IconSample{"arrow_left", 0, 0},
                                           IconSample{"arrow_right", 0, 0},
                                           IconSample{"house", 0, 0}, IconSample{"crosshair", 0, 0},
                                           IconSample{"retry", 0.33f, 0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.icon); });

TEST(PainterButtonIcons, EveryIconDrawsItsOwnPicture) {
    // The order matters: the arrows are taken below as images 3 and 4.
    const std::vector<std::string> icons{"play",        "grid",  "question",  "arrow_left",
                                         "arrow_right", "house", "crosshair", "retry"};
    std::vector<Image> images;
    for (const auto& icon : icons)
        images.push_back(button(icon));
    // Eight icons give 28 pairs. Colours and size are the same in all of them, so a difference can
    // come from the icon alone.
    for (std::size_t i = 0; i < images.size(); ++i)
        for (std::size_t j = i + 1; j < images.size(); ++j)
            EXPECT_GT(difference(images[i], images[j]), 1.0) << icons[i] << " and " << icons[j];
    // Left and right arrows mirror each other.
    const Image& left = images[3];
    // The sampled points (111, 52) and (145, 52) lie 17 pixels left and right of the middle
    // column.
    const Image& right = images[4];
    EXPECT_TRUE(looksLike(left.pixel(128 - 17, 64 - 12), kAccent, 0.05f));
    EXPECT_TRUE(looksLike(right.pixel(128 + 17, 64 - 12), kAccent, 0.05f));
    // Without this check a symmetric shape, covering both points, would pass for either arrow.
    EXPECT_FALSE(looksLike(left.pixel(128 + 17, 64 - 12), kAccent, 0.05f));
}

// At 400 by 100 the icon has to sit at the new middle, (200, 50), and the corners have to stay
// clear.
TEST(PainterButtonIcons, AStretchedButtonStaysRoundedAndCentred) {
    const Image image = button("crosshair", ", size: [400, 100]");
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 100);
    EXPECT_TRUE(looksLike(image.pixel(200, 50), kAccent, 0.03f));
    EXPECT_EQ(image.pixel(0, 0)[3], 0);
    EXPECT_EQ(image.pixel(399, 99)[3], 0);
}

// Pictures are drawn as textures with filtering and mipmaps: the colour under a transparent
// corner is the edge's own colour, not black, so edges do not get dark fringes.
TEST(PainterButtonIcons, TransparentCornersKeepTheEdgeColour) {
    const Image image = button("play");
    // Read byte by byte: looksLike rejects a pixel of low alpha, and difference() weighs the
    // colour by alpha, so neither could see the colour under a transparent corner.
    const std::uint8_t* corner = image.pixel(0, 0);
    // The left edge at mid-height, where the button reaches the side of the picture.
    const std::uint8_t* edge = image.pixel(1, 64);
    ASSERT_EQ(corner[3], 0);
    // A tenth of the range, about 25 steps of 255, is allowed per channel between the corner and
    // the edge.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(corner[c], edge[c], 0.1 * 255) << "channel " << c;
}

// --- Other kinds ---------------------------------------------------------------------------

TEST(PainterKinds, OverlaysAreTransparentWhereTheyShowNothing) {
    // The ring is sampled around the centre (64, 64): 54 pixels up for the circle and 50 to the
    // right for a tick, while the centre and the corner must be fully clear.
    const Image ring = paint("{kind: scope_ring, color: [0.92, 0.76, 0.30]}");
    EXPECT_EQ(ring.pixel(64, 64)[3], 0);
    EXPECT_EQ(ring.pixel(2, 2)[3], 0);
    EXPECT_TRUE(looksLike(ring.pixel(64, 64 - 54), kAccent, 0.06f)) << "the ring";
    EXPECT_TRUE(looksLike(ring.pixel(64 + 50, 64), kAccent, 0.06f)) << "a tick";

    const Image spinner = paint("{kind: spinner, color: [0.92, 0.76, 0.30]}");
    EXPECT_EQ(spinner.pixel(64, 64)[3], 0);
    // Alpha at the middles of the twelve dots, in the order in which they fade.
    std::vector<int> alphas;
    for (int i = 0; i < 12; ++i) {
        // Twelve dots 30 degrees apart on a circle of radius 46. Rows grow downwards, so -90
        // degrees is straight up; the angle then falls, which goes counterclockwise on the screen:
        // i = 0 is at the top, i = 3 on the left.
        const float a = (-90.f - 30.f * static_cast<float>(i)) * 3.14159265f / 180.f;
        alphas.push_back(spinner.pixel(64 + static_cast<int>(46 * std::cos(a)),
                                       64 + static_cast<int>(46 * std::sin(a)))[3]);
    }
    EXPECT_GT(alphas.front(), 240);
    // Read from the back, the values must not fall, so from the front they must not rise. Equal
    // neighbours would pass; the bounds on the first and last dot rule out twelve equal ones.
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend())) << "alpha falls dot by dot";
    EXPECT_LT(alphas.back(), 60);

    // A frame is all rim: opaque at row 3, clear again by row 20 and in the middle.
    const Image frame = paint("{kind: frame, color: [0.98, 0.82, 0.30]}");
    EXPECT_EQ(frame.pixel(96, 64)[3], 0);
    EXPECT_EQ(frame.pixel(96, 20)[3], 0);
    EXPECT_EQ(frame.pixel(96, 3)[3], 255);
    EXPECT_EQ(frame.pixel(0, 0)[3], 0) << "rounded corner";
}

TEST(PainterKinds, PanelHasItsColourAtItsAlpha) {
    // 0.45 * 255 = 114.75, so with 2 steps to spare the alpha may be 113 to 116.
    const Image panel = paint("{kind: panel, color: [0.0, 0.0, 0.0], alpha: 0.45}");
    const std::uint8_t* centre = panel.pixel(128, 64);
    EXPECT_NEAR(centre[3], 0.45 * 255, 2);
    EXPECT_LT(centre[0] + centre[1] + centre[2], 6);
    EXPECT_EQ(panel.pixel(0, 0)[3], 0);
    // Without an alpha field the panel has to be opaque; looksLike checks that too, as it demands
    // an alpha of at least 250.
    const Image opaque = paint("{kind: panel, color: [0.2, 0.4, 0.6]}");
    EXPECT_TRUE(looksLike(opaque.pixel(128, 64), {0.2f, 0.4f, 0.6f}, 0.01f));
}

TEST(PainterKinds, BackdropRunsFromTopToBottomColourWithASkylineSeededByItsId) {
    // Left without its closing brace, so that the variants below can add the skyline or just close
    // it.
    const std::string sky = "{kind: backdrop, top: [0.1, 0.14, 0.2], bottom: [0.3, 0.38, 0.44]";
    // The sky alone, as the measure for the city further down.
    const Image plain = paint(sky + "}", "bg.a");
    EXPECT_TRUE(looksLike(plain.pixel(512, 0), {0.1f, 0.14f, 0.2f}, 0.06f));
    EXPECT_TRUE(looksLike(plain.pixel(512, 575), {0.3f, 0.38f, 0.44f}, 0.1f));

    // Two paintings with the same id and one with another; the descriptions are the same, so the
    // id alone can explain a difference between a and b.
    const Image a = paint(sky + ", skyline: true}", "bg.a");
    const Image again = paint(sky + ", skyline: true}", "bg.a");
    const Image b = paint(sky + ", skyline: true}", "bg.b");
    EXPECT_EQ(a.rgba, again.rgba) << "painting is deterministic";
    EXPECT_GT(difference(a, b), 2.0) << "each backdrop has its own skyline";
    // The silhouette darkens the bottom third and leaves the upper half to the sky.
    double plainBottom = 0, cityBottom = 0, plainTop = 0, cityTop = 0;
    // Sums the blue byte over a whole row, so gaps between buildings average out. Blue is the
    // strongest channel of both sky colours and shows the darkening best. Row 560 is close to the
    // bottom of 576, row 200 is above the middle.
    for (int x = 0; x < 1024; ++x) {
        plainBottom += plain.pixel(x, 560)[2];
        cityBottom += a.pixel(x, 560)[2];
        plainTop += plain.pixel(x, 200)[2];
        cityTop += a.pixel(x, 200)[2];
    }
    // Near the bottom the city has to take away over 40 percent of the blue; at row 200 it may
    // change it by 5 percent at most.
    EXPECT_LT(cityBottom, plainBottom * 0.6);
    EXPECT_NEAR(cityTop, plainTop, plainTop * 0.05);
}

TEST(PainterKinds, LogoHasTheReticleLeftAndTheWordRight) {
    const Image logo = paint("{kind: logo, color: [0.92, 0.76, 0.30]}");
    // Share of the pixels with alpha above 128 in the columns from x0 up to but not including x1,
    // over the full height. For columns 0 to 169 and the 168 rows that is 28560 pixels, so 0.1
    // asks for more than 2856.
    const auto share = [&](int x0, int x1) {
        std::size_t visible = 0;
        for (int y = 0; y < logo.height; ++y)
            for (int x = x0; x < x1; ++x)
                visible += logo.pixel(x, y)[3] > 128;
        return static_cast<double>(visible) / ((x1 - x0) * logo.height);
    };
    EXPECT_GT(share(0, 170), 0.1);
    EXPECT_GT(share(200, 500), 0.15);
    // Everything but the text is as in the first logo, which leaves its word to the default.
    const Image other = paint("{kind: logo, color: [0.92, 0.76, 0.30], text: AGENT}");
    EXPECT_GT(difference(logo, other), 5.0) << "the word is drawn from the text";
}

// The logo names its font by the catalogue's id, never by a file of its own.
TEST(PainterKinds, LogoLettersInAFontOfTheCatalogue) {
    // Without its closing brace, so that each variant below can add its font field.
    const std::string logo = "{kind: logo, color: [0.92, 0.76, 0.30]";
    const Image bold = paint(logo + "}");
    const Image regular = paint(logo + ", font: DejaVuSans}");
    EXPECT_GT(difference(bold, regular), 0.5) << "the font changes the letters";
    // Naming the bold font must give the same bytes as naming none, which pins the default to this
    // id.
    EXPECT_EQ(paint(logo + ", font: DejaVuSans-Bold}").rgba, bold.rgba) << "the default font";
    // A catalogue whose bold font is the regular file letters the default logo in it.
    const FontFiles regularAsBold = [](std::string_view id) -> std::optional<std::string> {
        // Answers for the bold id alone, with the path of the regular file, and finds nothing for
        // other ids. The picture can equal `regular` only if the painter asks for the bold id and
        // then draws with the file it is given.
        return id == "DejaVuSans-Bold" ? gameFonts()("DejaVuSans") : std::nullopt;
    };
    EXPECT_EQ(
        paintPicture(descriptionIn("test: " + logo + "}", "test"), "test", regularAsBold).rgba,
        regular.rgba);
    // A FontFiles made with no lookup behind it must lead to the same kind of error as bad
    // content, one that callers can catch as ContentError.
    EXPECT_THROW(paintPicture(descriptionIn("test: " + logo + "}", "test"), "test", FontFiles{}),
                 ContentError)
        << "no catalogue, no font";
}

TEST(PainterKinds, HelpIconsDrawTheirIconInTheColour) {
    std::vector<Image> icons;
    for (const char* icon : {"comeout", "shoot", "next", "previous"}) {
        SCOPED_TRACE(icon);
        // The four share size and colour, so the comparison at the end measures the icon alone.
        icons.push_back(
            paint(std::string("{kind: help_icon, icon: ") + icon + ", color: [0.92, 0.76, 0.30]}"));
        EXPECT_EQ(icons.back().width, 96);
        EXPECT_EQ(icons.back().pixel(0, 0)[3], 0);
        EXPECT_GT(icons.back().pixel(48, 48)[3], 200);
    }
    // Index 1 is "shoot", from the order of the list above.
    EXPECT_TRUE(looksLike(icons[1].pixel(48, 48), kAccent, 0.03f)) << "the crosshair's centre";
    for (std::size_t i = 0; i < icons.size(); ++i)
        for (std::size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_GT(difference(icons[i], icons[j]), 1.0);
}

// --- Lock and result pictures ------------------------------------------------------------------

TEST(PainterResult, LockHasItsBodyBelowTheMiddleAndNothingAtTheCorners) {
    // The samples are fractions of the 96 pixels: 0.85 is row 81, 0.62 row 59, 0.3 row 28 and 0.16
    // row 15.
    const Image lock = paint("{kind: lock, color: [0.92, 0.76, 0.30]}");
    ASSERT_EQ(lock.width, 96);
    ASSERT_EQ(lock.height, 96);
    EXPECT_TRUE(looksLike(at(lock, 0.5f, 0.85f), kAccent, 0.08f)) << "the body under the keyhole";
    EXPECT_TRUE(looksLike(at(lock, 0.3f, 0.7f), kAccent, 0.08f)) << "the body beside the keyhole";
    // With a tolerance of 0.2 a slightly shaded accent would still match and fail the check, so
    // the keyhole has to stand out clearly from the body.
    EXPECT_FALSE(looksLike(at(lock, 0.5f, 0.62f), kAccent, 0.2f)) << "the keyhole is dark";
    EXPECT_GT(at(lock, 0.5f, 0.16f)[3], 200) << "the shackle's arch";
    EXPECT_LT(at(lock, 0.5f, 0.3f)[3], 100) << "the opening under the arch";
    for (const auto& [x, y] : {std::pair{0, 0}, {95, 0}, {0, 95}, {95, 95}, {4, 4}})
        EXPECT_EQ(lock.pixel(x, y)[3], 0) << "corner " << x << ", " << y;
}

// For pixels whose exact colour is not fixed, where a test compares one channel with another.
// Alpha is dropped, so it says nothing of whether the pixel is visible.
Rgb channels(const std::uint8_t* p) {
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
}

TEST(PainterResult, BadgesShowAWhiteMarkOnTheirColour) {
    const Image success = paint("{kind: result_badge, icon: check, color: [0.16, 0.62, 0.32], "
                                "accent: [0.92, 0.76, 0.30]}");
    const Image failure = paint("{kind: result_badge, icon: cross, color: [0.78, 0.16, 0.16], "
                                "accent: [0.92, 0.76, 0.30]}");
    // Goes over pointers so that the images are not copied.
    for (const Image* badge : {&success, &failure}) {
        ASSERT_EQ(badge->width, 192);
        ASSERT_EQ(badge->height, 192);
        EXPECT_EQ(badge->pixel(0, 0)[3], 0) << "round";
        EXPECT_EQ(badge->pixel(191, 0)[3], 0) << "round";
    }
    // The check's corner lies a little below the centre, the cross meets at the centre.
    EXPECT_TRUE(looksLike(success.pixel(96 - 10, 94 + 25), {1, 1, 1}, 0.05f));
    // The mark is centred on row 94, two above the middle of the 192 rows.
    EXPECT_TRUE(looksLike(failure.pixel(96, 94), {1, 1, 1}, 0.05f));
    // Looks 40 pixels above the mark's centre; the wide tolerance of 0.3 means that even a greyish
    // white would count as a mark there.
    EXPECT_FALSE(looksLike(success.pixel(96, 94 - 40), {1, 1, 1}, 0.3f)) << "no cross on a check";
    // Inside the gold ring the badge shows its own colour.
    for (const auto& [x, y] : {std::pair{96, 24}, {24, 94}, {168, 94}, {96, 160}}) {
        // Compares channels by their distance, not with a fixed colour, which leaves room for
        // shading. The success colour has green 0.46 above red and 0.30 above blue, and 0.25 and
        // 0.15 are asked for; the failure colour has red 0.62 above the others, and 0.35 is asked
        // for.
        const Rgb green = channels(success.pixel(x, y)), red = channels(failure.pixel(x, y));
        EXPECT_GT(green.g, green.r + 0.25f) << x << ", " << y;
        EXPECT_GT(green.g, green.b + 0.15f) << x << ", " << y;
        EXPECT_GT(red.r, red.g + 0.35f) << x << ", " << y;
        EXPECT_GT(red.r, red.b + 0.35f) << x << ", " << y;
    }
    // Row 13 of the middle column. The ring's gold has red 0.92 and blue 0.30; the badge's own
    // green, with red 0.16, would fail the first check.
    const Rgb ring = channels(success.pixel(96, 10 + 3));
    EXPECT_GT(ring.r, 0.7f) << "the gold ring";
    EXPECT_LT(ring.b, 0.45f) << "the gold ring";
}

TEST(PainterResult, ResultPanelIsADarkCardWithAnAccentLine) {
    const Image panel = paint("{kind: result_panel, color: [0.18, 0.22, 0.28], "
                              "accent: [0.92, 0.76, 0.30]}");
    ASSERT_EQ(panel.width, 512);
    ASSERT_EQ(panel.height, 256);
    const std::uint8_t* centre = panel.pixel(256, 140);
    // 0.85 * 255 = 216.75, so the alpha may be 215 to 218.
    EXPECT_NEAR(centre[3], 0.85 * 255, 2) << "alpha 0.85 by default";
    // The three channels together must stay under 0.9, an average of 0.3; the card's own colour
    // adds up to 0.68.
    EXPECT_LT(channels(centre).r + channels(centre).g + channels(centre).b, 0.9f)
        << "dark enough for white text";
    // The accent's red is about 235 and the card's about 46, so 180 tells the line from the card.
    EXPECT_GT(panel.pixel(256, 8)[0], 180) << "the accent line along the top";
    EXPECT_EQ(panel.pixel(0, 0)[3], 0) << "rounded corner";
    // The same card with the alpha given, to show that 0.85 is a default and not fixed.
    const Image opaque = paint("{kind: result_panel, color: [0.18, 0.22, 0.28], "
                               "accent: [0.92, 0.76, 0.30], alpha: 1}");
    EXPECT_EQ(opaque.pixel(256, 140)[3], 255);
}

TEST(PainterResult, BannerIsABandInItsColourWithNotchedEnds) {
    const Image banner = paint("{kind: result_banner, color: [0.16, 0.62, 0.32]}");
    ASSERT_EQ(banner.width, 512);
    ASSERT_EQ(banner.height, 96);
    EXPECT_TRUE(looksLike(banner.pixel(256, 40), {0.16f, 0.62f, 0.32f}, 0.05f));
    // At the middle the band has ended by row 92 of 96, while the ends are sampled at row 75.
    EXPECT_EQ(banner.pixel(256, 92)[3], 0) << "nothing below the band's middle";
    EXPECT_GT(banner.pixel(30, 75)[3], 240) << "a folded end";
    EXPECT_LT(banner.pixel(6, 55)[3], 30) << "its notch";
    // Close to the mirror images of the points on the left: column 30 mirrors to 481, and column 6
    // to 505.
    EXPECT_GT(banner.pixel(482, 75)[3], 240) << "the other end";
    EXPECT_LT(banner.pixel(505, 55)[3], 30) << "its notch";
}

struct RoundIconSample {
    // The icon's name in the description and the last part of the test's name.
    const char* icon;
    float x, y; // a point of the icon, in units of its size (64 pixels) from the centre
};

class PainterIconButton : public ::testing::TestWithParam<RoundIconSample> {};

TEST_P(PainterIconButton, IsRoundWithTheIconInTheAccentColour) {
    // Colours are given as the same text as in button(), so kBase and kAccent hold here too.
    const RoundIconSample& s = GetParam();
    const Image image = paint(std::string("{kind: icon_button, icon: ") + s.icon +
                              ", color: [0.18, 0.22, 0.28], accent: [0.92, 0.76, 0.30]}");
    ASSERT_EQ(image.width, 128);
    ASSERT_EQ(image.height, 128);
    // The icon is 64 pixels, half the button: "retry" at 0.33 gives pixel (85, 64), "pause" at
    // 0.16 gives (74, 64).
    EXPECT_TRUE(
        looksLike(image.pixel(static_cast<int>(64 + s.x * 64), static_cast<int>(64 + s.y * 64)),
                  kAccent, 0.03f));
    // (17, 17) lies inside a button with rounded corners but outside a round one.
    for (const auto& [x, y] :
         {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {17, 17}, {110, 110}})
        EXPECT_EQ(image.pixel(x, y)[3], 0) << "corner " << x << ", " << y;
    // These points are 63 pixels from the centre and opaque, while (17, 17) is 47 * 1.414 = 66.5
    // away and clear, so the button is a circle of radius 64 that touches the sides of its
    // picture.
    EXPECT_EQ(image.pixel(64, 1)[3], 255);
    EXPECT_EQ(image.pixel(1, 64)[3], 255);
    // 44 pixels left of the centre, outside the icon, which reaches 32.
    EXPECT_TRUE(looksLike(image.pixel(20, 64), kBase, 0.1f)) << "the button's own colour";
}

// "pause" is sampled beside the centre because its centre is the gap between two bars, which the
// next test checks.
INSTANTIATE_TEST_SUITE_P(Painter, PainterIconButton,
                         ::testing::Values(RoundIconSample{"next", 0, 0},
                                           RoundIconSample{"retry", 0.33f, 0},
                                           RoundIconSample{"pause", 0.16f, 0},
                                           RoundIconSample{"resume", 0, 0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.icon); });

TEST(PainterIconButton, IconsDifferAndTheGlowSwapsTheColours) {
    // The painter gets no word of a glow: a glowing button is the same description with the two
    // colours exchanged.
    const auto round = [](const std::string& icon, bool glow = false) {
        const std::string base = "[0.18, 0.22, 0.28]", gold = "[0.92, 0.76, 0.30]";
        return paint("{kind: icon_button, icon: " + icon + ", color: " + (glow ? gold : base) +
                     ", accent: " + (glow ? base : gold) + "}");
    };
    const std::vector<std::string> icons{"next", "retry", "pause", "resume"};
    std::vector<Image> images;
    for (const auto& icon : icons)
        images.push_back(round(icon));
    for (std::size_t i = 0; i < images.size(); ++i)
        for (std::size_t j = i + 1; j < images.size(); ++j)
            EXPECT_GT(difference(images[i], images[j]), 1.0) << icons[i] << " and " << icons[j];
    // Index 2 is "pause", from the order of the list above.
    EXPECT_FALSE(looksLike(images[2].pixel(64, 64), kAccent, 0.2f)) << "a gap between the bars";
    const Image glow = round("pause", true);
    // The same bar as in the sample table, 10 pixels right of the centre, now in the base colour
    // on an accent button.
    EXPECT_TRUE(looksLike(glow.pixel(64 + 10, 64), kBase, 0.03f)) << "a bar";
    EXPECT_TRUE(looksLike(glow.pixel(20, 64), kAccent, 0.1f)) << "the button";
}

// --- The rifle's screen ----------------------------------------------------------------------

// The rifle draws the scope view as a square 1.8 screen heights high, centred: the screen shows
// the middle 1 / 1.8 of its height, and the whole of its width on anything up to 16:9.
TEST(PainterScope, TheClearCircleFitsTheScreenAndTheRestIsBlack) {
    const Image scope = paint("{kind: scope_overlay, color: [0.0, 0.0, 0.0]}");
    ASSERT_EQ(scope.width, 1024);
    ASSERT_EQ(scope.height, 1024);
    // Half of the part of the picture's height that the screen shows: 1024 / 1.8 / 2 = 284.4
    // pixels.
    const float visibleHalf = 1024.f / 1.8f / 2.f;
    // Off the reticle, near the middle of the lens: clear.
    EXPECT_EQ(scope.pixel(512 + 60, 512 - 60)[3], 0);
    // This point and the one before it lie well off both axes, so neither the cross nor the posts
    // may touch them.
    EXPECT_EQ(scope.pixel(512 - 100, 512 + 130)[3], 0);
    // The fine cross runs through the centre, the heavy posts towards the rim.
    EXPECT_TRUE(looksLike(scope.pixel(512, 512), {0, 0, 0}));
    // Four pixels below the axis is the test of thickness: 200 pixels out it is still inside the
    // post, while at 100 pixels it is already beside the fine line.
    EXPECT_TRUE(looksLike(scope.pixel(512 + 200, 512 + 4), {0, 0, 0}));
    EXPECT_EQ(scope.pixel(512 + 100, 512 + 4)[3], 0) << "the fine line is fine";
    // Straight up and down, the rim lies inside the visible band; outside the circle, black.
    for (const int dy : {-1, 1}) {
        // 284.4 - 2 is cut to 282, which gives rows 230 and 794, two pixels inside the visible
        // band.
        const int rim = 512 + dy * static_cast<int>(visibleHalf - 2.f);
        // Sampled 40 pixels beside the middle column, so that the black found here belongs to the
        // mask and not to the reticle's vertical line.
        EXPECT_EQ(scope.pixel(512 + 40, rim)[3], 255) << "black above and below the lens";
        // 30 pixels inside the visible band, at rows 258 and 766, the mask must not be solid yet;
        // with the check above, the rim is held to the 28 pixels between.
        EXPECT_LT(scope.pixel(512 + 40, 512 + dy * static_cast<int>(visibleHalf - 30.f))[3], 200)
            << "the lens reaches close to the screen's edge";
    }
    // The four corners, and (80, 512), which is 432 pixels left of the centre and well outside the
    // lens.
    for (const auto& [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 1023}, {1023, 1023}, {80, 512}})
        EXPECT_TRUE(looksLike(scope.pixel(x, y), {0, 0, 0})) << x << ", " << y;
    // With a black reticle the two parts cannot be told apart, so a red one shows which of them
    // takes the colour.
    const Image red = paint("{kind: scope_overlay, color: [0.8, 0.0, 0.0]}");
    EXPECT_TRUE(looksLike(red.pixel(512, 512), {0.8f, 0, 0})) << "the reticle takes the colour";
    EXPECT_TRUE(looksLike(red.pixel(0, 0), {0, 0, 0})) << "the mask stays black";
}

TEST(PainterTouch, PadAndKnobShowTheSceneThroughTheirOpaqueRims) {
    // The alpha of 0.35 is about 89 of 255, and the bounds on the body leave room around it. The
    // rim and the chevron still have to be opaque, as looksLike demands an alpha of at least 250.
    const Image pad = paint("{kind: touch_pad, color: [0.1, 0.12, 0.15], accent: [0.92, 0.76, "
                            "0.30], alpha: 0.35}");
    ASSERT_EQ(pad.width, 256);
    EXPECT_GT(pad.pixel(128, 160)[3], 40);
    EXPECT_LT(pad.pixel(128, 160)[3], 140) << "the scene shows through";
    EXPECT_TRUE(looksLike(pad.pixel(128, 12), kAccent, 0.08f)) << "the rim";
    EXPECT_TRUE(looksLike(pad.pixel(128 + 100, 128), kAccent, 0.08f)) << "a chevron's tip";
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}})
        EXPECT_EQ(pad.pixel(x, y)[3], 0) << "round: corner " << x << ", " << y;
    // No alpha is given here, yet the body must come out see-through by default, between 120 and
    // 200.
    const Image knob =
        paint("{kind: touch_knob, color: [0.18, 0.22, 0.28], accent: [0.92, 0.76, 0.30]}");
    ASSERT_EQ(knob.width, 128);
    EXPECT_GT(knob.pixel(64, 40)[3], 120);
    EXPECT_LT(knob.pixel(64, 40)[3], 200) << "the body is see-through";
    // 53 pixels above the centre, near the edge of the 128 pixel picture, where the rim is opaque
    // in the accent colour.
    EXPECT_TRUE(looksLike(knob.pixel(64, 64 - 53), kAccent, 0.08f)) << "the rim";
    EXPECT_TRUE(looksLike(knob.pixel(64, 64), kAccent, 0.1f)) << "the centre dot";
    EXPECT_EQ(knob.pixel(2, 2)[3], 0);
}

TEST(PainterTouch, ButtonsAreRoundWithTheirIcon) {
    // Colours are fixed, so the two buttons differ by their icon alone.
    const auto touchButton = [](const std::string& icon) {
        return paint("{kind: touch_button, icon: " + icon +
                     ", color: [0.18, 0.22, 0.28], accent: [0.92, 0.76, 0.30]}");
    };
    const Image fire = touchButton("crosshair"), zoom = touchButton("magnifier");
    for (const Image* b : {&fire, &zoom}) {
        ASSERT_EQ(b->width, 192);
        ASSERT_EQ(b->height, 192);
        EXPECT_EQ(b->pixel(0, 0)[3], 0);
        EXPECT_EQ(b->pixel(191, 191)[3], 0);
        // 76 pixels left of the centre, near the side of the button and away from the icon.
        EXPECT_TRUE(looksLike(b->pixel(20, 96), kBase, 0.12f)) << "the button's own colour";
    }
    EXPECT_TRUE(looksLike(fire.pixel(96, 96), kAccent, 0.04f)) << "the crosshair's dot";
    EXPECT_FALSE(looksLike(zoom.pixel(96 + 4, 96 + 4), kAccent, 0.2f)) << "inside the lens";
    // The magnifier's handle runs to the lower right.
    EXPECT_TRUE(looksLike(zoom.pixel(96 + 33, 96 + 33), kAccent, 0.05f));
    EXPECT_GT(difference(fire, zoom), 3.0);
}

TEST(PainterTouch, HipCrosshairIsOpenInTheMiddleWithADot) {
    // Painted in white so that its dark edge can be told from the arms by brightness.
    const Image cross = paint("{kind: crosshair, color: [1, 1, 1]}");
    ASSERT_EQ(cross.width, 64);
    ASSERT_EQ(cross.height, 64);
    EXPECT_TRUE(looksLike(cross.pixel(32, 32), {1, 1, 1}, 0.1f)) << "the dot";
    EXPECT_TRUE(looksLike(cross.pixel(32 + 16, 32), {1, 1, 1}, 0.05f)) << "an arm";
    EXPECT_TRUE(looksLike(cross.pixel(32, 32 - 16), {1, 1, 1}, 0.05f)) << "an arm";
    // Five pixels from the centre, between the dot and an arm that is solid at 16. The gap may
    // hold some of the dark edge, so alpha need not be 0 here.
    EXPECT_LT(cross.pixel(32 + 5, 32)[3], 200) << "the gap round the dot";
    EXPECT_LT(cross.pixel(32, 32 + 5)[0], 128) << "the gap shows the dark edge at most";
    // Two pixels beside the arm there is something visible, and the next check says that it is
    // dark: the outline, not a wider arm.
    EXPECT_GT(cross.pixel(32 + 16, 32 + 2)[3], 60) << "a dark edge beside the arm";
    EXPECT_LT(cross.pixel(32 + 16, 32 + 2)[0], 128);
    EXPECT_EQ(cross.pixel(10, 10)[3], 0);
}

// --- Faults --------------------------------------------------------------------------------

struct BadDescription {
    // Becomes the last part of the test's name: unique, with letters, digits and underscores.
    const char* name;
    const char* description;
    const char* field;   // after "bad."
    const char* message; // part of the message
};

class PainterErrors : public ::testing::TestWithParam<BadDescription> {};

TEST_P(PainterErrors, NameTheIdAndTheField) {
    const BadDescription& s = GetParam();
    // The description on line 3, as in a catalogue with comments above.
    const Value description =
        descriptionIn(std::string("# pictures\nok: {kind: panel, color: [0, 0, 0]}\nbad: ") +
                          s.description + "\n",
                      "bad");
    // Written with try and catch instead of EXPECT_THROW because the error's file, line, field and
    // message are checked too. An exception of another type is not caught here and fails the test.
    try {
        paintPicture(description, "bad", gameFonts());
        // FAIL records the failure and returns from the test, so the catch below does not run for
        // it.
        FAIL() << "no error for " << s.description;
    } catch (const ContentError& e) {
        // The name that descriptionIn gives to parseYaml; the painter takes no file name, so the
        // error gets it from the parsed description.
        EXPECT_EQ(e.file(), "pictures.yaml");
        // Holds for a missing field as well: it has no line of its own, and the error then points
        // to the description.
        EXPECT_EQ(e.line(), 3);
        EXPECT_EQ(e.field(), std::string("bad.") + s.field);
        // A part of the message is enough, so the wording around it may change.
        EXPECT_THAT(e.what(), HasSubstr(s.message));
    }
}

// Some rules the cases fix: an icon is checked against the list of its own kind, so "play" is fine
// for a button and unknown for icon_button, help_icon and touch_button; a flag with no layout is
// reported at "pattern", one with two at the second. Some messages spell out the whole list of
// allowed icons, so adding an icon to such a kind means changing the text here.
INSTANTIATE_TEST_SUITE_P(
    Painter, PainterErrors,
    ::testing::Values(
        BadDescription{"UnknownKind", "{kind: sculpture}", "kind", "unknown kind \"sculpture\""},
        BadDescription{"NoKind", "{color: [1, 1, 1]}", "kind", "missing"},
        BadDescription{"NotAMap", "just words", "kind", "map"},
        BadDescription{"UnknownIcon",
                       "{kind: button, icon: banana, color: [0, 0, 0], accent: [1, 1, 1]}", "icon",
                       "unknown icon \"banana\""},
        BadDescription{"TwoNumberColour",
                       "{kind: button, icon: play, color: [0.1, 0.2], accent: [1, 1, 1]}", "color",
                       "three numbers"},
        BadDescription{"WordInColour",
                       "{kind: button, icon: play, color: [0.1, 0.2, red], accent: [1, 1, 1]}",
                       "color", "three numbers"},
        BadDescription{"ColourOutOfRange", "{kind: panel, color: [0.1, 0.2, 2]}", "color",
                       "from 0 to 1"},
        BadDescription{"ColourAsText", "{kind: panel, color: \"0.1 0.2 0.3\"}", "color",
                       "three numbers"},
        BadDescription{"MissingAccent", "{kind: button, icon: play, color: [0, 0, 0]}", "accent",
                       "missing"},
        BadDescription{"MisspeltField", "{kind: panel, colour: [0, 0, 0]}", "colour",
                       "unknown field"},
        BadDescription{"AlphaOutOfRange", "{kind: panel, color: [0, 0, 0], alpha: 1.5}", "alpha",
                       "from 0 to 1"},
        BadDescription{"SkylineNotAFlag",
                       "{kind: backdrop, top: [0, 0, 0], bottom: [1, 1, 1], skyline: maybe}",
                       "skyline", "true or false"},
        BadDescription{"FlagWithoutLayout", "{kind: flag}", "pattern", "missing"},
        BadDescription{"FlagWithTwoLayouts",
                       "{kind: flag, pattern: union_jack, nordic_cross: [[1, 0, 0], [1, 1, 1]]}",
                       "nordic_cross", "not two"},
        BadDescription{"UnknownPattern", "{kind: flag, pattern: jolly_roger}", "pattern",
                       "jolly_roger"},
        BadDescription{"TwoColourTricolour",
                       "{kind: flag, tricolour_vertical: [[0, 0, 1], [1, 1, 1]]}",
                       "tricolour_vertical", "three colours"},
        BadDescription{"BandWithoutWeight",
                       "{kind: flag, bands_horizontal: [[1, 0, 0], [1, 1, 0, 2]]}",
                       "bands_horizontal", "[r, g, b, weight]"},
        BadDescription{"UnknownEmblem",
                       "{kind: flag, bands_vertical: [[0, 1, 0, 1]], emblem: eagle}", "emblem",
                       "eagle"},
        BadDescription{"UnknownStyle",
                       "{kind: portrait, skin: [1, 0.8, 0.7], hair: [0, 0, 0], shirt: [1, 1, 1], "
                       "style: afro}",
                       "style", "unknown style \"afro\""},
        BadDescription{"UnknownExtra",
                       "{kind: portrait, skin: [1, 0.8, 0.7], hair: [0, 0, 0], shirt: [1, 1, 1], "
                       "style: bald, extra: monocle}",
                       "extra", "monocle"},
        BadDescription{"UnknownHelpIcon", "{kind: help_icon, icon: play, color: [1, 1, 1]}", "icon",
                       "comeout"},
        BadDescription{"UnknownRoundIcon",
                       "{kind: icon_button, icon: play, color: [0, 0, 0], accent: [1, 1, 1]}",
                       "icon",
                       "unknown icon \"play\" (expected one of next, retry, pause, resume, close)"},
        BadDescription{"IconButtonWithoutAccent",
                       "{kind: icon_button, icon: next, color: [0, 0, 0]}", "accent", "missing"},
        BadDescription{"UnknownBadgeMark",
                       "{kind: result_badge, icon: star, color: [0, 1, 0], accent: [1, 1, 0]}",
                       "icon", "unknown icon \"star\" (expected one of check, cross)"},
        BadDescription{"BadgeWithoutMark",
                       "{kind: result_badge, color: [0, 1, 0], accent: [1, 1, 0]}", "icon",
                       "missing"},
        BadDescription{"BadgeColourTooShort",
                       "{kind: result_badge, icon: check, color: [0, 1], accent: [1, 1, 0]}",
                       "color", "three numbers"},
        BadDescription{"LockWithAccent", "{kind: lock, color: [1, 1, 0], accent: [0, 0, 0]}",
                       "accent", "unknown field"},
        BadDescription{"LockWithoutColour", "{kind: lock}", "color", "missing"},
        BadDescription{"ResultPanelAlphaOutOfRange",
                       "{kind: result_panel, color: [0, 0, 0], accent: [1, 1, 0], alpha: -0.5}",
                       "alpha", "from 0 to 1"},
        BadDescription{"ResultPanelWithoutAccent", "{kind: result_panel, color: [0, 0, 0]}",
                       "accent", "missing"},
        BadDescription{"BannerColourAsWord", "{kind: result_banner, color: green}", "color",
                       "three numbers"},
        BadDescription{"BannerWithIcon", "{kind: result_banner, color: [0, 1, 0], icon: check}",
                       "icon", "unknown field"},
        BadDescription{"UnknownTouchIcon",
                       "{kind: touch_button, icon: play, color: [0, 0, 0], accent: [1, 1, 1]}",
                       "icon",
                       "unknown icon \"play\" (expected one of crosshair, magnifier, plus, minus, "
                       "lungs)"},
        BadDescription{"TouchPadWithoutAccent", "{kind: touch_pad, color: [0, 0, 0]}", "accent",
                       "missing"},
        BadDescription{"ScopeWithAccent",
                       "{kind: scope_overlay, color: [0, 0, 0], accent: [1, 1, 1]}", "accent",
                       "unknown field"},
        BadDescription{"ZeroSize", "{kind: panel, color: [0, 0, 0], size: [0, 10]}", "size",
                       "whole numbers"},
        BadDescription{"FractionalSize", "{kind: panel, color: [0, 0, 0], size: [10.5, 10]}",
                       "size", "whole numbers"},
        BadDescription{"OneNumberSize", "{kind: panel, color: [0, 0, 0], size: 64}", "size",
                       "[width, height]"},
        BadDescription{"FontNotInTheCatalogue", "{kind: logo, color: [1, 1, 1], font: Wingdings}",
                       "font", "unknown font \"Wingdings\""},
        BadDescription{"EmptyLogoText", "{kind: logo, color: [1, 1, 1], text: \"\"}", "text",
                       "expected a text that is not empty"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- PNG files -----------------------------------------------------------------------------

TEST(PainterPng, WritesAFileThatReadsBackAsThePicture) {
    // The process id in the name keeps test runs at the same time from writing to each other's
    // file.
    const fs::path file =
        fs::temp_directory_path() / ("painter_test_" + std::to_string(::getpid()) + ".png");
    const Image image = button("play");
    // ASSERT, because the rest of the test reads the file back.
    ASSERT_TRUE(platform::writePng(image, file));
    std::ifstream in(file, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    // The eight bytes that open a PNG file. They contain a carriage return and a line feed, which
    // is one reason for opening the file in binary mode.
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));

    int w = 0, h = 0, channels = 0;
    // Asks for four channels whatever the file holds, to match the layout of Image::rgba. The
    // deleter frees the pixels with the library's own function, also when an ASSERT leaves the
    // test early.
    const std::unique_ptr<stbi_uc, void (*)(void*)> back(
        stbi_load(file.c_str(), &w, &h, &channels, 4), stbi_image_free);
    // stbi_load returns null when it cannot read the file, and the comparison below reads through
    // the pointer.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, image.width);
    EXPECT_EQ(h, image.height);
    // PNG is lossless, so the bytes must be equal, not close. The button's transparent corners
    // carry a colour, so this also shows that colour under alpha 0 survives the writing.
    EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), back.get()));
    fs::remove(file);

    EXPECT_FALSE(platform::writePng(Image{}, file)) << "an empty picture";
    // Failure is told by the return value; a folder that does not exist is not created on the way.
    EXPECT_FALSE(platform::writePng(image, fs::path("/nonexistent-folder") / "x.png"));
}

} // namespace
