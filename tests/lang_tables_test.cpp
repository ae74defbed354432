// Language tables: the checker that guards every table file, and the eight real tables with
// the texts that must be exactly as the game shows them.

#include "localisation/LanguageTable.h"
#include "platform/content_error.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using game::LanguageTable;
using game::LanguageTables;
using platform::ContentError;

namespace {

// Builds language tables as lists of text lines, damages them in known ways and checks that the
// loader refuses each with the right file, line and key. One helper makes a valid table whose line
// numbers can be computed from the key list, so a test changes single lines and still knows where
// the error must point. Tables that have to be read from disk go to a scratch folder shared by the
// process. The last part loads the game's own tables from the content folder and compares their
// texts byte for byte, using the language index to pick both the file and the expected column.
const fs::path contentDir = SNIPER_CONTENT_DIR;

// A scratch folder of this test process, removed at the end.
class ScratchDir {
  public:
    // The process id in the name keeps test processes that run at the same time from writing to,
    // or removing, each other's folder. A folder that already exists is accepted.
    ScratchDir()
        : path_(fs::temp_directory_path() / ("lang_tables_test_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        // The overload with an error code reports a failed removal instead of throwing, and an
        // exception leaving a destructor would end the process.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    // Makes missing parent folders first, so a name such as mislabelled/lang/french.yaml works.
    // Binary mode keeps the bytes as given, which the malformed UTF-8 cases rely on. The stream is
    // a temporary that closes at the end of its statement, so the file is complete when its path
    // is returned.
    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path file = path_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

  private:
    fs::path path_;
};

// Created on first use, shared by the tests of the process and removed when statics are destroyed.
// Tests have to keep to file names or subfolders of their own, because nothing is cleared between
// them.
const ScratchDir& scratch() {
    static const ScratchDir dir;
    return dir;
}

// A valid table, one text per line: line 1 language, 2 table, 3 "texts:", then key i of the
// key list on line 4 + i.
std::vector<std::string> validTableLines(const std::string& table = "Constant_Strings_English") {
    // Each text contains its own key, so a value stored under the wrong key shows up in a
    // comparison.
    std::vector<std::string> lines{"language: Testish", "table: " + table, "texts:"};
    for (const auto& key : game::languageTableKeys())
        lines.push_back("  " + key + ": \"text of " + key + "\"");
    return lines;
}

// Line numbers count from one, so the line numbered n is element n - 1 of the vector.
constexpr int firstTextLine = 4;

int lineOfKey(const std::string& key) {
    const auto& keys = game::languageTableKeys();
    const auto found = std::find(keys.begin(), keys.end(), key);
    return firstTextLine + static_cast<int>(found - keys.begin());
}

// The last line gets a line break too, and an empty list gives an empty text, which is how the
// empty file case is made.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    // The search resumes one byte after each match, so overlapping matches count as well: "aa" is
    // found twice in "aaa". A zero width space cannot overlap itself, so its count is exact.
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(LanguageTableKeys, AreTheInterfaceKeysThenFortySlotsOfFive) {
    const std::array<std::string, 19> interfaceKeys{
        "Mission_Selection",
        "Mission_Number",
        "ComeOut",
        "Shoot",
        "NextTarget",
        "PreviousTarget",
        "Mission_Screen_Target",
        "Mission_Screen_Mission",
        "Mission_Screen_Objective",
        "Mission_Screen_Intel",
        "Select_Language",
        "Pause_String",
        "Tap_to_ComeOut",
        "Tap_to_Shoot",
        "Tap_to_Next",
        "Loading_Text",
        "Mission_Accomplished",
        "Mission_Failed",
        "Mission_Target_Escaped",
    };
    const auto& keys = game::languageTableKeys();
    // 19 interface keys and 40 slots of 5 texts make 219. This is an ASSERT because the offset of
    // 19 and the element accesses below need a list that is long enough.
    ASSERT_EQ(keys.size(), 219u);
    EXPECT_TRUE(std::equal(interfaceKeys.begin(), interfaceKeys.end(), keys.begin()));

    std::set<std::string> expectedSlots;
    for (int slot = 1; slot <= 40; ++slot) {
        // Slot numbers have two digits: 7 becomes "07" and 40 stays "40".
        const std::string nn = (slot < 10 ? "0" : "") + std::to_string(slot);
        for (const char* field : {"Mission_Target_", "Mission_Intel_", "Mission_Objective_",
                                  "Mission_Complete_Reason_", "Mission_Failed_Reason_"})
            expectedSlots.insert(field + nn);
    }
    // Comparing sets leaves the order within the slots open, apart from the first and last key
    // checked below. Duplicates are still caught: 200 entries remain after the first 19, and they
    // must form a set of 200 different names.
    const std::set<std::string> slots(keys.begin() + 19, keys.end());
    EXPECT_EQ(slots, expectedSlots);
    EXPECT_EQ(keys[19], "Mission_Target_01");
    EXPECT_EQ(keys.back(), "Mission_Failed_Reason_40");
}

TEST(Utf8Check, FindsTheFirstMalformedSequence) {
    struct Case {
        const char* name;
        std::string bytes;
        // Offset of the byte where the first malformed sequence starts, not of the byte that
        // breaks it. In the cut-off "caf" row the lead byte at 3 is named, and in the row where an
        // ASCII letter interrupts a three-byte sequence the answer is 0. Well-formed text gives
        // nullopt.
        std::optional<std::size_t> firstBad;
    };
    // Good and bad rows meet at the limits: U+D7FF and U+E000 pass while the surrogates between
    // them fail, and U+10FFFF passes while the next code point fails. Some literals are split
    // because a hex escape takes in every hex digit that follows, so the "c" of "costa" would
    // otherwise become part of the escape.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"ascii with line break", "Kill him.\nNow", std::nullopt},
        {"two-byte letter", "S\xC3\xA9lectionnez", std::nullopt},
        {"right single quotation mark",
         "D\xE2\x80\x99"
         "costa",
         std::nullopt},
        {"zero width space", "\xE2\x80\x8B", std::nullopt},
        {"highest code point", "\xF4\x8F\xBF\xBF", std::nullopt},
        {"last before surrogates", "\xED\x9F\xBF", std::nullopt},
        {"first after surrogates", "\xEE\x80\x80", std::nullopt},
        {"lone continuation byte", "ab\x80", 2},
        {"overlong two-byte slash", "a\xC0\xAF", 1},
        {"overlong two-byte C1", "\xC1\xBF", 0},
        {"overlong three-byte", "\xE0\x80\xAF", 0},
        {"overlong four-byte", "\xF0\x80\x80\xAF", 0},
        {"high surrogate", "ok\xED\xA0\x80", 2},
        {"low surrogate", "\xED\xBF\xBF", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0},
        {"byte FF", "x\xFF", 1},
        {"cut-off at the end", "caf\xC3", 3},
        {"cut-off three-byte", "\xE2\x80", 0},
        {"continuation replaced by ascii",
         "\xE2\x80"
         "a",
         0},
        {"bad after good", "\xC3\xA9\xC3", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::firstInvalidUtf8(c.bytes), c.firstBad) << c.name;
}

TEST(LanguageTableCheck, AcceptsACompleteTableAndKeepsTextsExactly) {
    auto lines = validTableLines();
    // The doubled backslash puts a backslash and an n into the YAML, and the double-quoted form
    // turns them into a line break. The blanks at both ends and the zero width space must survive
    // as well.
    lines[static_cast<std::size_t>(lineOfKey("Mission_Intel_03") - 1)] =
        "  Mission_Intel_03: \" two\\nlines \xE2\x80\x8B \"";
    // Quotes with nothing between them are a valid empty text. A key with nothing after its colon
    // is a different case and is refused in the next test.
    lines[static_cast<std::size_t>(lineOfKey("Mission_Target_04") - 1)] = "  Mission_Target_04: ''";
    const auto table = LanguageTable::parse(joinLines(lines), "inline.yaml");
    EXPECT_EQ(table.language(), "Testish");
    EXPECT_EQ(table.tableName(), "Constant_Strings_English");
    EXPECT_EQ(table.text("Loading_Text"), "text of Loading_Text");
    // The slot is passed as a plain number and joined to the name, so 40 reads
    // Mission_Failed_Reason_40.
    EXPECT_EQ(table.missionText("Mission_Failed_Reason", 40), "text of Mission_Failed_Reason_40");
    EXPECT_EQ(table.text("Mission_Intel_03"), " two\nlines \xE2\x80\x8B ");
    EXPECT_EQ(table.text("Mission_Target_04"), "");
    // An unknown key throws instead of giving an empty text, which could not be told from the text
    // that Mission_Target_04 really holds here.
    EXPECT_THROW(table.text("Help_Screen"), std::out_of_range);
}

// Every case starts from a fresh valid table, damages it once and loads it from a file of its own.
// A table that is wrongly accepted is recorded with ADD_FAILURE, which does not return, so the
// remaining cases still run.
TEST(LanguageTableCheck, RejectsFaultyTablesNamingFileLineAndKey) {
    using Lines = std::vector<std::string>;
    // Vector index of the key's line, right only while nothing above it has been inserted or
    // erased.
    const auto at = [](const std::string& key) {
        return static_cast<std::size_t>(lineOfKey(key) - 1);
    };
    // The returned function runs later, in the loop, so it captures copies of the key, the value
    // and the helper; references to the parameters would dangle by then. The value is put in as
    // raw YAML, so each case brings its own quotes, or leaves them out on purpose.
    const auto setValue = [at](const std::string& key, const std::string& rawValue) {
        return [=](Lines& lines) { lines[at(key)] = "  " + key + ": " + rawValue; };
    };
    struct Case {
        const char* name;
        std::function<void(Lines&)> mutate;
        int line;
        // Key the error has to name. It is empty when the document as a whole is at fault, and the
        // expected message then has no key part either.
        std::string field;
    };
    // 4 + 219 = 223, where a line appended to the valid table lands.
    const int end = firstTextLine + 219; // the line after the last text
    const Case cases[] = {
        {"missing last slot text",
         [&](Lines& l) { l.erase(l.begin() + at("Mission_Failed_Reason_40")); }, firstTextLine,
         "Mission_Failed_Reason_40"},
        {"missing interface text", [&](Lines& l) { l.erase(l.begin() + at("Select_Language")); },
         firstTextLine, "Select_Language"},
        {"extra slot 41", [](Lines& l) { l.push_back("  Mission_Target_41: \"x\""); }, end,
         "Mission_Target_41"},
        {"key of the active set only",
         [&](Lines& l) { l.insert(l.begin() + at("Shoot"), "  Help_Screen: \"H  e  l  p\""); },
         lineOfKey("Shoot"), "Help_Screen"},
        {"misspelt key", [&](Lines& l) { l[at("Mission_Intel_07")] = "  Mission_intel_07: \"x\""; },
         lineOfKey("Mission_Intel_07"), "Mission_intel_07"},
        {"duplicate slot key", [](Lines& l) { l.push_back("  Mission_Intel_07: \"again\""); }, end,
         "Mission_Intel_07"},
        {"duplicate interface key",
         [&](Lines& l) {
             l.insert(l.begin() + at("Mission_Number"), "  Mission_Selection: \"x\"");
         },
         lineOfKey("Mission_Number"), "Mission_Selection"},
        {"cut-off UTF-8", setValue("Mission_Intel_07", "\"caf\xC3\""),
         lineOfKey("Mission_Intel_07"), "Mission_Intel_07"},
        {"overlong UTF-8", setValue("Mission_Intel_07", "\"a\xC0\xAF\""),
         lineOfKey("Mission_Intel_07"), "Mission_Intel_07"},
        {"UTF-8 surrogate", setValue("Tap_to_Next", "\"\xED\xA0\x80\""), lineOfKey("Tap_to_Next"),
         "Tap_to_Next"},
        {"UTF-8 above U+10FFFF", setValue("Mission_Failed_Reason_25", "plain \xF4\x90\x80\x80"),
         lineOfKey("Mission_Failed_Reason_25"), "Mission_Failed_Reason_25"},
        {"lone continuation byte", setValue("Mission_Target_01", "'\x80'"),
         lineOfKey("Mission_Target_01"), "Mission_Target_01"},
        {"list instead of text", setValue("Mission_Objective_03", "[a, b]"),
         lineOfKey("Mission_Objective_03"), "Mission_Objective_03"},
        {"map instead of text", setValue("Mission_Objective_03", "{a: b}"),
         lineOfKey("Mission_Objective_03"), "Mission_Objective_03"},
        {"no text at all",
         [&](Lines& l) { l[at("Mission_Objective_03")] = "  Mission_Objective_03:"; },
         lineOfKey("Mission_Objective_03"), "Mission_Objective_03"},
        {"broken YAML: bad indentation",
         [&](Lines& l) { l[at("Mission_Objective_05")] = "   Mission_Objective_05: \"y\""; },
         lineOfKey("Mission_Objective_05"), "Mission_Objective_05"},
        {"broken YAML: tab indentation",
         [&](Lines& l) { l[at("Mission_Objective_05")] = "\tMission_Objective_05: \"y\""; },
         lineOfKey("Mission_Objective_05"), "Mission_Objective_05"},
        {"broken YAML: junk after a quoted text", setValue("Mission_Intel_05", "\"y\" z"),
         lineOfKey("Mission_Intel_05"), "Mission_Intel_05"},
        {"missing language", [](Lines& l) { l.erase(l.begin()); }, 1, "language"},
        {"missing table", [](Lines& l) { l.erase(l.begin() + 1); }, 1, "table"},
        {"missing texts", [](Lines& l) { l.resize(2); }, 1, "texts"},
        {"empty language", [](Lines& l) { l[0] = "language: \"\""; }, 1, "language"},
        {"table name not a text", [](Lines& l) { l[1] = "table: [a]"; }, 2, "table"},
        {"texts not a map",
         [](Lines& l) {
             l.resize(2);
             l.push_back("texts: [a, b]");
         },
         3, "texts"},
        {"unknown top-level key", [](Lines& l) { l.push_back("version: 2"); }, end, "version"},
        {"duplicate top-level key", [](Lines& l) { l.push_back("language: Other"); }, end,
         "language"},
        {"not a map at all",
         [](Lines& l) {
             // A list at the top has no key to name, hence the empty field.
             l = {"- a", "- b"};
         },
         1, ""},
        {"empty file", [](Lines& l) { l.clear(); }, 1, ""},
    };
    // Gives each case its own file name in the shared scratch folder.
    int number = 0;
    for (const auto& c : cases) {
        auto lines = validTableLines();
        c.mutate(lines);
        const fs::path file =
            scratch().write("faulty_" + std::to_string(++number) + ".yaml", joinLines(lines));
        try {
            LanguageTable::load(file);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), file.string()) << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
            EXPECT_EQ(e.field(), c.field) << c.name << ": " << e.what();
            const std::string located = file.string() + ":" + std::to_string(c.line) + ": " +
                                        (c.field.empty() ? "" : c.field + ": ");
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test; a match further on does not count.
            EXPECT_EQ(std::string(e.what()).rfind(located, 0), 0u) << c.name << ": " << e.what();
        }
    }
}

TEST(LanguageTableCheck, NamesAnUnknownKeyWithBadBytesReadably) {
    auto lines = validTableLines();
    // The colon after the C3 byte leaves a two-byte sequence cut off inside the key itself, so the
    // error cannot repeat the key as it stands.
    lines.push_back("  Bad\xC3: \"x\"");
    try {
        LanguageTable::parse(joinLines(lines), "bad.yaml");
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        // Four readable characters, a backslash followed by xC3, are expected in place of the one
        // raw byte. That keeps the whole message valid UTF-8, which the next line checks.
        EXPECT_EQ(e.field(), "Bad\\xC3");
        EXPECT_EQ(game::firstInvalidUtf8(e.what()), std::nullopt);
    }
}

TEST(LanguageTableCheck, ReportsAFileThatCannotBeRead) {
    // A file that does not exist and a folder given in place of a file. Neither yields any text,
    // so the line is 0, a number that no real line has.
    for (const fs::path& file : {scratch().path() / "no_such_table.yaml", scratch().path()}) {
        try {
            LanguageTable::load(file);
            ADD_FAILURE() << file << " accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), file.string());
            EXPECT_EQ(e.line(), 0);
        }
    }
}

TEST(LanguageTableCheck, NeverCrashesOnHostileInput) {
    const std::string valid = joinLines(validTableLines());
    // Cuts of a valid table: only the whole file is a table.
    for (std::size_t cut = 0; cut < valid.size(); cut += 11)
        EXPECT_THROW(LanguageTable::parse(valid.substr(0, cut), "cut.yaml"), ContentError) << cut;
    // Without this the cuts would prove little, since a parser that refuses everything would pass
    // them too.
    EXPECT_NO_THROW(LanguageTable::parse(valid, "whole.yaml"));

    // Very deep nesting, an alias inside its own anchor, an alias to nothing, zero bytes, keys
    // that are not plain texts, an odd YAML version and two documents in one text. The two strings
    // with zero bytes state their length, 11 and 18, because building them from the bare literal
    // would stop at the first zero.
    const std::vector<std::string> hostile{
        "texts: " + std::string(100000, '['),
        std::string(50000, '{') + "a",
        "texts: &a {Mission_Target_01: *a}",
        "texts: *nothing",
        std::string("\xFF\xFE\x00\x00garbage", 11),
        std::string("language: \0English", 18),
        "? [complex, key]\n: value",
        "texts:\n  ? [complex, key]\n  : value",
        "%YAML 9.9\n---\nlanguage: x",
        "--- a\n--- b",
    };
    // The exception type matters here: an error of another type, such as one raised by a YAML
    // library, fails the check just as acceptance does.
    for (const auto& text : hostile)
        EXPECT_THROW(LanguageTable::parse(text, "hostile.yaml"), ContentError)
            << text.substr(0, 40);

    // Random damage may leave a valid table; anything else must be a ContentError.
    std::mt19937 random(20240611);
    // Draws an int and narrows it afterwards, because the standard does not define this
    // distribution for char types. The generator above has a fixed seed, so a failing run can be
    // repeated with the same standard library.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int run = 0; run < 50; ++run) {
        // Damage starts from the valid text in each run and does not pile up. Two of the five
        // changes may hit the same place, and a byte may be replaced by its own value, so a run
        // can change fewer than five bytes.
        std::string text = valid;
        for (int flips = 0; flips < 5; ++flips)
            text[random() % text.size()] = static_cast<char>(byte(random));
        // Both acceptance and a ContentError are fine. Any other exception passes this handler and
        // fails the test.
        try {
            LanguageTable::parse(text, "noise.yaml");
        } catch (const ContentError&) {
        }
    }
}

