/*
 * Exercises a settings store kept in an SQLite file, from plain round trips to killed processes,
 * locked or read-only files and damaged bytes. The fixture gives a test its own folder path and
 * points the process-wide trace at a string stream. A test opens a store there, changes it,
 * usually lets it go out of scope so that it closes, and then judges the result through a reopened
 * store, a second SQLite connection, the raw bytes or the captured trace lines. The order matters:
 * what is on disk is shown by a fresh store, since an open one can answer with values that never
 * reached the file.
 */
#include "platform/prefs.h"

#include "platform/log.h"
#include "platform/trace.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::PrefsStore;

// A file that cannot be opened reads as an empty string, because the stream iterator is at its end
// from the start. Comparing with non-empty bytes therefore also catches a missing file.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The parent folder must exist already, since the stream creates
// the file but no folders. Binary mode keeps the bytes as they are given.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs fixed SQL on a second connection, as another tool would; returns the first column of
// the first row (empty when there is none).
std::string sql(const fs::path& file, const char* statement) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string first;
    sqlite3_stmt* stmt = nullptr;
    // The length -1 makes SQLite read up to the terminator, and just the first statement in the
    // text is compiled, so a caller passes one statement a call.
    EXPECT_EQ(sqlite3_prepare_v2(db, statement, -1, &stmt, nullptr), SQLITE_OK) << statement;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // The text belongs to the statement and goes stale at the next step, so it is copied
        // before the loop below. An SQL NULL gives a null pointer here and leaves the result
        // empty.
        if (const auto* text = sqlite3_column_text(stmt, 0))
            first = reinterpret_cast<const char*>(text);
        // Runs the remaining rows out so that rc ends as SQLITE_DONE. A statement without rows,
        // such as an INSERT, is done at its first step and skips this block.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
    }
    EXPECT_EQ(rc, SQLITE_DONE) << statement << ": " << sqlite3_errmsg(db);
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return first;
}

// Runs `writes` on the store in `folder` in a child process that then kills itself, as a crash
// right after the last write would.
template <class Writes> void writeThenGetKilled(const fs::path& folder, const Writes& writes) {
    // An SQLite connection must not be carried across a fork, so the child opens its own store and
    // callers hold none open on this folder when they call.
    const pid_t child = fork();
    // ASSERT_ macros leave this function but not the calling test, so callers check the outcome
    // again through the files the child left.
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child has a copy of the parent's trace stream, so lines written there could not
        // reach the parent anyway.
        platform::trace::setSink(nullptr);
        const auto store = PrefsStore::open(folder);
        writes(*store);
        kill(getpid(), SIGKILL); // the store is still open: nothing is closed cleanly
        // Reached if the signal could not be sent. The parent then sees a normal exit with status
        // 1, and its WIFSIGNALED check fails. _exit also keeps the child from running on into the
        // parent's tests.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Insists on SIGKILL itself, so a child that died earlier of another signal, say in opening
    // the store, is not mistaken for the planned crash.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

// Shared ground for the tests: a folder path of their own and a captured trace. The trace sink is
// process-wide and points into this object, so it has to be unset before the object dies.
class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterized tests have a slash in their name, as in
        // "IsMovedAsideAndPlayGoesOnWithDefaults/TextFile". Left in, it would split the path into
        // two folders, and the cleanup would remove just the inner one.
        std::ranges::replace(name, '/', '_');
        // The process id and a random number keep parallel and repeated runs apart. The folder is
        // named here but not created, so a test starts like a first run.
        folder_ = fs::temp_directory_path() / ("prefs_test-" + std::to_string(getpid()) + "-" +
                                               name + "-" + std::to_string(std::random_device{}()));
        platform::log::setQuiet(true);
        platform::trace::setSink(&trace_);
    }

    void TearDown() override {
        // Comes before the members are destroyed, as the sink is the address of trace_.
        platform::trace::setSink(nullptr);
        platform::log::setQuiet(false);
        fs::remove_all(folder_);
    }

    // Must agree with the file name the store itself picks inside its folder, since tests plant
    // and read files here behind its back.
    fs::path file() const { return folder_ / "prefs.sqlite"; }
    std::unique_ptr<PrefsStore> open() const { return PrefsStore::open(folder_); }

    // Keeps the lines in the order they were written, so tests can match the first failure or
    // event to the first call that caused it.
    std::vector<std::string> traceLines(std::string_view needle) const {
        std::vector<std::string> lines;
        std::istringstream in(trace_.str());
        for (std::string line; std::getline(in, line);)
            if (line.find(needle) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    // Compares raw JSON text, so it relies on the trace writing fields without blanks around the
    // colon.
    std::vector<std::string> errors() const { return traceLines("\"level\":\"error\""); }
    std::vector<std::string> prefEvents() const { return traceLines("\"ev\":\"pref\""); }
    // Empties the text but leaves the sink installed, so later counts cover just what follows.
    void clearTrace() { trace_.str(""); }

    // The damaged stores moved aside in the folder (not their -wal/-shm companions).
    std::vector<fs::path> movedAside() const {
        // regex_match needs the whole name to fit: a date, a time and perhaps a number, as in
        // "prefs.sqlite.damaged-20240102-030405-1". The same name with "-wal" at the end does not
        // fit.
        static const std::regex name(R"(prefs\.sqlite\.damaged-\d{8}-\d{6}(-\d+)?)");
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (std::regex_match(entry.path().filename().string(), name))
                found.push_back(entry.path());
        // A directory is listed in no particular order, so the names are sorted to give a stable
        // result.
        std::ranges::sort(found);
        return found;
    }

    fs::path folder_;
    std::ostringstream trace_;
};

TEST_F(PrefsTest, FreshStoreReadsDefaultsAndCreatesItsFolder) {
    // Neither of the two levels exists yet, nor does the folder above them, so opening has to
    // create the whole chain.
    folder_ /= "nested/data";
    {
        const auto store = open();
        EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 1);
        EXPECT_EQ(store->getInt("SelectedLang", -1), -1);
        EXPECT_EQ(store->getInt("Mission-1", 0), 0);
        EXPECT_EQ(store->getString("language", "default"), "default");
        // Asking with a fallback must not store the fallback.
        EXPECT_FALSE(store->hasKey("LevelSelectionValue"));
        EXPECT_TRUE(fs::is_regular_file(file()));
    }
    // The write-ahead mode is recorded in the database file itself, which is why a second
    // connection can see it after the store has closed.
    EXPECT_EQ(sql(file(), "PRAGMA journal_mode"), "wal");
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(prefEvents().empty()) << "reads must not be traced as writes";
    // Climbs back over "nested/data" to the folder named in SetUp, so that TearDown removes the
    // whole tree and not just its innermost level.
    folder_ = folder_.parent_path().parent_path();
}

