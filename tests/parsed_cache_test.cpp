// The cache of parsed content files: what comes back is what the YAML reader makes of the file
// as it is now (its lines and quotes too, which the content checks report), a changed file or
// build reads afresh, a damaged entry is read afresh and replaced, and a bad file fails exactly
// as it does without the cache.

#include "localisation/LanguageTable.h"
#include "platform/content_error.h"
#include "platform/scene/content.h"
#include "platform/scene/parsed_cache.h"

#include "support/named_cases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::ContentError;
using platform::ParsedCache;
using platform::Value;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Every part of a tree, written out independently of the cache's own encoding.
std::string dump(const Value& v) {
    std::ostringstream out;
    out << static_cast<int>(v.kind) << (v.quoted ? "q" : "") << "@" << v.line;
    switch (v.kind) {
    case Value::Kind::Null:
        break;
    case Value::Kind::Scalar:
        out << "'" << v.scalar << "'";
        break;
    case Value::Kind::List:
        out << "[";
        for (const Value& item : v.items)
            out << dump(item) << ",";
        out << "]";
        break;
    case Value::Kind::Map:
        // Entries are written in the order the tree holds them, so a map that came back reordered
        // would not compare equal.
        out << "{";
        for (const auto& [key, value] : v.entries)
            out << "'" << key << "':" << dump(value) << ",";
        out << "}";
        break;
    }
    return out.str();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string rather than an error.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What throwing `f` says, or "" when it does not throw.
std::string faultOf(const std::function<void()>& f) {
    // Any other kind of exception passes through and fails the test, so a fault of the wrong type
    // cannot be taken for a content fault.
    try {
        f();
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

// A tree with every kind of value, quotes, anchors and lines past the first.
const std::string kEveryKind = "name: Crate\n"
                               "quoted: \"12\"\n"
                               "nothing: ~\n"
                               "list: [1, 'two', {three: 3}]\n"
                               "base: &b {x: 1.5, y: [a, b]}\n"
                               "copy: *b\n"
                               "text: caf\xC3\xA9 with spaces\n"
                               "empty: \"\"\n"
                               "nested:\n"
                               "  - - deep\n"
                               "    - er\n";

// Gives each test an empty folder of its own process and a cache installed for the whole program.
// Tests reach that cache through parse(), as a content reader would, or through cache_ to store,
// load and take notes directly.
class ParsedCacheTest : public ::testing::Test {
  protected:
    ParsedCacheTest()
        : folder_(fs::temp_directory_path() / ("parsed_cache_" + std::to_string(::getpid()))) {
        // A run that died before its destructor may have left entries under the same process id,
        // and they would upset the file counts.
        fs::remove_all(folder_);
        install("build 1");
    }
    ~ParsedCacheTest() override {
        // The installed pointer refers to cache_, which is destroyed after this body, so it has to
        // be withdrawn first.
        platform::parsedCache::install(nullptr);
        fs::remove_all(folder_);
    }
    // Starts a new cache, by default over the same folder, so entries already on disk stay there
    // for the new one to accept or refuse. Notes not yet taken go with the old cache.
    void install(const std::string& build, const fs::path& folder = {}) {
        // emplace destroys the old cache in place, so nothing may be installed while that happens.
        platform::parsedCache::install(nullptr);
        cache_.emplace(folder.empty() ? folder_ / "sniper" : folder, build);
        platform::parsedCache::install(&*cache_);
    }
    // The text is handed in, so the path need not name a real file; it tells entries apart. The
    // middle argument is the name that faults show, and it stays the same whatever the path.
    Value parse(const std::string& text, const fs::path& path = "/content/scenes/Level.yaml") {
        return platform::parseYamlCached(text, "scenes/Level.yaml", path);
    }
    std::size_t files() const {
        // With an error code, a folder that was not created yet reads as empty and the count is 0,
        // instead of an exception.
        std::error_code ec;
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder_ / "sniper", ec)) {
            EXPECT_EQ(entry.path().extension(), ".bin") << "a part file was left";
            ++n;
        }
        return n;
    }

    fs::path folder_;
    // Optional so that install() can rebuild it in place with another build or folder.
    std::optional<ParsedCache> cache_;
};

TEST_F(ParsedCacheTest, EveryContentFileComesBackAsTheYAMLReaderReadsIt) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SNIPER_CONTENT_DIR)) {
        if (entry.path().extension() != ".yaml")
            continue;
        ++count;
        const std::string text = readText(entry.path());
        // The name given here differs from the one in parse(), which does no harm because dump()
        // writes no file name.
        const std::string read = dump(platform::parseYaml(text, "f.yaml"));
        EXPECT_EQ(dump(parse(text, entry.path())), read) << entry.path() << " (first read)";
        EXPECT_EQ(dump(parse(text, entry.path())), read) << entry.path() << " (from the cache)";
    }
    // One entry for each file read: had two paths shared an entry, the count would be lower, and
    // the second read of a file must not add another.
    EXPECT_EQ(files(), count);
    EXPECT_THAT(cache_->takeNotes(), IsEmpty());
}