TEST(LanguageTablesLoad, RejectsAFileThatNamesAnotherTable) {
    const fs::path folder = scratch().path() / "mislabelled";
    for (std::size_t lang = 0; lang < game::languageFiles.size(); ++lang) {
        // Index 1 is the French file, which gets the German table name here; the other files carry
        // the names that belong to them.
        const std::string table(lang == 1 ? "Constant_Strings_German"
                                          : game::languageFiles[lang].table);
        scratch().write("mislabelled/lang/" + std::string(game::languageFiles[lang].file),
                        joinLines(validTableLines(table)));
    }
    try {
        LanguageTables::load(folder);
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), (folder / "lang" / "french.yaml").string());
        // The table name is on the second line of a generated table, so the error points at the
        // name and not at the start of the file.
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.field(), "table");
    }
    // With French put right below and Portuguese removed, the missing file is the only fault left,
    // and the second load must name that one.
    fs::remove(folder / "lang" / "portuguese.yaml");
    scratch().write("mislabelled/lang/french.yaml",
                    joinLines(validTableLines("Constant_Strings_French")));
    try {
        LanguageTables::load(folder);
        FAIL() << "accepted without portuguese.yaml";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), (folder / "lang" / "portuguese.yaml").string());
    }
}

TEST(LanguageTablesLoad, NamesTheFirstFaultyFileInLanguageOrderWhicheverIsReadFirst) {
    // French is large and broken near its end, Danish small and broken at once, Portuguese
    // missing: French is told, though its read finishes last.
    const fs::path folder = scratch().path() / "several_faults";
    for (std::size_t lang = 0; lang < game::languageFiles.size(); ++lang) {
        // The indexes used below are 1 for French, 3 for Danish and 7 for Portuguese. The other
        // files are valid.
        auto lines = validTableLines(std::string(game::languageFiles[lang].table));
        // Forty comment lines of over 200 characters add some 8000 bytes without changing what the
        // table says. They go in before the last text, so the fault stays at the very end.
        if (lang == 1)
            for (int copy = 0; copy < 40; ++copy)
                lines.insert(lines.end() - 1, "  # " + std::string(200, 'x'));
        // Three more blanks put the last key out of line with the keys above it, which breaks the
        // YAML only there.
        if (lang == 1)
            lines.back() = "   " + lines.back();
        // The opened list is never closed, so this file fails within two lines.
        if (lang == 3)
            lines = {"language: [", "broken"};
        // Portuguese is not written at all, which makes it the missing file.
        if (lang != 7)
            scratch().write("several_faults/lang/" + std::string(game::languageFiles[lang].file),
                            joinLines(lines));
    }
    // If the answer depended on which read finished first, a single attempt could come out right
    // by chance.
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            LanguageTables::load(folder);
            FAIL() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), (folder / "lang" / "french.yaml").string()) << e.what();
        }
    }
}