TEST_F(PrefsTest, IntegersAndTextsRoundTripWithTheirTypes) {
    {
        const auto store = open();
        store->setInt("LevelSelectionValue", 2);
        store->setInt("LevelSelectionValue", 7);
        store->setInt("SelectedLang", -1);
        store->setInt("big", 2147483647);
        store->setString("language", "fr-ca");
        store->setString("digits", "42");
        // Written first as an integer and then as a text: the second write has to replace both
        // value and type, which the getInt on this key after reopening confirms.
        store->setInt("changes", 5);
        store->setString("changes", "five");

        EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 7);
        EXPECT_EQ(store->getString("language", "default"), "fr-ca");
        EXPECT_EQ(store->getString("changes", "none"), "five");
    }
    EXPECT_EQ(sql(file(), "SELECT typeof(value) FROM prefs WHERE key = 'LevelSelectionValue'"),
              "integer");
    // "42" must stay a text on disk. A column with integer affinity would turn it into the number
    // 42, and getString would then miss it.
    EXPECT_EQ(sql(file(), "SELECT typeof(value) FROM prefs WHERE key = 'digits'"), "text");

    // A second store on the same folder, opened after the first has closed, so these values come
    // from the file.
    const auto store = open();
    EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 7);
    EXPECT_EQ(store->getInt("SelectedLang", 0), -1);
    EXPECT_EQ(store->getInt("big", 0), 2147483647);
    EXPECT_EQ(store->getString("language", "default"), "fr-ca");
    EXPECT_EQ(store->getString("changes", "none"), "five");
    EXPECT_TRUE(store->hasKey("changes"));
    // A key of the other type reads as absent.
    EXPECT_EQ(store->getInt("language", 3), 3);
    EXPECT_EQ(store->getInt("digits", -5), -5);
    EXPECT_EQ(store->getInt("changes", 9), 9);
    EXPECT_EQ(store->getString("LevelSelectionValue", "fallback"), "fallback");
    EXPECT_TRUE(errors().empty());
}