TEST_F(ParsedCacheTest, AnEntryServesOnlyTheSameBytesReadByTheSameCode) {
    // What is stored is what comes back, unparsed: a tree unlike the text's.
    const std::string text = "a: 1\nb: [x, y]\n";
    Value stored;
    stored.kind = Value::Kind::Scalar;
    stored.scalar = "from the cache";
    stored.line = 7;
    cache_->store("yaml", "/content/scenes/Level.yaml", text, stored);
    EXPECT_EQ(dump(parse(text)), dump(stored));

    struct Case {
        std::string name;
        std::string text;
        fs::path path;
        std::string build;
    };
    // Each case departs from the stored entry in one respect: its bytes, its path or its build.
    // The first keeps the length, so comparing sizes would not be enough to notice it.
    const std::vector<Case> cases{
        {"one byte changed, same size", "a: 2\nb: [x, y]\n", "/content/scenes/Level.yaml",
         "build 1"},
        {"a byte more", "a: 1\nb: [x, y]\n\n", "/content/scenes/Level.yaml", "build 1"},
        {"the same file in another content folder", text, "/elsewhere/scenes/Level.yaml",
         "build 1"},
        {"another build of the readers", text, "/content/scenes/Level.yaml", "build 2"},
    };
    for (const Case& c : cases) {
        // The round before may have replaced the entry or left another build installed, so each
        // one stores the odd tree again under build 1.
        install("build 1");
        cache_->store("yaml", "/content/scenes/Level.yaml", text, stored);
        install(c.build);
        // A wrong match would give the scalar "from the cache" here instead of the map that the
        // text holds.
        EXPECT_EQ(dump(parse(c.text, c.path)), dump(platform::parseYaml(c.text, "f.yaml")))
            << c.name;
        // An entry that does not match is an ordinary miss, not damage, so nothing is noted.
        EXPECT_THAT(cache_->takeNotes(), IsEmpty()) << c.name;
    }
    // Nor does what a language table made of the same bytes stand for their tree.
    install("build 1");
    EXPECT_FALSE(cache_->load("language table", "/content/scenes/Level.yaml", text));
}