// --- The real tables -------------------------------------------------------------------------

namespace {

// The columns have to follow the order of game::languageFiles, because the tests use one index for
// both.
struct InterfaceRow {
    const char* key;
    // A row with fewer than eight texts would still compile and leave null pointers at its end,
    // which cannot be compared with a string. A new language therefore needs an entry in every
    // row.
    std::array<const char*, 8> texts; // by language index
};

// The interface texts of all eight tables, exactly as shown.
const InterfaceRow interfaceRows[] = {
    {"Mission_Selection",
     {"Select  Mission", "Sélectionnez mission", "Wählen Mission", "Vælg Mission",
      "Selecteer Missie", "selezionare missione", "Seleccione Misión", "Selecionar Missão"}},
    {"Mission_Number",
     {"Mission ", "Mission", "Mission", "Mission", "Missie", "missione ", "Misión", "Missão"}},
    {"ComeOut",
     {"Come out from car", "Sortez de la voiture", "kommen aus dem Auto", "Kom ud af bilen",
      "Kom uit de auto", "Vieni fuori da auto", "Salid de en coche", "Saí do carro"}},
    {"Shoot",
     {"Shoot", "tourner", "schießen", "Skyd", "schieten", "sparare", "disparar", "atirar"}},
    {"NextTarget",
     {"Next Target", "prochaine cible", "Nächstes Ziel", "næste mål", "volgende doel",
      "prossimo obiettivo", "próximo objetivo", "próximo Target"}},
    {"PreviousTarget",
     {"Previous Target", "La cible précédente", "Zurück Target", "tidligere mål", "Vorige doel",
      "precedente obiettivo", "El objetivo anterior", "Target anterior"}},
    {"Mission_Screen_Target",
     {"Target", "La cible", "Ziel", "mål", "doel", "obiettivo", "Destino", "Target"}},
    {"Mission_Screen_Mission",
     {"Mission", "Mission", "Mission", "Mission", "Missie", "missione", "Misión", "Missão"}},
    {"Mission_Screen_Objective",
     {"Objective", "Objectif", "Ziel", "Mål", "Doelstelling", "obiettivo", "Objetivo", "Objetivo"}},
    {"Mission_Screen_Intel",
     {"Intelligence Report", "rapport de renseignement", "Geheimdienstbericht",
      "efterretningsrapport", "intelligentie verslag", "rapporto dell'intelligence",
      "Informe de Inteligencia", "Relatório de Inteligência"}},
    {"Select_Language",
     {"select language", "sélectionnez la langue", "wählen Sie die Sprache", "vælg sprog",
      "selecteer taal", "selezionare la lingua", "seleccionar idioma", "selecione o idioma"}},
    {"Pause_String",
     {"Game Paused", "jeu en pause", "Spiel angehalten", "spil pause", "Game gepauzeerd",
      "Gioco in pausa", "Juego En pausa", "Game pausa"}},
    {"Tap_to_ComeOut",
     {"Tap to Come Out", "Appuyez pour Come Out", "Tippen Sie auf, herauskommen",
      "Tryk for at komme ud", "Tik om op Come Out", "toccare per venire fuori", "Toque para salir",
      "Toque para sair"}},
    {"Tap_to_Shoot",
     {"Tap to Shoot", "Touchez à tirer", "Tippen Sie auf, schießen", "Tryk for at skyde",
      "Tik om te schieten", "toccare per sparare", "Toque para disparar", "Toque para atirar"}},
    {"Tap_to_Next",
     {"Tap to Next Target", "Appuyez pour cible suivante", "Tippen Sie, um das nächste Ziel",
      "Tryk for at næste mål", "Tik om op Next doel", "Tocca al prossimo obiettivo",
      "Toque al siguiente destino", "Toque para alvo seguinte"}},
    {"Loading_Text",
     {"L o a d i n g . . . ", "chargement...", "Beladung...", "lastning...", "het laden...",
      "caricamento. . . ", "sobreprima...", "Carregando..."}},
    {"Mission_Accomplished",
     {"Mission Accomplished", "Mission accomplie", "Mission erfüllt", "Mission gennemført",
      "Missie geslaagd", "missione compiuto", "Misión cumplida", "Missão Cumprida"}},
    {"Mission_Failed",
     {"Mission Failed", "Mission Impossible", "Mission fehlgeschlagen", "Mission mislykkedes",
      "missie is mislukt", "missione mancato", "missão falhou", "missão falhada"}},
    {"Mission_Target_Escaped",
     {"Target Escaped...", "La cible s'est échappé ...", "Ziel Entkommen ...", "mål undslap ...",
      "Doel Ontsnapte ...", "Obiettivo escape...", "target escapó ...", "Target Escapou ..."}},
};

// The slot number selects the two texts to compare, Mission_Target and Mission_Objective of that
// slot.
struct BriefingRow {
    int slot;
    const char* target;
    const char* objective;
};

// The comparison is exact, so capitals, typographic apostrophes and the blanks around line breaks
// have to be copied as they are in the table. The two literals of slot 9 join into one text. Only
// slots 1 to 25 are listed; this list says nothing about 26 to 40.
const BriefingRow englishBriefings[] = {
    {1, "Parker Junior", "Kill him"},
    {2, "Aaron Joe", "Kill him."},
    {3, "2 Board Members", "Shoot them before they leave"},
    {4, "Rival Gangs", "Kill the gangsters. Leave no survivors."},
    {5, "Mr. Clay", "Eliminate him and don’t harm the innocent people."},
    {6, "Chief of Police", "Blast him and his car."},
    {7, "Policeman", "Kill anyone who harms our client."},
    {8, "A Guy", "Kill him but make it look like an accident."},
    {9, "A couple",
     "Eliminate them both. And give a word in the area\n that this kind of behavior is not "
     "tolerated any more."},
    {10, "Smugglers", "Raid the place and Kill them all."},
    {11, "KIller Narin", "Make him learn how to die. But it should \nlook like an accident."},
    {12, "Land Owner", "Kill him and his men on the vast grounds."},
    {13, "2 Mobsters", "Kill both of them."},
    {14, "Killer Car", "Make sure he survives."},
    {15, "3 Spy agents", "Eliminate them all, do not allow anyone to escape."},
    {16, "Mr.Joe Tucker", "Kill him and the rival when they both meet in a park."},
    {17, "Greg Butler", "Shoot him when he appears out of the court after\n the final hearing."},
    {18, "Rival Spy", "Kill him."},
    {19, "Red Car", "Blast the car."},
    {20, "Container Trucks", "Destroy all trucks."},
    {21, "Corrupt Leader", "Kill the politician when he addresses a gather \noutside his house."},
    {22, "Market thugs", "Kill all the thugs on your way."},
    {23, "John D’costa", "Annihilate him"},
    {24, "Robert Brothers", "Kill them both"},
    {25, "3 Security Men", "Kill the 3 security men and the rest is dealt by \nthe other team."},
};

// Collects every missing file instead of stopping at the first, so one failure message can name
// them all.
std::vector<std::string> missingTableFiles() {
    std::vector<std::string> missing;
    for (const auto& entry : game::languageFiles) {
        if (!fs::exists(contentDir / "lang" / entry.file))
            missing.emplace_back(entry.file);
    }
    return missing;
}

// Covers the language name, the table name and all the texts, so a character that strayed into a
// header value is counted too. Key names are not searched.
std::size_t countInTable(const LanguageTable& table, std::string_view part) {
    std::size_t count = countOf(table.language(), part) + countOf(table.tableName(), part);
    for (const auto& key : game::languageTableKeys())
        count += countOf(table.text(key), part);
    return count;
}

// The three UTF-8 bytes of U+200B, written as escapes because the character itself is invisible in
// an editor.
const std::string zeroWidthSpace = "\xE2\x80\x8B";

} // namespace