TEST_F(PrefsTest, TextsRoundTripExactly) {
    using namespace std::string_literals;
    // The empty text has to differ from an absent key, which the "fallback" default shows. The
    // text with a NUL inside needs the s suffix to keep its three characters; as a plain literal
    // it would end after "a". The SQL text and the odd key check that neither keys nor values are
    // pasted into statements.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"zero width space", "Mission\u200B Accomplished"},
        {"apostrophe", "l\u2019objectif"},
        {"newlines", "first line\nsecond\r\nthird\n"},
        {"empty", ""},
        {"blanks", "  two  blanks  "},
        {"quotes and SQL", "'); DROP TABLE prefs; --\"\\"},
        {"nul inside", "a\0b"s},
        {"key with\nnewline and \u200B", "value"},
    };
    {
        const auto store = open();
        for (const auto& [key, text] : cases) {
            store->setString(key, text);
            EXPECT_EQ(store->getString(key, "fallback"), text) << key;
        }
    }
    // The first pass read the texts back within one run; this one repeats it from disk.
    const auto store = open();
    for (const auto& [key, text] : cases) {
        EXPECT_TRUE(store->hasKey(key)) << key;
        EXPECT_EQ(store->getString(key, "fallback"), text) << key;
    }
}

TEST_F(PrefsTest, ManyKeysPersistAcrossReopen) {
    {
        const auto store = open();
        // Every third key holds -1 and the others their own number: Mission-3 is -1 and Mission-4
        // is 4. A value landing under a neighbour's key would show.
        for (int n = 1; n <= 40; ++n)
            store->setInt("Mission-" + std::to_string(n), n % 3 == 0 ? -1 : n);
    }
    const auto store = open();
    for (int n = 1; n <= 40; ++n)
        EXPECT_EQ(store->getInt("Mission-" + std::to_string(n), 0), n % 3 == 0 ? -1 : n) << n;
    EXPECT_FALSE(store->hasKey("Mission-41"));
}

TEST_F(PrefsTest, DeleteAllErasesEverythingAndTheErasePersists) {
    {
        const auto store = open();
        store->setInt("LevelSelectionValue", 5);
        store->setInt("countLevelNum", 4);
        store->setString("language", "de-de");
        store->deleteAll();
        EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 1);
        EXPECT_EQ(store->getInt("countLevelNum", 1), 1);
        EXPECT_EQ(store->getString("language", "default"), "default");
        EXPECT_FALSE(store->hasKey("language"));
    }
    {
        // Reopening tells an erase that reached the file from one that emptied just the values in
        // memory.
        const auto store = open();
        EXPECT_FALSE(store->hasKey("LevelSelectionValue"));
        EXPECT_FALSE(store->hasKey("countLevelNum"));
        EXPECT_EQ(store->getString("language", "default"), "default");
        store->setInt("SelectedLang", 3); // the store keeps working after an erase
    }
    // The unnamed store closes at the end of this statement, before the count below reads the
    // file.
    EXPECT_EQ(open()->getInt("SelectedLang", -1), 3);
    // One row is left, SelectedLang. The erased keys are gone as rows, not merely blanked.
    EXPECT_EQ(sql(file(), "SELECT count(*) FROM prefs"), "1");
}

TEST_F(PrefsTest, KilledProcessKeepsItsLastWrite) {
    constexpr int rounds = 3;
    // The rounds share one folder, so a later child starts from a store that was recovered after
    // the previous kill.
    for (int round = 1; round <= rounds; ++round) {
        writeThenGetKilled(folder_, [round](PrefsStore& store) {
            store.setInt("Mission-" + std::to_string(round), -1);
            store.setString("language", "round " + std::to_string(round));
            // Rewrites one key ten times, so that losing even the final write shows: round 2 must
            // end at 210, and 209 would mean one was lost.
            for (int i = 1; i <= 10; ++i)
                store.setInt("LevelSelectionValue", round * 100 + i);
        });
        // A clean close removes the -wal file, so its presence shows that recovery has something
        // to do when the parent opens the store.
        ASSERT_TRUE(fs::exists(folder_ / "prefs.sqlite-wal")) << "the child did not crash";

        const auto store = open();
        EXPECT_EQ(store->getInt("LevelSelectionValue", 0), round * 100 + 10) << round;
        EXPECT_EQ(store->getString("language", ""), "round " + std::to_string(round));
        // Keys from earlier rounds must outlive the later crashes too, not just the newest one.
        for (int earlier = 1; earlier <= round; ++earlier)
            EXPECT_EQ(store->getInt("Mission-" + std::to_string(earlier), 0), -1) << earlier;
    }
    // The message is evaluated when the check fails, which is just when the list has a first
    // element.
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_TRUE(movedAside().empty());
}

