// The mission carousel: its counter in two languages, the drag limits, the snap to the nearest
// card, the fling threshold, the arrows, and what a tap on a card starts (or does not).

#include "core/StaticVariables.h"
#include "localisation/ConstantStrings.h"
#include "missions/DetectSimplePan.h"
#include "missions/DetectTap.h"
#include "missions/FlowView.h"
#include "missions/MissionStringSelection.h"
#include "platform/gestures.h"
#include "platform/prefs.h"
#include "support/language_tables.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::ConstantStrings;
using game::FlowView;
using platform::Vec3;

// A carousel of 25 cards built in code, laid out as it first shows (card 0 centred), over the
// minimal content, where only mission 1 has a level.
class Carousel : public ::testing::Test {
  protected:
    // The tables are installed once per suite, not per test. The derived suites share this static
    // pointer; each fills it before its first test and empties it after its last.
    static void SetUpTestSuite() {
        tables_ = std::make_unique<testing_support::InstalledLanguageTables>();
    }
    static void TearDownTestSuite() { tables_.reset(); }

    // Starts in language 0, English, as the choice is static and may have been changed by another
    // test. Lock icon and loading screen begin hidden, so finding either enabled later is the
    // result of a tested action.
    Carousel() {
        ConstantStrings::setLanguageStrings(0);
        auto& counter = t.entity("MissionNumber");
        auto& label = t.entity("Title");
        auto& lockIcon = t.entity("LockIcon");
        auto& loading = t.entity("Loading");
        auto& loadingText = t.entity("LoadingText");
        lock = &lockIcon.addComponent<platform::GUITexture>();
        lock->setEnabled(false);
        screen = &loading.addComponent<platform::GUITexture>();
        screen->setEnabled(false);
        auto& rowEntity = t.entity("Row");
        pan = &rowEntity.addComponent<platform::PanGesture>();
        row = &rowEntity.addComponent<FlowView>();
        drag = &rowEntity.addComponent<game::DetectSimplePan>();
        row->Mission_Number = &counter.addComponent<platform::GUIText>();
        row->Mission_Selections = &label.addComponent<platform::GUIText>();
        row->lock_level = lock;
        auto& text = loadingText.addComponent<platform::GUIText>();
        for (int i = 0; i < 25; ++i) {
            auto& card = t.entity(std::to_string(i), &rowEntity);
            // Card i stands at x = i and z = i: a card's depth equals its sideways distance from
            // the centre, the relation that the drag test checks.
            card.setLocalPosition({static_cast<float>(i), 0, static_cast<float>(i)});
            taps.push_back(&card.addComponent<platform::TapGesture>());
            card.addComponent<platform::PressGesture>();
            card.addComponent<platform::ReleaseGesture>();
            auto& detect = card.addComponent<game::DetectTap>();
            detect.LoadingScreen = screen;
            detect.flowViewScript = row;
            detect.LoadingText = &text;
            // The position in this list is the card's index, and missions count from one, so card
            // 0 stands for mission 1.
            row->Views.emplace_back(card);
        }
    }
    // The language and the two reason texts are static and outlive the engine, so they are put
    // back for whichever test runs next.
    ~Carousel() override {
        ConstantStrings::setLanguageStrings(0);
        game::StaticVariables::Mission_Complete_Reason.clear();
        game::StaticVariables::Mission_Failed_Reason.clear();
    }

    Vec3 at(int card) const { return row->Views[static_cast<std::size_t>(card)]->localPosition(); }
    void place(int card, Vec3 p) {
        row->Views[static_cast<std::size_t>(card)]->setLocalPosition(p);
    }
    // Feeds the card's gesture directly, with down and up at one point 0.1 s apart, then lets it
    // settle on its verdict. No frame runs, so callers see the state right after the tap.
    void tap(int card) {
        platform::TapGesture& g = *taps[static_cast<std::size_t>(card)];
        g.touchBegan(0, {0, 0}, 0);
        g.touchEnded(0, {0, 0}, 0.1);
        g.settle();
    }
    std::string counter() const { return row->Mission_Number->text; }

    static inline std::unique_ptr<testing_support::InstalledLanguageTables> tables_;
    testing_support::TestEngine t;
    FlowView* row = nullptr;
    platform::PanGesture* pan = nullptr;
    game::DetectSimplePan* drag = nullptr;
    platform::GUITexture* lock = nullptr;
    platform::GUITexture* screen = nullptr;
    std::vector<platform::TapGesture*> taps;
};