// The parameter is a language index from 0 to 7. It selects the file here and the column of
// interfaceRows in the test.
class RealLanguageTable : public testing::TestWithParam<int> {
  protected:
    // Loads this test's table; nothing when its file is missing (the test then fails).
    std::optional<LanguageTable> loadIfPresent() const {
        const auto& entry = game::languageFiles[static_cast<std::size_t>(GetParam())];
        const fs::path file = contentDir / "lang" / entry.file;
        // Looking first turns a missing file into an empty result, so the test can say plainly
        // which file is absent instead of ending in a ContentError.
        if (!fs::exists(file))
            return std::nullopt;
        return LanguageTable::load(file, entry.table);
    }
};

TEST_P(RealLanguageTable, LoadsWithItsExactInterfaceTexts) {
    const int lang = GetParam();
    const auto table = loadIfPresent();
    // FAIL returns from the test body, so the code below can use the table without checking it
    // again.
    if (!table)
        FAIL() << game::languageFiles[static_cast<std::size_t>(lang)].file << " is missing";
    for (const auto& row : interfaceRows)
        EXPECT_EQ(table->text(row.key), row.texts[static_cast<std::size_t>(lang)]) << row.key;
    // Only the English and Italian counter labels leave room before the number.
    EXPECT_EQ(table->text("Mission_Number").ends_with(' '), lang == 0 || lang == 5);
    // The checker itself accepts an empty quoted text, as the inline table earlier shows, so the
    // real tables need this check of their own.
    for (const auto& key : game::languageTableKeys())
        EXPECT_FALSE(table->text(key).empty()) << key;
}