TEST_F(PrefsTest, WritesAreTraced) {
    // The file store and the in-memory store must leave the same trace, so one body runs over
    // both. Clearing the trace first keeps the count at three for each.
    for (const auto& store : {open(), PrefsStore::inMemory()}) {
        clearTrace();
        store->setInt("LevelSelectionValue", 2);
        // The line break has to come out escaped as \n, or the event would spread over two lines
        // and the line-based search would cut it. The curly apostrophe stays as it is.
        store->setString("language", "fr\n\u2019");
        store->deleteAll();

        const auto events = prefEvents();
        ASSERT_EQ(events.size(), 3U) << trace_.str();
        // The closing brace in the pattern pins the value as the end of the event: 2 without
        // quotes, and not the start of a longer number such as 25.
        EXPECT_NE(events[0].find(R"("key":"LevelSelectionValue","value":2})"), std::string::npos)
            << events[0];
        EXPECT_NE(events[1].find("\"key\":\"language\",\"value\":\"fr\\n\u2019\"}"),
                  std::string::npos)
            << events[1];
        EXPECT_NE(events[2].find(R"("ev":"pref","erase":true})"), std::string::npos) << events[2];
    }
}

TEST_F(PrefsTest, FreeFunctionsForwardToTheInstalledStore) {
    namespace prefs = platform::prefs;
    // The installed store is process-wide, so the test first clears it to see what happens with
    // none.
    prefs::install(nullptr);
    EXPECT_THROW(prefs::store(), std::logic_error);
    EXPECT_THROW(prefs::getInt("LevelSelectionValue", 1), std::logic_error);

    const auto store = open();
    // Installs a bare pointer while the local variable keeps ownership, so the store has to
    // outlive its installation.
    prefs::install(store.get());
    EXPECT_EQ(&prefs::store(), store.get());
    prefs::setInt("countLevelNum", 3);
    prefs::setString("language", "pt-br");
    EXPECT_EQ(store->getInt("countLevelNum", 1), 3);
    EXPECT_EQ(prefs::getInt("countLevelNum", 1), 3);
    EXPECT_EQ(prefs::getString("language", "default"), "pt-br");
    prefs::deleteAll();
    EXPECT_EQ(prefs::getInt("countLevelNum", 1), 1);

    // Takes the pointer out before the local store is destroyed, so that no later test can reach a
    // dead store through it.
    prefs::install(nullptr);
    EXPECT_THROW(prefs::setInt("countLevelNum", 2), std::logic_error);
}

TEST_F(PrefsTest, ValuesOfOtherTypesReadAsTheFallback) {
    // Creates the file and its table, then closes, so that the INSERT below has somewhere to go.
    open()->setInt("LevelSelectionValue", 4);
    // Plants values the store's own setters cannot write. 4294967296 is 2 to the power of 32: cut
    // down to 32 bits it would read as 0 rather than as the fallback.
    sql(file(), "INSERT INTO prefs VALUES ('real', 2.5), ('blob', x'00ff'), ('null', NULL), "
                "('huge', 4294967296)");

    const auto store = open();
    EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 4);
    for (const char* key : {"real", "blob", "null", "huge"}) {
        // The key counts as present although neither getter can read its value; only the reads
        // fall back.
        EXPECT_TRUE(store->hasKey(key)) << key;
        EXPECT_EQ(store->getInt(key, -7), -7) << key;
        EXPECT_EQ(store->getString(key, "fallback"), "fallback") << key;
    }
    // An ordinary write replaces the unreadable value and makes the key usable again.
    store->setInt("huge", 1);
    EXPECT_EQ(store->getInt("huge", -7), 1);
    EXPECT_TRUE(errors().empty());
}