// The counter is built in two ways. At the start the number follows the word at once; after a move
// a blank is put between. English "Mission " already ends in one, so card 6 gives two blanks,
// while French gets its only blank from the move.
TEST_F(Carousel, CounterInEnglishAndFrench) {
    t.frames(1);
    EXPECT_EQ(counter(), "Mission 1/25");
    EXPECT_EQ(row->Mission_Selections->text, "Mission ");
    row->Flow(6);
    EXPECT_EQ(counter(), "Mission  7/25"); // the word's own blank, then one more

    ConstantStrings::setLanguageStrings(1); // French: "Mission", no blank of its own
    // Called by hand to build the starting text again in the new language, since the first frame
    // has already passed.
    row->onFirstFrame();
    EXPECT_EQ(counter(), "Mission1/25");
    row->Flow(1);
    EXPECT_EQ(counter(), "Mission 2/25");
}

// Passing a float drags the row by that distance, whereas an int centres a card, so the f suffix
// matters here. Card i may travel from i - 26 to i + 2: dragged by -100, card 0 stops at -26 and
// card 24 at -2. Depth stays the absolute value of x.
TEST_F(Carousel, DragIsLimitedCardByCard) {
    t.frames(1);
    EXPECT_EQ(row->_clamp, 26);
    lock->setEnabled(true);
    row->Flow(-100.0f);
    EXPECT_EQ(at(0), Vec3(-26, 0, 26));
    EXPECT_EQ(at(24), Vec3(-2, 0, 2));
    EXPECT_FALSE(lock->enabled()); // a limited drag hides the lock icon
    row->Flow(200.0f);
    EXPECT_EQ(at(24), Vec3(26, 0, 26));
    EXPECT_EQ(at(0), Vec3(2, 0, 2));

    // Without the limit, card 0 goes from 2 to 2 - 100 = -98, and the lock icon is left as it was.
    row->Clamp = false;
    lock->setEnabled(true);
    row->Flow(-100.0f);
    EXPECT_EQ(at(0), Vec3(-98, 0, 98));
    EXPECT_TRUE(lock->enabled());
}

// All cards are first moved well away. Cards 7 and 3 then lie one unit from the origin on
// different axes, a tie that the lower index wins, until card 9 comes closer at 0.5.
TEST_F(Carousel, SnapGoesToTheNearestCardAndTiesToTheLowerIndex) {
    t.frames(1);
    for (int i = 0; i < 25; ++i)
        place(i, {10.0f + static_cast<float>(i), 0, 10});
    place(7, {-1, 0, 0});
    place(3, {0, 0, 1});
    EXPECT_EQ(row->GetClosestIndex(), 3);
    place(9, {0.5f, 0, 0});
    EXPECT_EQ(row->GetClosestIndex(), 9);
    // Without an argument the row centres whichever card is closest at that moment.
    row->Flow();
    EXPECT_EQ(row->_current, 9);
    EXPECT_EQ(counter(), "Mission  10/25");
}

// These taps go through the engine's input at screen positions, not through a card's gesture. A
// step past either end leaves the index where it is.
TEST_F(Carousel, ArrowsStepButStopAtTheEnds) {
    t.frames(1);
    const platform::Vec2 left{65, 590}, right{895, 590}; // at 960 x 640
    t.tap(left);
    EXPECT_EQ(row->_current, 0);
    EXPECT_EQ(counter(), "Mission 1/25");
    t.tap(right);
    EXPECT_EQ(row->_current, 1);
    row->Flow(24);
    t.tap(right);
    EXPECT_EQ(row->_current, 24);
    t.tap(left);
    EXPECT_EQ(row->_current, 23);
}

// A pan dragged 30 units, then a last update that moves `lastMove`: the release speed is half
// of it, and only a speed beyond the threshold flings the row on.
struct FlingCase {
    const char* name;
    float lastMove;
    bool flings;
};

// Uses the same carousel but sends the drag to the row's pan gesture, one update per movement.
class CarouselFling : public Carousel, public ::testing::WithParamInterface<FlingCase> {};