// The end of Range is left out, so this runs indexes 0 to 7.
INSTANTIATE_TEST_SUITE_P(
    AllLanguages, RealLanguageTable, testing::Range(0, 8),
    [](const testing::TestParamInfo<int>& caseInfo) {
        // GoogleTest takes only letters, digits and underscores in these names, so the part from
        // the dot on is cut off: french.yaml becomes french.
        std::string name(game::languageFiles[static_cast<std::size_t>(caseInfo.param)].file);
        return name.substr(0, name.find('.'));
    });

TEST(RealLanguageTables, EnglishBriefingsAndFirstTwoSlots) {
    const fs::path file = contentDir / "lang" / "english.yaml";
    // A missing table is a failure and not a skip, so an incomplete content folder cannot pass
    // unnoticed.
    if (!fs::exists(file))
        FAIL() << "english.yaml is missing";
    const auto table = LanguageTable::load(file, "Constant_Strings_English");
    for (const auto& row : englishBriefings) {
        EXPECT_EQ(table.missionText("Mission_Target", row.slot), row.target) << row.slot;
        EXPECT_EQ(table.missionText("Mission_Objective", row.slot), row.objective) << row.slot;
    }
    EXPECT_EQ(table.text("Mission_Intel_01"),
              "Guy from the Drug Mafia. He is selling on \nthe other mafia.");
    EXPECT_EQ(table.text("Mission_Complete_Reason_01"), "Impressed! with your first mission");
    EXPECT_EQ(table.text("Mission_Failed_Reason_01"), "Target Missed!");
    // The blanks on either side of the line breaks belong to the text: some breaks have one
    // before, some one after, and tidying them would fail this check.
    EXPECT_EQ(table.text("Mission_Intel_02"),
              "There is a word that this man is responsible\n for the blasts in the city last "
              "week. Make sure\n he never repeats that again. \nHe likes wearing red");
    EXPECT_EQ(table.text("Mission_Complete_Reason_02"), "He will never repeat it again...");
    EXPECT_EQ(table.text("Mission_Failed_Reason_02"), "You missed the target!");
}