// A failed disk write (here: another process holds the write lock) keeps the value for this
// run and says which key was lost.
TEST_F(PrefsTest, FailedDiskWriteKeepsTheValueAndLogs) {
    const auto store = open();
    store->setInt("LevelSelectionValue", 3);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // Takes the write lock on the second connection and holds it until the ROLLBACK, so the
    // store's writes in between fail while its reads go on.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    clearTrace();
    store->setInt("LevelSelectionValue", 9);
    store->setString("language", "it");
    EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 9);
    EXPECT_EQ(store->getString("language", "default"), "it");
    const auto failures = errors();
    // One error for each of the two failed writes, in call order, so the first names
    // LevelSelectionValue and the second language.
    ASSERT_EQ(failures.size(), 2U) << trace_.str();
    EXPECT_NE(failures[0].find("LevelSelectionValue"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("locked"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("language"), std::string::npos) << failures[1];
    EXPECT_EQ(prefEvents().size(), 2U) << "the game's write happened, so it is traced";
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Once the disk works again, writes reach it.
    store->setInt("countLevelNum", 2);
    // Still the two old errors: the new write went through without adding one.
    EXPECT_EQ(errors().size(), 2U);
    const auto reopened = open();
    EXPECT_EQ(reopened->getInt("countLevelNum", 1), 2);
    // The file still holds 3. The 9 lived on in memory and was not written along with the later
    // successful write, so a reopened store does not see it.
    EXPECT_EQ(reopened->getInt("LevelSelectionValue", 1), 3);
}

TEST_F(PrefsTest, UnusableFolderGivesAWorkingStoreInMemory) {
    // Puts a plain file at the folder's own path, so the folder can be neither created nor
    // entered.
    writeBytes(folder_, "a file where the data folder should be");
    const auto store = open();
    store->setInt("LevelSelectionValue", 6);
    store->deleteAll();
    store->setString("language", "nl");
    EXPECT_EQ(store->getString("language", "default"), "nl");
    EXPECT_FALSE(store->hasKey("LevelSelectionValue"));
    // One error for the whole run, from the failed opening; the three changes after it add none.
    ASSERT_EQ(errors().size(), 1U) << trace_.str();
    EXPECT_NE(errors()[0].find(folder_.string()), std::string::npos) << errors()[0];
    // The file in the way belongs to someone else and must be left as it was.
    EXPECT_EQ(readBytes(folder_), "a file where the data folder should be");
    fs::remove(folder_);
}

// A real store with several pages of rows, closed cleanly, as bytes.
std::string realDatabase(const fs::path& folder) {
    {
        // 300 texts of 100 characters are 30,000 bytes before keys and overhead, which spreads the
        // rows over several pages of 4096 bytes.
        const auto store = PrefsStore::open(folder);
        for (int n = 0; n < 300; ++n)
            store->setString("key " + std::to_string(n),
                             std::string(100, static_cast<char>('a' + n % 26)));
    }
    // While a -wal file remains, the main file may lack the newest rows, and the bytes returned
    // here would not be the whole store.
    EXPECT_FALSE(fs::exists(folder / "prefs.sqlite-wal")) << "closing folds the journal in";
    return readBytes(folder / "prefs.sqlite");
}

std::string otherDatabase(const fs::path& folder, const char* schema) {
    const fs::path path = folder / "other.sqlite";
    // sqlite3_open creates the file but not its folder.
    fs::create_directories(folder);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs all the statements in the text, so a schema can create a table and fill it
    // in one call.
    EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << schema;
    sqlite3_close(db);
    return readBytes(path);
}

// One way to spoil the store's place. The name becomes part of the test's name, so it has to keep
// to letters, digits and underscores.
struct DamageCase {
    const char* name;
    // Returns the bytes to put where the store's file belongs; nullopt puts a directory there.
    std::optional<std::string> (*make)(const fs::path& scratch);
};

// GoogleTest finds this by its name and argument type when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.name;
}

std::optional<std::string> randomBytes(const fs::path&) {
    // The fixed seed gives the same 8192 bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(8192, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::optional<std::string> truncatedDatabase(const fs::path& scratch) {
    const std::string whole = realDatabase(scratch);
    EXPECT_GT(whole.size(), 8 * 4096U);
    // The size is a multiple of the page size, so half of it plus 100 ends inside a page: 40960
    // bytes would become 20580, five pages and 100 bytes. The header survives but promises more
    // pages than there are.
    return whole.substr(0, whole.size() / 2 + 100);
}

std::optional<std::string> headerOnly(const fs::path& scratch) {
    // An SQLite header takes 100 bytes, so 60 cut it short: the file begins correctly and ends
    // before the header does.
    return realDatabase(scratch).substr(0, 60);
}

std::optional<std::string> text(const fs::path&) {
    return std::string("LevelSelectionValue=3\nlanguage=fr\n");
}