TEST_F(ParsedCacheTest, ADamagedEntryIsReadAfreshAndReplaced) {
    using Bytes = std::string;
    struct Case {
        std::string name;
        std::function<void(Bytes&)> damage;
    };
    const std::vector<Case> cases{
        {"empty", [](Bytes& b) { b.clear(); }},
        {"cut in its mark", [](Bytes& b) { b.resize(3); }},
        {"cut in its header", [](Bytes& b) { b.resize(20); }},
        {"cut in the tree", [](Bytes& b) { b.resize(b.size() / 2 + 40); }},
        {"its last byte cut", [](Bytes& b) { b.pop_back(); }},
        {"a byte more", [](Bytes& b) { b.push_back('\0'); }},
        {"a byte of the tree changed", [](Bytes& b) { b[b.size() - 30] ^= 0x20; }},
        {"its checksum changed", [](Bytes& b) { b.back() ^= 1; }},
        {"another mark", [](Bytes& b) { b[0] = 'X'; }},
    };
    const std::string read = dump(platform::parseYaml(kEveryKind, "f.yaml"));
    for (const Case& c : cases) {
        // The first round writes the entry; later rounds find the one that the round before had
        // replaced.
        parse(kEveryKind);
        const fs::path file = cache_->fileOf("yaml", "/content/scenes/Level.yaml");
        Bytes bytes = readText(file);
        // The damages count on this size: at 101 bytes, half plus 40 is 90, still a cut, and the
        // byte 30 from the end exists.
        ASSERT_GT(bytes.size(), 100u);
        c.damage(bytes);
        // The temporary stream closes at the end of this statement, so the damaged bytes are on
        // disk before the next read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

        EXPECT_EQ(dump(parse(kEveryKind)), read) << c.name;
        // Exactly one note per round from the same cache, so taking the notes must also clear
        // them.
        EXPECT_THAT(cache_->takeNotes(), ElementsAre(HasSubstr("is damaged"))) << c.name;
        // Loads directly, because parse() would read the text afresh and hide an entry that had
        // not been replaced.
        const auto rewritten = cache_->load("yaml", "/content/scenes/Level.yaml", kEveryKind);
        ASSERT_TRUE(rewritten) << c.name;
        EXPECT_EQ(dump(*rewritten), read) << c.name;
    }
    // Nine rounds of damage leave one file: a replacement takes the place of the old entry and
    // leaves no partly written file beside it.
    EXPECT_EQ(files(), 1u);
}