TEST(RealLanguageTables, FrenchSlotFourTargetKeepsItsBlankAndZeroWidthSpaces) {
    const fs::path file = contentDir / "lang" / "french.yaml";
    if (!fs::exists(file))
        FAIL() << "french.yaml is missing";
    const auto table = LanguageTable::load(file, "Constant_Strings_French");
    const std::string& target = table.text("Mission_Target_04");
    // The text begins with a blank, its own key name, another blank and then the two zero width
    // spaces.
    EXPECT_TRUE(target.starts_with(" Mission_Target_04 " + zeroWidthSpace + zeroWidthSpace))
        << target;
    // The opening takes 19 characters and the two zero width spaces 3 bytes each, 25 bytes in all.
    // Anything longer means that words follow.
    EXPECT_GT(target.size(), std::string(" Mission_Target_04 ").size() + 6) << "no French words";
    EXPECT_EQ(countOf(target, zeroWidthSpace), 2u);
    // Two in this text and two in the whole table together mean that no other French text holds
    // one.
    EXPECT_EQ(countInTable(table, zeroWidthSpace), 2u);
}

TEST(RealLanguageTables, DutchHoldsEightZeroWidthSpaces) {
    const fs::path file = contentDir / "lang" / "dutch.yaml";
    if (!fs::exists(file))
        FAIL() << "dutch.yaml is missing";
    const auto table = LanguageTable::load(file, "Constant_Strings_Dutch");
    // A total for the whole table; which texts hold the eight is not checked.
    EXPECT_EQ(countInTable(table, zeroWidthSpace), 8u);
}