std::optional<std::string> otherSchema(const fs::path& scratch) {
    // A sound SQLite file without a prefs table. The familiar key in the other table must not be
    // picked up as a setting.
    return otherDatabase(scratch, "CREATE TABLE settings(name TEXT, amount INTEGER);"
                                  "INSERT INTO settings VALUES ('LevelSelectionValue', 3);");
}

std::optional<std::string> wrongColumns(const fs::path& scratch) {
    // The table has the expected name but lacks the key and value columns, so checking for the
    // name alone would let it through.
    return otherDatabase(scratch, "CREATE TABLE prefs(id INTEGER PRIMARY KEY, data BLOB);"
                                  "INSERT INTO prefs VALUES (1, x'0102');");
}

std::optional<std::string> typedValueColumn(const fs::path& scratch) {
    // Table and column names are right, but a TEXT column would store the integer 2 as the text
    // "2", and getInt would no longer find it.
    return otherDatabase(scratch, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);");
}

std::optional<std::string> directory(const fs::path&) {
    return std::nullopt;
}

class DamagedStoreTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideAndPlayGoesOnWithDefaults) {
    // The scratch folder lies inside the test's folder, so TearDown removes it as well. movedAside
    // does not look into subfolders, so files there are not counted.
    const auto original = GetParam().make(folder_ / "scratch");
    // Cases that need no scratch space have not created the folder yet.
    fs::create_directories(folder_);
    if (original) {
        writeBytes(file(), *original);
    } else {
        // A directory in the file's place, with a file inside to show that it is moved whole.
        fs::create_directories(file());
        writeBytes(file() / "inside", "kept");
    }
    // Making the sample may have traced a store's work, which must not mix with the trace of the
    // opening under test.
    clearTrace();

    {
        const auto store = open();
        EXPECT_FALSE(store->hasKey("LevelSelectionValue"));
        EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 1);
        EXPECT_EQ(store->getString("language", "default"), "default");
        // Written to the fresh store, then looked for again after the reopening at the end, which
        // shows that the replacement is on disk and not just in memory.
        store->setInt("LevelSelectionValue", 2);
        EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 2);
    }

    const auto moved = movedAside();
    ASSERT_EQ(moved.size(), 1U);
    if (original) {
        EXPECT_EQ(readBytes(moved[0]), *original) << "the damaged file keeps its bytes";
    } else {
        EXPECT_EQ(readBytes(moved[0] / "inside"), "kept");
    }
    const auto logged = errors();
    ASSERT_EQ(logged.size(), 1U) << trace_.str();
    // The message has to name the old and the new place, so that a player can find the file that
    // was moved.
    EXPECT_NE(logged[0].find("stored settings in " + file().string() + " were damaged ("),
              std::string::npos)
        << logged[0];
    EXPECT_NE(logged[0].find("moved them to " + moved[0].string() + " and started with defaults"),
              std::string::npos)
        << logged[0];

    // The fresh store is a healthy one: it keeps the write and raises no further alarm.
    clearTrace();
    EXPECT_EQ(open()->getInt("LevelSelectionValue", 1), 2);
    EXPECT_TRUE(errors().empty()) << trace_.str();
    EXPECT_EQ(movedAside().size(), 1U);
}

