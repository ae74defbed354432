// Progression events: each goes to the trace and, with a data folder, to the append-only
// analytics log; without one, or with a log that cannot be written, play goes on.

#include "platform/analytics.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/trace.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Analytics;
using platform::ProgressionStatus;

// A closing newline yields no extra empty entry, so "a\nb\n" gives two lines, and the size of the
// result can stand for the number of events written. Blank lines in the middle are kept and would
// be counted.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A file that cannot be opened gives an empty list rather than an error, so a missing log shows up
// as a wrong count in the caller.
std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return lines(all.str());
}

// The trace lines of one kind of event.
std::vector<std::string> traced(const std::ostringstream& trace, const std::string& ev) {
    std::vector<std::string> out;
    // The search includes the quotes around the value, so asking for "log" does not pick up an
    // event whose kind merely begins with those letters.
    for (const std::string& line : lines(trace.str()))
        if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos)
            out.push_back(line);
    return out;
}

// The trace sink and the quiet flag are process-wide, so each test sets them up and puts them
// back.
class AnalyticsEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests running in parallel out of each other's folders.
        folder = fs::temp_directory_path() /
                 ("sniper-analytics-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers, since the log is appended to and old lines would upset the counts. The
        // folder is not created here: the service has to make it.
        fs::remove_all(folder);
        // Quiet does not keep log messages from the trace; the unwritable-log test still finds its
        // report there.
        platform::log::setQuiet(true);
        platform::trace::setSink(&trace);
    }
    void TearDown() override {
        // The sink points at a member of this fixture, so it must be detached before the fixture
        // is destroyed.
        platform::trace::setSink(nullptr);
        platform::log::setQuiet(false);
        fs::remove_all(folder);
    }

    fs::path folder;
    std::ostringstream trace;
};

struct Sent {
    ProgressionStatus status;
    std::string name;
    std::string traceTail; // the trace line after "t" and "frame"
    std::string logTail;   // the log line after its time stamp
};

TEST_F(AnalyticsEvents, EachEventGoesToTheTraceAndOneLineOfTheLogInOrder) {
    // In the last case the name holds a real line break, while the raw strings expect a backslash
    // and an n, the escaped form that keeps the event on one line.
    const std::vector<Sent> sent{
        {ProgressionStatus::Start, "Start_Level_1",
         R"("ev":"analytics","status":"Start","name":"Start_Level_1"})",
         R"("status":"Start","name":"Start_Level_1"})"},
        {ProgressionStatus::Complete, "Completed_Level_1",
         R"("ev":"analytics","status":"Complete","name":"Completed_Level_1"})",
         R"("status":"Complete","name":"Completed_Level_1"})"},
        {ProgressionStatus::Fail, "TimeOver_Level_12",
         R"("ev":"analytics","status":"Fail","name":"TimeOver_Level_12"})",
         R"("status":"Fail","name":"TimeOver_Level_12"})"},
        {ProgressionStatus::Fail, "odd \"name\"\nwith a break",
         R"("ev":"analytics","status":"Fail","name":"odd \"name\"\nwith a break"})",
         R"("status":"Fail","name":"odd \"name\"\nwith a break"})"},
    };
    Analytics analytics(folder);
    for (const Sent& s : sent)
        analytics.progression(s.status, s.name);

    const auto events = traced(trace, "analytics");
    // The service is still alive here, so each event must have reached the file by the time its
    // call returned.
    const auto logged = readLines(folder / "analytics.log");
    ASSERT_EQ(events.size(), sent.size());
    ASSERT_EQ(logged.size(), sent.size()) << "one line per event, breaks in names escaped";
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(sent[i].name);
        EXPECT_TRUE(events[i].ends_with(sent[i].traceTail)) << events[i];
        EXPECT_TRUE(logged[i].starts_with(R"({"time":")")) << logged[i];
        EXPECT_TRUE(logged[i].ends_with(sent[i].logTail)) << logged[i];
    }
}

TEST_F(AnalyticsEvents, LaterRunsAppendToTheLog) {
    // Each temporary service ends with its statement, so the second one meets an existing file;
    // truncating it would leave one line instead of two.
    Analytics(folder).progression(ProgressionStatus::Start, "Start_Level_1");
    Analytics(folder).progression(ProgressionStatus::Fail, "Failed_Level_1");
    const auto logged = readLines(folder / "analytics.log");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("Start_Level_1"), std::string::npos);
    EXPECT_NE(logged[1].find("Failed_Level_1"), std::string::npos);
}

TEST_F(AnalyticsEvents, WithoutADataFolderOnlyTheTraceGetsThem) {
    // The braces matter: with parentheses this would declare a function instead of an object.
    Analytics analytics{fs::path()};
    EXPECT_TRUE(analytics.logFile().empty());
    analytics.progression(ProgressionStatus::Start, "Start_Level_1");
    EXPECT_EQ(traced(trace, "analytics").size(), 1u);
    // An empty folder joined to the file name would give a relative path, so a stray log would
    // land in the working directory.
    EXPECT_FALSE(fs::exists(Analytics::kLogFileName));
}

TEST_F(AnalyticsEvents, AnUnwritableLogIsReportedOnceAndTheTraceGoesOn) {
    // A regular file at this path means that no folder can be made there and no log opened inside
    // it.
    std::ofstream(folder.string()) << "a file where the folder should be";
    Analytics analytics(folder);
    analytics.progression(ProgressionStatus::Start, "Start_Level_1");
    analytics.progression(ProgressionStatus::Fail, "Failed_Level_1");
    EXPECT_EQ(traced(trace, "analytics").size(), 2u);
    const auto logs = traced(trace, "log");
    // Two events failed to reach the log, yet only the first failure is reported.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("analytics log"), std::string::npos) << logs[0];
    fs::remove(folder);
}

// The engine installs the service with its data folder, as it does the stored settings.
TEST_F(AnalyticsEvents, TheEngineInstallsItWithItsDataFolder) {
    // Each pass destroys its engine before the next one installs its own service.
    for (const bool withFolder : {true, false}) {
        SCOPED_TRACE(withFolder);
        platform::EngineOptions options;
        options.contentDir = testing_support::fixture("minimal");
        if (withFolder)
            options.dataDir = folder;
        platform::Engine engine(options, nullptr);
        platform::analytics::progression(ProgressionStatus::Start, "Start_Level_3");
        EXPECT_EQ(engine.analytics().logFile().empty(), !withFolder);
        if (withFolder) {
            EXPECT_EQ(readLines(folder / "analytics.log").size(), 1u);
        }
    }
    // The trace is not cleared between passes, so it holds one event from each.
    EXPECT_EQ(traced(trace, "analytics").size(), 2u);
    EXPECT_THROW(platform::analytics::service(), std::logic_error) << "uninstalled with the engine";
}

} // namespace