TEST_F(ParsedCacheTest, TheEncodingReadsBackWholeOrNotAtAll) {
    const Value tree = platform::parseYaml(kEveryKind, "f.yaml");
    const std::vector<std::uint8_t> bytes = platform::encodeValue(tree);
    const auto back = platform::decodeValue(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(dump(*back), dump(tree));
    // Tries every shorter length, from no bytes at all to one byte missing, so no cut may pass for
    // a smaller but complete tree.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(platform::decodeValue(std::span(bytes).first(size))) << "cut at " << size;

    // Lists inside lists far deeper than any content, and a count far beyond the bytes: refused
    // without running out of stack or memory.
    const std::vector<std::uint8_t> deep(200000, 2);
    EXPECT_FALSE(platform::decodeValue(deep));
    const std::vector<std::uint8_t> huge{2, 1, 0xff, 0xff, 0xff, 0xff, 0x0f, 0};
    EXPECT_FALSE(platform::decodeValue(huge));
}

TEST_F(ParsedCacheTest, ABrokenFileFailsAsItDoesWithoutTheCache) {
    // The good file was read and kept; then it was edited and broken.
    parse(kEveryKind);
    // The last two begin with the whole text of the kept file, so an entry matched by its
    // beginning alone would wrongly serve them.
    const std::vector<std::string> broken{
        "a: [1, 2\n",
        "a: 1\n  b: 2\n",
        "a: 1\na: 2\n",
        "a: *nowhere\n",
        kEveryKind + "nested: again\n",
        kEveryKind + "\tbad: tab\n",
    };
    for (const std::string& text : broken) {
        const std::string plain = faultOf([&] { platform::parseYaml(text, "scenes/Level.yaml"); });
        // Makes sure the text really fails; otherwise two empty strings would compare equal below
        // and prove nothing.
        ASSERT_THAT(plain, HasSubstr("scenes/Level.yaml:")) << text;
        EXPECT_EQ(faultOf([&] { parse(text); }), plain) << text;
        // A second try must fail alike, which shows that the failed read left nothing behind to be
        // served.
        EXPECT_EQ(faultOf([&] { parse(text); }), plain) << text << " (again)";
    }
    // What was kept is still the good file's.
    EXPECT_TRUE(cache_->load("yaml", "/content/scenes/Level.yaml", kEveryKind));
    EXPECT_THAT(cache_->takeNotes(), IsEmpty());
}

TEST_F(ParsedCacheTest, AFolderThatCannotBeWrittenCostsOneNoteAndNothingElse) {
    // A folder cannot be created beneath a plain file, whatever rights the user running the test
    // has.
    std::ofstream(folder_.string() + "-file") << "a file where the folder would go";
    install("build 1", folder_.string() + "-file/sniper");
    EXPECT_EQ(dump(parse(kEveryKind)), dump(platform::parseYaml(kEveryKind, "f.yaml")));
    // A second file at another path meets the same obstacle, yet the cache must not note it again.
    EXPECT_EQ(dump(parse("a: 1\n", "/content/other.yaml")),
              dump(platform::parseYaml("a: 1\n", "f.yaml")));
    EXPECT_THAT(cache_->takeNotes(), ElementsAre(HasSubstr("cannot be written")));
    // This file lies beside folder_, not inside it, so the destructor would not remove it.
    fs::remove(folder_.string() + "-file");
}

TEST_F(ParsedCacheTest, LanguageTablesComeBackAsCheckedAndBadOnesFailAsBefore) {
    // Withdraws the cache without destroying it, so the tables to compare against come straight
    // from their files.
    platform::parsedCache::install(nullptr);
    const auto plain = game::LanguageTables::load(SNIPER_CONTENT_DIR);
    platform::parsedCache::install(&*cache_);
    for (const char* read : {"first read", "from the cache"}) {
        const auto cached = game::LanguageTables::load(SNIPER_CONTENT_DIR);
        ASSERT_EQ(cached.all().size(), plain.all().size());
        for (std::size_t lang = 0; lang < plain.all().size(); ++lang) {
            const auto& a = plain.all()[lang];
            const auto& b = cached.all()[lang];
            EXPECT_EQ(b.language(), a.language()) << read;
            EXPECT_EQ(b.tableName(), a.tableName()) << read;
            for (const std::string& key : game::languageTableKeys())
                EXPECT_EQ(b.text(key), a.text(key)) << read << ": " << key;
        }
    }
    // Two loads of all the languages leave one entry per table.
    EXPECT_EQ(files(), plain.all().size());

    // A table checked and kept, then edited: its faults are told as without the cache; and a
    // kept table asked for under another name is refused as it always was.
    const fs::path file = folder_ / "english.yaml";
    const std::string good = readText(fs::path(SNIPER_CONTENT_DIR) / "lang" / "english.yaml");
    // Rewrites the one file, puts the cache in or out of use, and returns the fault, or "" when
    // the table loads. The path stays the same, so every call meets the entry kept for it.
    const auto loadAs = [&](const std::string& text, const char* table, bool cached) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        platform::parsedCache::install(cached ? &*cache_ : nullptr);
        return faultOf([&] { game::LanguageTable::load(file, table); });
    };
    // The first three change the bytes. The last keeps them and asks for another table name, so
    // matching bytes alone must not be enough to accept it.
    const std::vector<std::pair<std::string, const char*>> faulty{
        {good + "  Shoot: \"again\"\n", "Constant_Strings_English"},
        {good.substr(0, good.size() / 2), "Constant_Strings_English"},
        {good + "version: 2\n", "Constant_Strings_English"},
        {good, "Constant_Strings_French"},
    };
    for (const auto& [text, table] : faulty) {
        // Puts a good entry in place before each faulty load, so that the cache has something it
        // could wrongly serve.
        EXPECT_EQ(loadAs(good, "Constant_Strings_English", true), "");
        const std::string without = loadAs(text, table, false);
        ASSERT_THAT(without, HasSubstr(file.string() + ":")) << table;
        EXPECT_EQ(loadAs(text, table, true), without) << table;
    }
    EXPECT_THAT(cache_->takeNotes(), IsEmpty());
}

} // namespace
