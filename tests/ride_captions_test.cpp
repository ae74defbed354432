// The car rides' help captions and result texts on screens of four shapes: each, in the
// widest of its texts in any language, lies wholly on the screen.

#include "localisation/LanguageTable.h"
#include "platform/gui/legacy.h"
#include "platform/scene/entity.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using testing_support::TestEngine;

// Loads each of the four ride levels from the game's content at four screen sizes and checks that
// its captions fit. captionsOf pairs a text entity with the table keys it may show, and the test
// tries those keys in each language table, keeping the widest rectangle. That one rectangle is
// then held against the screen's edges.
struct Caption {
    const char* entity;
    std::vector<std::string> keys; // the texts it may show, by table key
};

// Slots count from 1 up to and including missionSlotCount, with two keys each, after the one key
// that belongs to no slot.
std::vector<std::string> reasonKeys() {
    std::vector<std::string> keys{"Mission_Target_Escaped"};
    for (int slot = 1; slot <= game::missionSlotCount; ++slot)
        for (const char* field : {"Mission_Complete_Reason", "Mission_Failed_Reason"})
            keys.push_back(game::missionKey(field, slot));
    return keys;
}

// The texts each ride level carries: its help captions, then the result screen's.
std::vector<Caption> captionsOf(int level) {
    // Levels 3 and 4 have only the three result texts; level 1 adds one help caption and level 2
    // adds three.
    std::vector<Caption> out;
    if (level == 1)
        out.push_back({"CaptionComeOut", {"Tap_to_ComeOut"}});
    if (level == 2) {
        out.push_back({"CaptionShoot", {"Tap_to_Shoot"}});
        out.push_back({"CaptionNext", {"Tap_to_Next"}});
        // Shares its key with CaptionNext but is a separate entity, so its position is checked
        // separately.
        out.push_back({"CaptionPrevious", {"Tap_to_Next"}});
    }
    out.push_back({"Headline", {"Mission_Accomplished", "Mission_Failed"}});
    out.push_back({"Reason", reasonKeys()});
    out.push_back({"LoadingText", {"Loading_Text"}});
    return out;
}

struct RideScreen {
    std::string name;
    int level;
    int width, height;
};

class RideCaptionsOnScreens : public ::testing::TestWithParam<RideScreen> {};

TEST_P(RideCaptionsOnScreens, TheWidestTextStaysOnTheScreen) {
    const RideScreen& c = GetParam();
    const auto tables = game::LanguageTables::load(SNIPER_CONTENT_DIR);
    TestEngine t(c.width, c.height, SNIPER_CONTENT_DIR);
    t.engine.scenes().requestLoad(c.level);
    // The load happens as a frame starts, so the level's entities can be looked up only after
    // stepping.
    t.frames(2);
    const Rect screen{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)};
    for (const Caption& caption : captionsOf(c.level)) {
        Entity* e = t.engine.world().findByName(caption.entity);
        ASSERT_NE(e, nullptr) << caption.entity;
        auto* text = e->getComponent<GUIText>();
        ASSERT_NE(text, nullptr) << caption.entity;
        std::string longest;
        Rect r;
        for (const auto& table : tables.all())
            for (const std::string& key : caption.keys) {
                // The rectangle is measured straight after the text is set, with no frame in
                // between.
                text->text = table.text(key);
                const Rect here = text->screenRect();
                // Only width picks the candidate, and on a tie the first text found is kept.
                if (here.width > r.width) {
                    r = here;
                    longest = text->text;
                }
            }
        // Guards the next check, which an unmeasured, empty rectangle could otherwise pass.
        EXPECT_GT(r.width, 0) << caption.entity;
        // Touching an edge is allowed. The screen starts at 0, so its width and height are also
        // its right and bottom limits: at 960 x 640, x + width may reach 960.
        EXPECT_TRUE(r.x >= screen.x && r.y >= screen.y && r.x + r.width <= screen.width &&
                    r.y + r.height <= screen.height)
            << caption.entity << " \"" << longest << "\" at " << testing::PrintToString(r);
    }
}

std::vector<RideScreen> rideScreens() {
    const std::vector<std::pair<std::string, std::pair<int, int>>> sizes{
        {"Ref960x640", {960, 640}},
        {"FourThree", {1024, 768}},
        {"SixteenNine", {1920, 1080}},
        {"TwentyOneNine", {2560, 1080}}};
    std::vector<RideScreen> out;
    // Four levels on four sizes give 16 cases, with names such as "Mission01_Ref960x640".
    for (int level = 1; level <= 4; ++level)
        for (const auto& [name, size] : sizes)
            out.push_back(
                {"Mission0" + std::to_string(level) + "_" + name, level, size.first, size.second});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, RideCaptionsOnScreens, ::testing::ValuesIn(rideScreens()),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

} // namespace
