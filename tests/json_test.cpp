// The trace's JSON strings: escapes, UTF-8 passed through, and bytes that are not UTF-8 written
// as U+FFFD so that every line parses, whatever text the content or the command line brings.

#include "platform/json.h"
#include "platform/utf8.h"
#include "support/named_cases.h"
#include "support/run_binary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct Case {
    const char* name;
    std::string text;
    std::string written; // between the quotes
    std::string parsed;  // what a JSON reader gets back
};

class JsonStrings : public ::testing::TestWithParam<Case> {};

TEST_P(JsonStrings, AreWrittenSoThatTheyParseBack) {
    std::string out;
    platform::appendJsonString(out, GetParam().text);
    EXPECT_EQ(out, "\"" + GetParam().written + "\"");
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), GetParam().parsed);
}

const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD

INSTANTIATE_TEST_SUITE_P(
    Trace, JsonStrings,
    ::testing::Values(
        Case{"escapes", "a\"b\\c\nd\te\x01", "a\\\"b\\\\c\\nd\\te\\u0001", "a\"b\\c\nd\te\x01"},
        Case{"utf8_passes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
             "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
             "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        Case{"stray_bytes",
             "a\xFF"
             "b\x80",
             "a\\ufffdb\\ufffd", "a" + kReplacement + "b" + kReplacement},
        Case{"cut_at_the_end", "ab\xC3", "ab\\ufffd", "ab" + kReplacement},
        Case{"overlong_slash", "\xC0\xAF", "\\ufffd\\ufffd", kReplacement + kReplacement},
        Case{"surrogate", "\xED\xA0\x80", "\\ufffd\\ufffd\\ufffd",
             kReplacement + kReplacement + kReplacement},
        Case{"beyond_the_last_code_point", "\xF4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd",
             kReplacement + kReplacement + kReplacement + kReplacement}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Utf8, FirstInvalidByteIsFound) {
    EXPECT_EQ(platform::firstInvalidUtf8("plain"), std::nullopt);
    EXPECT_EQ(platform::firstInvalidUtf8("\xC3\xA9t\xC3\xA9"), std::nullopt);
    EXPECT_EQ(platform::firstInvalidUtf8("ok\xE2\x82"), 2u);
    EXPECT_EQ(platform::utf8SequenceLength("\xF0\x9F\x98\x80", 0), 4u);
    EXPECT_EQ(platform::utf8SequenceLength("\x80", 0), 0u);
}

// A device language that is not UTF-8 reaches the trace as a stored write: the line parses.
TEST(TraceOfTheBinary, EveryLineParsesWhateverTheCommandLineHolds) {
    const auto work = testing_support::freshFolder("sniper-trace-utf8");
    const auto run = testing_support::runGame(
        {"--device-lang", "\xFF\xFE", "--seconds", "0.2", "--data-dir", (work / "data").string()},
        work);
    EXPECT_EQ(run.status, 0) << run.errors;
    ASSERT_FALSE(run.of("pref").empty());
    EXPECT_EQ(run.of("pref").front()["value"], kReplacement + kReplacement);
    std::filesystem::remove_all(work);
}

} // namespace