// The last argument turns a case's name field into the end of the test name, so TextFile can be
// picked out by name instead of by number.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedStoreTest,
                         ::testing::Values(DamageCase{"RandomBytes", randomBytes},
                                           DamageCase{"TruncatedDatabase", truncatedDatabase},
                                           DamageCase{"HeaderOnly", headerOnly},
                                           DamageCase{"TextFile", text},
                                           DamageCase{"OtherSchema", otherSchema},
                                           DamageCase{"WrongColumns", wrongColumns},
                                           DamageCase{"TypedValueColumn", typedValueColumn},
                                           DamageCase{"Directory", directory}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A first start killed before its first write leaves an empty file, perhaps with a journal
// beside it. That is a new store, not damage: it opens quietly and keeps what is written.
TEST_F(PrefsTest, EmptyStoreFileOpensAsAFreshStore) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> sideFiles;
    };
    // Two 4096-byte pages of a real store serve as content for the side files. They are read
    // before the loop, since the loop deletes the scratch folder along with the rest.
    const std::string journal = realDatabase(folder_ / "scratch").substr(0, 8192);
    const Case cases[] = {
        {"alone", {}},
        {"with an empty journal", {{"-journal", ""}}},
        {"with a rollback journal", {{"-journal", journal}}},
        {"with a write-ahead log", {{"-wal", journal}, {"-shm", std::string(32768, '\0')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from nothing, or the side files and rows of the previous one would
        // still be there.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeBytes(file(), "");
        // SQLite finds its companions by adding to the full file name, giving "prefs.sqlite-wal"
        // and not a new extension.
        for (const auto& [suffix, bytes] : c.sideFiles)
            writeBytes(file().string() + suffix, bytes);
        clearTrace();
        {
            const auto store = open();
            EXPECT_FALSE(store->hasKey("countLevelNum"));
            store->setInt("countLevelNum", 2);
        }
        // The inner store has closed by now, so the 2 read below comes from the file and not from
        // the run that wrote it.
        const auto store = open();
        EXPECT_EQ(store->getInt("countLevelNum", 1), 2);
        EXPECT_TRUE(errors().empty()) << trace_.str();
        EXPECT_TRUE(movedAside().empty());
    }
}

// Takes write permission away from the store and its folder, and gives it back at the end so
// the folder can be cleaned up.
class ReadOnly {
  public:
    // The folder matters as much as the file, because its permission decides whether files can be
    // created or renamed in it. Mode 0555 keeps the right to enter, so the store can still be
    // read.
    ReadOnly(fs::path folder, fs::path file) : folder_(std::move(folder)), file_(std::move(file)) {
        chmod(file_.c_str(), 0444);
        chmod(folder_.c_str(), 0555);
    }
    // Runs when the test leaves its scope, also on a skip, and so before TearDown, whose
    // remove_all needs a writable folder.
    ~ReadOnly() {
        chmod(folder_.c_str(), 0755);
        chmod(file_.c_str(), 0644);
    }
    // A copy would give the permissions back as soon as it was destroyed, while the original still
    // counted on them.
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    // Root writes wherever it likes, so the case cannot be made.
    bool enforced() const { return access(folder_.c_str(), W_OK) != 0; }

  private:
    fs::path folder_;
    fs::path file_;
};

TEST_F(PrefsTest, ReadOnlyFolderKeepsTheStoredProgressAndWritesInMemory) {
    {
        const auto store = open();
        store->setInt("countLevelNum", 7);
        store->setString("language", "fr-ca");
    }
    // Taken away after the store above has closed, so the two values are complete in the main
    // file.
    const ReadOnly readOnly(folder_, file());
    if (!readOnly.enforced())
        GTEST_SKIP() << "permissions are not enforced for this user";
    const std::string before = readBytes(file());
    clearTrace();
    {
        const auto store = open();
        EXPECT_EQ(store->getInt("countLevelNum", 1), 7);
        EXPECT_EQ(store->getString("language", "default"), "fr-ca");
        // Reads start from the stored values, while changes stay in memory: 8 replaces 7 for this
        // run alone.
        store->setInt("countLevelNum", 8);
        store->setString("language", "de-de");
        EXPECT_EQ(store->getInt("countLevelNum", 1), 8);
        EXPECT_EQ(store->getString("language", "default"), "de-de");
        store->deleteAll();
        EXPECT_FALSE(store->hasKey("countLevelNum"));
        store->setInt("LevelSelectionValue", 3);
        EXPECT_EQ(store->getInt("LevelSelectionValue", 1), 3);
    }
    const auto logged = errors();
    // One error at opening covers the whole run; the writes and the erase do not repeat it.
    ASSERT_EQ(logged.size(), 1U) << trace_.str();
    EXPECT_NE(logged[0].find("changes will not be kept"), std::string::npos) << logged[0];
    // A file that cannot be written is not a damaged one, so nothing is moved.
    EXPECT_TRUE(movedAside().empty());
    EXPECT_EQ(readBytes(file()), before);
}

TEST_F(PrefsTest, CountersStopAtTheLargestInt) {
    constexpr int largest = std::numeric_limits<int>::max();
    // The last pair is the limit itself: 2147483647 plus one would overflow a signed int, which is
    // undefined, so the count stays where it is.
    const std::pair<int, int> cases[] = {
        {-1, 0}, {0, 1}, {24, 25}, {largest - 1, largest}, {largest, largest}};
    for (const auto& [value, next] : cases)
        EXPECT_EQ(platform::nextCount(value), next) << value;

    const auto store = open();
    store->setInt("countLevelNum", largest);
    // Two wins at the limit, so the store is read, counted and written twice and must hold
    // 2147483647 both times.
    for (int win = 0; win < 2; ++win)
        store->setInt("countLevelNum", platform::nextCount(store->getInt("countLevelNum", 1)));
    EXPECT_EQ(open()->getInt("countLevelNum", 1), largest);
}

TEST_F(PrefsTest, RepeatedDamageGetsDistinctNames) {
    fs::create_directories(folder_);
    const std::vector<std::string> contents = {"first damage", "second damage", "third damage"};
    for (const auto& bytes : contents) {
        writeBytes(file(), bytes);
        // The unnamed store opens, moves the damage aside, writes, and closes at the end of the
        // statement, so the next round overwrites a file nobody has open.
        open()->setInt("LevelSelectionValue", 2);
    }
    const auto moved = movedAside();
    ASSERT_EQ(moved.size(), contents.size());
    std::vector<std::string> found;
    // Three rounds can fall within one second and share a timestamp. The contents are compared
    // rather than the names: three different texts prove that no file replaced another.
    for (const auto& path : moved)
        found.push_back(readBytes(path));
    std::ranges::sort(found);
    EXPECT_EQ(found, (std::vector<std::string>{"first damage", "second damage", "third damage"}));
    EXPECT_EQ(errors().size(), 3U);
}

// A crash leaves the last writes in the -wal file; when the main file is damaged too, both
// move aside untouched (nothing folds the journal into the damaged file on the way).
TEST_F(PrefsTest, DamagedStoreMovesItsJournalFilesWithIt) {
    const std::string whole = realDatabase(folder_);
    // The child's write of 4 stays in the -wal file, because the kill prevents the clean close
    // that would fold it in.
    writeThenGetKilled(folder_, [](PrefsStore& store) { store.setInt("LevelSelectionValue", 4); });
    const fs::path wal = folder_ / "prefs.sqlite-wal";
    ASSERT_TRUE(fs::exists(wal));
    const std::string journal = readBytes(wal);
    // An empty journal would make the comparison at the end prove nothing.
    ASSERT_FALSE(journal.empty());
    const std::string damaged = whole.substr(0, whole.size() / 2);
    // Replaces the main file alone; the -wal file keeps the bytes read above.
    writeBytes(file(), damaged);
    clearTrace();

    const auto store = open();
    // The 4 in the journal is not carried over into the new store; it stays with the damaged file
    // it belongs to.
    EXPECT_FALSE(store->hasKey("LevelSelectionValue"));
    const auto moved = movedAside();
    ASSERT_EQ(moved.size(), 1U);
    EXPECT_EQ(readBytes(moved[0]), damaged);
    // The journal follows its database's new name, with "-wal" at the very end, so SQLite would
    // still pair the two.
    EXPECT_EQ(readBytes(moved[0].string() + "-wal"), journal);
    EXPECT_EQ(errors().size(), 1U) << trace_.str();
}

// Whatever a damaged sector or another program leaves in the file, opening it never crashes
// and always gives a store that reads and writes.
TEST_F(PrefsTest, CorruptedBytesNeverBreakTheStore) {
    const std::string whole = realDatabase(folder_ / "scratch");
    // A fixed seed, so a failing round meets the same damage on the next run.
    std::mt19937 random(2024);
    for (int round = 0; round < 60; ++round) {
        std::string bytes = whole;
        // Rounds 3, 7, 11 and so on, 15 of the 60, cut the file at a random length from nothing to
        // its full size. The others overwrite 1 to 16 bytes.
        if (round % 4 == 3) {
            bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(random));
        } else {
            const int flips = std::uniform_int_distribution<int>(1, 16)(random);
            for (int i = 0; i < flips; ++i) {
                // Mostly the header and the first pages, where the structure lives.
                const std::size_t end = i % 2 ? bytes.size() : 4096 * 3;
                // The distribution includes both ends, hence end - 1. Bytes with an even i land in
                // the first 12288 bytes, those with an odd i anywhere in the file.
                bytes[std::uniform_int_distribution<std::size_t>(0, end - 1)(random)] =
                    static_cast<char>(random());
            }
        }
        fs::remove_all(folder_ / "round");
        fs::create_directories(folder_ / "round");
        writeBytes(folder_ / "round" / "prefs.sqlite", bytes);

        const auto store = PrefsStore::open(folder_ / "round");
        // The result is ignored on purpose: the row may or may not have survived the damage, and
        // the read just has to return.
        store->getString("key 1", "x");
        store->setString("language", "es");
        EXPECT_EQ(store->getString("language", "default"), "es") << round;
        store->deleteAll();
        EXPECT_FALSE(store->hasKey("key 1")) << round;
    }
}

} // namespace
