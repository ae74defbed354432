// Every scene of the game's content builds and runs its first frames without a logged error,
// at the default size and at 1920 x 1080.

#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/trace.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each scene in the game's build list is loaded in a fresh engine at two window sizes and run for
// five frames, and the trace caught meanwhile is searched for error records. scenes() makes the
// list of parameters and the test body takes one at a time. The text tables and the trace sink are
// handed over as pointers to locals of the test, so they are installed before the load and taken
// back before those locals go out of scope.
class GameScene : public ::testing::TestWithParam<std::tuple<std::string, int, int>> {};

TEST_P(GameScene, BuildsAndRunsWithoutErrors) {
    const auto& [name, width, height] = GetParam();
    testing_support::TestEngine t(width, height, SNIPER_CONTENT_DIR);
    const auto tables = game::LanguageTables::load(SNIPER_CONTENT_DIR);
    game::ConstantStrings::initialiseMissionTexts(tables.table(0));
    game::ConstantStrings::installTables(&tables);
    std::ostringstream trace;
    platform::trace::setSink(&trace);
    t.engine.scenes().requestLoad(name);
    t.frames(5);
    platform::trace::setSink(nullptr);
    game::ConstantStrings::installTables(nullptr);
    // The scene asked for must still be the current one after five frames, except that Essential
    // may have given way to another.
    EXPECT_EQ(t.engine.scenes().currentName() == name || name == "Essential", true);
    EXPECT_EQ(trace.str().find("\"level\":\"error\""), std::string::npos) << trace.str();
}

std::vector<std::tuple<std::string, int, int>> scenes() {
    std::vector<std::tuple<std::string, int, int>> out;
    platform::ContentLibrary library(SNIPER_CONTENT_DIR);
    for (const auto& entry : library.buildList())
        for (const auto& [width, height] : {std::pair{960, 640}, std::pair{1920, 1080}})
            out.emplace_back(entry.name, width, height);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Content, GameScene, ::testing::ValuesIn(scenes()),
                         [](const auto& caseInfo) {
                             // The width alone tells the two sizes apart, giving suffixes _960 and
                             // _1920; googletest needs each name in a suite to be unique.
                             return std::get<0>(caseInfo.param) + "_" +
                                    std::to_string(std::get<1>(caseInfo.param));
                         });

} // namespace