TEST_P(CarouselFling, OnlyASpeedBeyondTheThresholdFlings) {
    const FlingCase& c = GetParam();
    t.frames(1);
    drag->Threshold = 10;
    // Maps one pixel to one world unit, so the distances in the table can be compared with the
    // threshold directly.
    const auto units = [](platform::Vec2 p) { return Vec3(p.x, p.y, 0); };
    pan->touchBegan(0, {0, 0}, 0);
    pan->update(units);
    pan->touchMoved(0, {30, 0});
    pan->update(units);
    pan->touchMoved(0, {30 + c.lastMove, 0});
    pan->update(units);
    pan->touchEnded(0, {30 + c.lastMove, 0}, 0.3);
    // A value other than zero means that an inertia tween was started. A last move of 20 gives a
    // speed of 10, which only equals the threshold and so snaps; 22 gives 11 and flings, and -22
    // does the same to the left.
    EXPECT_EQ(row->_tweenInertia != 0, c.flings);
}

INSTANTIATE_TEST_SUITE_P(Table, CarouselFling,
                         ::testing::Values(FlingCase{"ExactlyTheThresholdSnaps", 20, false},
                                           FlingCase{"SlowerSnaps", 4, false},
                                           FlingCase{"FasterFlings", 22, true},
                                           FlingCase{"FasterLeftwardsFlings", -22, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// Goes from a stored lock value through the tap to the loaded level, with old reason texts in
// place that must be replaced.
TEST_F(Carousel, TapOnAnOpenCardPlaysItsMissionWithItsReasons) {
    t.engine.prefs().setInt("Mission-1", -1); // reset when the carousel starts
    game::StaticVariables::Mission_Complete_Reason = "the last briefing's";
    game::StaticVariables::Mission_Failed_Reason = "the last briefing's";
    t.frames(1);
    // Moves away first, so the tap has to centre card 0 as well as start its mission.
    row->Flow(3);
    tap(0);
    EXPECT_EQ(row->_current, 0);
    EXPECT_EQ(game::MissionStringSelection::LevelSelection, 1);
    EXPECT_EQ(game::StaticVariables::Mission_Complete_Reason,
              ConstantStrings::mission(1).Mission_Complete_Reason);
    EXPECT_EQ(game::StaticVariables::Mission_Failed_Reason,
              ConstantStrings::mission(1).Mission_Failed_Reason);
    EXPECT_FALSE(row->butFlag);
    EXPECT_TRUE(screen->enabled());
    // The tap only requests the scene; the change takes effect in the next frame, which is why the
    // build index is read after one more.
    EXPECT_TRUE(t.engine.scenes().hasPending());
    t.frames(1);
    EXPECT_EQ(t.engine.scenes().currentBuildIndex(), 1);
}

// Stored lock values: -1 shows the icon when centred, another value leaves it; both only
// centre on a tap. A mission the game has no level for yet shows the icon and only centres.
struct LockCase {
    const char* name;
    int card;
    int stored;
    bool iconBefore;
    bool iconAfter;
};

class CarouselLocks : public Carousel, public ::testing::WithParamInterface<LockCase> {};

// A tap on a card that cannot be played still centres it and records its mission number, but
// requests no scene, shows no loading screen and keeps the reason texts.
TEST_P(CarouselLocks, ALockedCardOnlyCentres) {
    const LockCase& c = GetParam();
    // Keys count from one, so card 4 is stored under Mission-5. The value has to be in place
    // before the first frame, when the carousel starts.
    t.engine.prefs().setInt("Mission-" + std::to_string(c.card + 1), c.stored);
    game::StaticVariables::Mission_Complete_Reason = "unchanged";
    t.frames(1);
    // Set after the first frame and just before the tap, so the final state shows what the tap did
    // to the icon.
    lock->setEnabled(c.iconBefore);
    tap(c.card);
    EXPECT_EQ(row->_current, c.card);
    EXPECT_EQ(lock->enabled(), c.iconAfter);
    EXPECT_EQ(game::MissionStringSelection::LevelSelection, c.card + 1);
    EXPECT_FALSE(t.engine.scenes().hasPending());
    EXPECT_TRUE(row->butFlag);
    EXPECT_FALSE(screen->enabled());
    EXPECT_EQ(game::StaticVariables::Mission_Complete_Reason, "unchanged");
}

// The two cases with the stored value 3 differ only in the icon's earlier state, which proves that
// the tap neither shows nor hides it. The last case has an open value of 0 on card 1, but the
// minimal content has no level for mission 2.
INSTANTIATE_TEST_SUITE_P(Table, CarouselLocks,
                         ::testing::Values(LockCase{"MinusOneShowsTheIcon", 4, -1, false, true},
                                           LockCase{"OtherValueKeepsItHidden", 4, 3, false, false},
                                           LockCase{"OtherValueKeepsItShown", 4, 3, true, true},
                                           LockCase{"OpenButNoLevelYetShowsTheIcon", 1, 0, false,
                                                    true}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