TEST(RealLanguageTables, NoOtherTableHoldsZeroWidthSpaces) {
    // Leaves out index 1, French, and index 4, Dutch, whose counts are checked above.
    for (const int lang : {0, 2, 3, 5, 6, 7}) {
        const auto& entry = game::languageFiles[static_cast<std::size_t>(lang)];
        const fs::path file = contentDir / "lang" / entry.file;
        // Passed over here because LoadsWithItsExactInterfaceTexts already fails for a missing
        // file.
        if (!fs::exists(file))
            continue;
        EXPECT_EQ(countInTable(LanguageTable::load(file, entry.table), zeroWidthSpace), 0u)
            << entry.file;
    }
}

TEST(RealLanguageTables, AllEightLoadTogether) {
    const auto missing = missingTableFiles();
    // Checked before loading, since load throws for a missing file and its error names just one.
    if (!missing.empty()) {
        std::string list;
        for (const auto& file : missing)
            list += " " + file;
        FAIL() << "missing:" << list;
    }
    const auto tables = LanguageTables::load(contentDir);
    // Stops the test on a wrong count, so the loop below does not ask for tables that are not
    // there.
    ASSERT_EQ(tables.all().size(), 8u);
    // Tables are fetched by index, so each has to sit at the position its file has in
    // languageFiles.
    for (std::size_t lang = 0; lang < 8; ++lang)
        EXPECT_EQ(tables.table(static_cast<int>(lang)).tableName(),
                  game::languageFiles[lang].table);
}
