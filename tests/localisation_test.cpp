// The active text set and the language choice: initial texts, applying a table, the device
// code table and how a desktop locale becomes a device code.

#include "core/Constant_Init.h"
#include "localisation/ConstantStrings.h"
#include "localisation/DeviceLanguage.h"
#include "localisation/LanguageTable.h"
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using game::Constant_Init;
using game::ConstantStrings;
using game::LanguageTables;

namespace {

struct InitialText {
    const char* key;
    const char* text;
};

// The active set's interface keys with the texts in force before any language is applied.
const InitialText initialTexts[] = {
    {"Mission_Selection", "Select  Mission"},
    {"Mission_Number", "Mission "},
    {"ComeOut", "Come out of the Car"},
    {"Shoot", "Shoot the Target Person"},
    {"NextTarget", "Target Next Person"},
    {"PreviousTarget", "Target Previous Person"},
    {"Help_Screen", "H  e  l  p"},
    {"Mission_Screen_Target", "Target"},
    {"Mission_Screen_Mission", "Mission"},
    {"Mission_Screen_Objective", "Objective"},
    {"Mission_Screen_Intel", "Intelligence Report"},
    {"Pause_String", "Game Paused"},
    {"Tap_to_ComeOut", "Tap to Come Out"},
    {"Tap_to_Shoot", "Tap to Shoot"},
    {"Tap_to_Next", "Tap to Next Target"},
    {"Loading_Text", "L o a d i n g . . . "},
    {"selectLanguage", "Select Language"},
    {"Mission_Accomplished", "Mission Accomplished"},
    {"Mission_Failed", "Mission Failed"},
    {"Mission_Target_Escaped", "Target Missed..."},
};

// The position is the language index passed to setLanguageStrings, and the writer below pairs it
// with the same position in game::languageFiles. The order must therefore stay in step with both.
const char* const languagePrefixes[] = {"en", "fr", "de", "da", "nl", "it", "es", "pt"};

// The text of `key` in fixture language `lang`. The Dutch fixture wraps every text in blanks, a
// line break and a zero-width space, which must all reach the set unchanged.
std::string fixtureText(int lang, const std::string& key) {
    // Prefix and key together make each text unique to its table and slot, such as
    // "es:Mission_Intel_07", so a wrong language or a wrong key shows up in a comparison.
    const std::string text = std::string(languagePrefixes[lang]) + ":" + key;
    return lang == 4 ? " " + text + "\n\xE2\x80\x8B " : text;
}

// Writes a double-quoted YAML scalar. A raw line break inside one would be folded on reading, so
// it is written as backslash and n; quotes and backslashes are escaped, and the bytes of the
// zero-width space pass through as they are.
std::string yamlQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Eight generated tables in a scratch content folder, loaded once for the whole test program.
class FixtureTables {
  public:
    // The process id in the folder name keeps test programs running at the same time from
    // overwriting or deleting each other's tables.
    FixtureTables()
        : dir_(fs::temp_directory_path() / ("localisation_test_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_ / "lang");
        for (int lang = 0; lang < 8; ++lang) {
            const auto& entry = game::languageFiles[static_cast<std::size_t>(lang)];
            // The stream is local to the loop body, so each file is flushed and closed before the
            // next one starts and before load reads the folder.
            std::ofstream out(dir_ / "lang" / entry.file, std::ios::binary);
            out << "language: " << languagePrefixes[lang] << "\ntable: " << entry.table
                << "\ntexts:\n";
            for (const auto& key : game::languageTableKeys())
                out << "  " << key << ": " << yamlQuoted(fixtureText(lang, key)) << "\n";
        }
        // Loading has to wait until all eight files exist, which is why the tables sit behind a
        // pointer filled here and not in the initialiser list.
        tables_ = std::make_unique<LanguageTables>(LanguageTables::load(dir_));
    }
    ~FixtureTables() {
        // The error_code overload reports a failed removal through its argument; the throwing one
        // could end the program from inside a destructor.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    const LanguageTables& tables() const { return *tables_; }

  private:
    fs::path dir_;
    std::unique_ptr<LanguageTables> tables_;
};

const LanguageTables& fixtureTables() {
    // Built on the first call and kept until the program exits, so the address handed to
    // installTables stays valid across tests. Const access lets the tests share it without
    // affecting each other.
    static const FixtureTables fixture;
    return fixture.tables();
}

// The 145 keys of the active set.
std::vector<std::string> activeSetKeys() {
    std::vector<std::string> keys;
    for (const auto& entry : initialTexts)
        keys.emplace_back(entry.key);
    // The 20 interface keys are followed by five fields for each of 25 missions: 20 + 125 = 145.
    // missionKey pads the number to two digits, so mission 7 yields keys ending in _07.
    for (int n = 1; n <= 25; ++n) {
        for (const auto field : game::missionTextFields)
            keys.push_back(game::missionKey(field, n));
    }
    return keys;
}

// Copies the texts into a map, so a snapshot taken before a change keeps the old values and can be
// compared with a later one.
std::map<std::string, std::string> activeSet() {
    std::map<std::string, std::string> set;
    for (const auto& key : activeSetKeys())
        set[key] = ConstantStrings::text(key);
    return set;
}

// What the set holds after fixture language `lang` is applied: every key from the table key of
// the same name, selectLanguage from Select_Language, Help_Screen untouched.
std::map<std::string, std::string> expectedSetAfter(int lang) {
    // Built from the fixture's naming rule alone, without reading the loaded tables, so an error
    // in loading cannot hide by appearing on both sides of the comparison.
    std::map<std::string, std::string> set;
    for (const auto& key : activeSetKeys()) {
        if (key == "Help_Screen")
            set[key] = "H  e  l  p";
        else if (key == "selectLanguage")
            set[key] = fixtureText(lang, "Select_Language");
        else
            set[key] = fixtureText(lang, key);
    }
    return set;
}

// The active set is static state shared by the whole program. Resetting on both sides of a test
// means neither the texts nor the installed tables depend on which tests ran before, and nothing
// is left for those that follow.
class ActiveSet : public testing::Test {
  protected:
    void SetUp() override { ConstantStrings::resetForTests(); }
    void TearDown() override { ConstantStrings::resetForTests(); }
};

} // namespace

TEST_F(ActiveSet, StartsWithTheEnglishInterfaceTextsAndNoMissionTexts) {
    for (const auto& entry : initialTexts)
        EXPECT_EQ(ConstantStrings::text(entry.key), entry.text) << entry.key;
    // The keys read the members screens use.
    EXPECT_EQ(&ConstantStrings::text("selectLanguage"), &ConstantStrings::selectLanguage);
    // Comparing addresses proves that the key leads to the member itself; comparing texts would
    // also pass for a separate copy that happened to be equal.
    EXPECT_EQ(&ConstantStrings::text("Help_Screen"), &ConstantStrings::Help_Screen);
    EXPECT_EQ(&ConstantStrings::text("Mission_Target_Escaped"),
              &ConstantStrings::Mission_Target_Escaped);
    EXPECT_EQ(&ConstantStrings::text("Mission_Intel_07"),
              &ConstantStrings::mission(7).Mission_Intel);
    // The array counts from zero while keys and mission() count from one, so index 24 is mission
    // 25.
    EXPECT_EQ(&ConstantStrings::text("Mission_Failed_Reason_25"),
              &ConstantStrings::missions[24].Mission_Failed_Reason);
    for (int n = 1; n <= 25; ++n)
        EXPECT_TRUE(ConstantStrings::mission(n).Mission_Target.empty()) << n;
}

TEST_F(ActiveSet, ResetRestoresEveryInitialText) {
    // German is applied first so that the reset has something to undo in both the interface and
    // the mission texts.
    ConstantStrings::installTables(&fixtureTables());
    ConstantStrings::setLanguageStrings(2);
    ConstantStrings::resetForTests();
    for (const auto& entry : initialTexts)
        EXPECT_EQ(ConstantStrings::text(entry.key), entry.text) << entry.key;
    EXPECT_TRUE(ConstantStrings::mission(25).Mission_Failed_Reason.empty());
    // Reset also uninstalls the tables.
    ConstantStrings::setLanguageStrings(3);
    EXPECT_EQ(ConstantStrings::Mission_Selection, "Select  Mission");
}

TEST_F(ActiveSet, StartUpFillsTheMissionsWithEnglishAndKeepsTheInterfaceTexts) {
    // The table is passed directly and nothing is installed, so this step works on its own before
    // any language is chosen.
    ConstantStrings::initialiseMissionTexts(fixtureTables().table(0));
    for (int n = 1; n <= 25; ++n) {
        const auto& mission = ConstantStrings::mission(n);
        EXPECT_EQ(mission.Mission_Target, fixtureText(0, game::missionKey("Mission_Target", n)));
        EXPECT_EQ(mission.Mission_Intel, fixtureText(0, game::missionKey("Mission_Intel", n)));
        EXPECT_EQ(mission.Mission_Objective,
                  fixtureText(0, game::missionKey("Mission_Objective", n)));
        EXPECT_EQ(mission.Mission_Complete_Reason,
                  fixtureText(0, game::missionKey("Mission_Complete_Reason", n)));
        EXPECT_EQ(mission.Mission_Failed_Reason,
                  fixtureText(0, game::missionKey("Mission_Failed_Reason", n)));
    }
    // The fixture's English differs from the initial texts ("en:Shoot" against "Shoot the Target
    // Person"), so an interface text taken from the table would be noticed here.
    for (const auto& entry : initialTexts)
        EXPECT_EQ(ConstantStrings::text(entry.key), entry.text) << entry.key;
}

TEST_F(ActiveSet, EnglishThenFrenchLeavesOnlyFrenchAndTheHelpTitle) {
    ConstantStrings::installTables(&fixtureTables());
    ConstantStrings::setLanguageStrings(0);
    ConstantStrings::setLanguageStrings(1);
    const auto set = activeSet();
    EXPECT_EQ(set, expectedSetAfter(1));
    EXPECT_EQ(ConstantStrings::Help_Screen, "H  e  l  p");
    // The comparison above already rules out leftovers; this loop names the exact key when an
    // English text has survived.
    for (const auto& [key, text] : set)
        EXPECT_EQ(text.find("en:"), std::string::npos) << key;
}

TEST_F(ActiveSet, EveryIndexAppliesItsOwnTableOverAnother) {
    ConstantStrings::installTables(&fixtureTables());
    for (int lang = 0; lang < 8; ++lang) {
        // Three steps further round the eight languages is a different one each time: for 6 it is
        // (6 + 3) % 8 = 1. A key that the second call failed to replace would then still carry the
        // other language's prefix.
        ConstantStrings::setLanguageStrings((lang + 3) % 8);
        ConstantStrings::setLanguageStrings(lang);
        EXPECT_EQ(activeSet(), expectedSetAfter(lang)) << "language " << lang;
        // Reads the member directly as well, without going through the key lookup that activeSet
        // uses.
        EXPECT_EQ(ConstantStrings::Mission_Selection, fixtureText(lang, "Mission_Selection"));
    }
}

TEST_F(ActiveSet, MissionNGetsSlotNAndSlotsAbove25AppearNowhere) {
    ConstantStrings::installTables(&fixtureTables());
    ConstantStrings::setLanguageStrings(6);
    EXPECT_EQ(ConstantStrings::mission(1).Mission_Target, "es:Mission_Target_01");
    EXPECT_EQ(ConstantStrings::mission(7).Mission_Intel, "es:Mission_Intel_07");
    EXPECT_EQ(ConstantStrings::mission(25).Mission_Failed_Reason, "es:Mission_Failed_Reason_25");
    // Fixture texts end with their table key, so a text taken from slot 26 would end in "_26".
    // This works for Spanish, index 6, but would miss Dutch texts, which end in padding.
    for (const auto& [key, text] : activeSet()) {
        for (int slot = 26; slot <= 40; ++slot)
            EXPECT_FALSE(text.ends_with("_" + std::to_string(slot))) << key << " holds " << text;
    }
}

TEST_F(ActiveSet, ApplyingTheSameLanguageTwiceChangesNothing) {
    ConstantStrings::installTables(&fixtureTables());
    // Dutch has the padded texts, so trimming or adding to them on a second pass would change the
    // snapshot.
    ConstantStrings::setLanguageStrings(4);
    const auto once = activeSet();
    ConstantStrings::setLanguageStrings(4);
    EXPECT_EQ(activeSet(), once);
    EXPECT_EQ(once, expectedSetAfter(4));
}

TEST_F(ActiveSet, AnIndexOutsideZeroToSevenChangesNothing) {
    ConstantStrings::installTables(&fixtureTables());
    // Starting from Italian makes a fall back to English, French or the initial texts visible as a
    // change.
    ConstantStrings::setLanguageStrings(5);
    const auto before = activeSet();
    // 8 and -1 lie just outside the valid range; the two extremes would expose arithmetic on the
    // index done before it is checked.
    for (const int lang : {8, -1, 100, INT_MIN, INT_MAX}) {
        ConstantStrings::setLanguageStrings(lang);
        EXPECT_EQ(activeSet(), before) << lang;
    }
}

TEST_F(ActiveSet, WithoutInstalledTablesNothingIsApplied) {
    // SetUp has just reset the set, so no tables are installed and even the valid indices 0 to 7
    // must leave it alone.
    const auto before = activeSet();
    for (int lang = 0; lang < 8; ++lang)
        ConstantStrings::setLanguageStrings(lang);
    EXPECT_EQ(activeSet(), before);
}

TEST_F(ActiveSet, RejectsKeysAndMissionsItDoesNotHave) {
    // Select_Language belongs to the language tables, while the active set spells it
    // selectLanguage. The others show that case matters and that a mission number needs exactly
    // two digits from 01 to 25: "_07" is a key, "_7" and "_007" are not.
    for (const char* key :
         {"Select_Language", "help_screen", "Mission_Target_26", "Mission_Target_00",
          "Mission_Target_7", "Mission_Target_007", "Mission_Target_-1", "mission_target_07",
          "Mission_Target", "Mission_Target_", ""})
        EXPECT_THROW(ConstantStrings::text(key), std::out_of_range) << key;
    for (const int n : {0, 26, -1})
        EXPECT_THROW(ConstantStrings::mission(n), std::out_of_range) << n;
}

// --- Language choice from the device code ------------------------------------------------------

namespace {

// Runs on an in-memory store, so the user's stored preferences are not involved. The installed
// store and SelectLanguage are both global, hence the clean-up after each test.
class DeviceLanguageChoice : public testing::Test {
  protected:
    void SetUp() override {
        store_ = platform::PrefsStore::inMemory();
        platform::prefs::install(store_.get());
    }
    void TearDown() override {
        // prefs holds only a raw pointer to a store this fixture owns, so it must be uninstalled
        // before store_ is destroyed with the fixture.
        platform::prefs::install(nullptr);
        Constant_Init::SelectLanguage = 1;
    }
    std::unique_ptr<platform::PrefsStore> store_;
};

struct CodeCase {
    const char* code;
    std::optional<int> language; // nothing: the choice stays as it was
};

// Matching is exact: upper case, an underscore or a surrounding blank prevents it. An unlisted
// region does not fall back to its language, so "es-mx" chooses nothing although "es" does, and
// German is known only with a region. Two tests below share these rows.
const CodeCase codeCases[] = {
    {"en", 0},    {"fr", 1},       {"fr-fr", 1},  {"fr-ca", 1}, {"fr-ch", 1},  {"fr-lu", 1},
    {"fr-be", 1}, {"de-de", 2},    {"de-at", 2},  {"de-li", 2}, {"de-lu", 2},  {"de-ch", 2},
    {"da", 3},    {"nl", 4},       {"nl-nl", 4},  {"nl-be", 4}, {"it", 5},     {"it-it", 5},
    {"it-ch", 5}, {"es", 6},       {"es-es", 6},  {"pt", 7},    {"pt-pt", 7},  {"pt-br", 7},
    {"de", {}},   {"en-us", {}},   {"da-dk", {}}, {"EN", {}},   {"Fr-CA", {}}, {"fr_CA", {}},
    {"", {}},     {"default", {}}, {" en", {}},   {"en ", {}},  {"es-mx", {}},
};

} // namespace

TEST_F(DeviceLanguageChoice, StoredCodeChoosesItsLanguageOrLeavesTheChoice) {
    for (const auto& c : codeCases) {
        // Two starting values are needed to tell "unchanged" from "set to that value". With 1
        // alone, a code wrongly read as French would pass; starting from 6, "en-us" must leave 6.
        for (const int before : {1, 6}) {
            store_->setString("language", c.code);
            Constant_Init::SelectLanguage = before;
            ConstantStrings::setSystemLanguage();
            EXPECT_EQ(Constant_Init::SelectLanguage, c.language.value_or(before))
                << "\"" << c.code << "\" from " << before;
        }
    }
}

TEST_F(DeviceLanguageChoice, NoStoredCodeKeepsFrench) {
    Constant_Init::SelectLanguage = 1;
    ConstantStrings::setSystemLanguage();
    EXPECT_EQ(Constant_Init::SelectLanguage, 1);
    // Looking the code up must not write a default into the store.
    EXPECT_FALSE(store_->hasKey("language"));
}

// Checks the lookup by itself, without the store or SelectLanguage; here an unknown code gives an
// empty optional.
TEST(DeviceCodeTable, LooksUpExactCodes) {
    for (const auto& c : codeCases)
        EXPECT_EQ(game::languageForDeviceCode(c.code), c.language) << "\"" << c.code << "\"";
}

TEST(DeviceCodeFromLocale, DerivesTheCodeTheHostLayerStores) {
    struct Case {
        const char* locale;
        std::optional<std::string> code;
    };
    // Anything from the dot or the at sign on is dropped. A listed region is kept ("fr_CA" gives
    // "fr-ca"), another falls back to the bare language ("fr_CI" gives "fr"). German has no bare
    // code and falls back to "de-de", while English and Danish lose their region. Each code
    // expected here also chooses a language in codeCases.
    const Case cases[] = {
        {"fr_CA.UTF-8", "fr-ca"},
        {"fr_FR", "fr-fr"},
        {"fr_BE@euro", "fr-be"},
        {"fr_CI.UTF-8", "fr"},
        {"en_US", "en"},
        {"en_GB.UTF-8", "en"},
        {"en", "en"},
        {"de_BE", "de-de"},
        {"de_AT.UTF-8@euro", "de-at"},
        {"de_CH.utf8", "de-ch"},
        {"de", "de-de"},
        {"es_MX", "es"},
        {"es_ES.UTF-8", "es-es"},
        {"pt_BR.UTF-8", "pt-br"},
        {"pt_AO", "pt"},
        {"da_DK", "da"},
        {"da_DK.ISO-8859-1", "da"},
        {"nl_BE.UTF-8", "nl-be"},
        {"nl_AW", "nl"},
        {"it_CH", "it-ch"},
        {"it_SM", "it"},
        // The portable locale speaks English, whatever its codeset.
        {"C", "en"},
        {"C.UTF-8", "en"},
        {"C.utf8", "en"},
        {"C.ISO-8859-1", "en"},
        {"POSIX", "en"},
        {"CC", std::nullopt},
        {"C_FR", std::nullopt},
        {"", std::nullopt},
        {"ja_JP", std::nullopt},
        {"ja_JP.UTF-8", std::nullopt},
        {"sv_SE", std::nullopt},
        {".UTF-8", std::nullopt},
        {"_", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::deviceCodeFromLocale(c.locale), c.code) << "\"" << c.locale << "\"";
}

namespace {

// Sets or clears the three locale variables for one test and puts them back afterwards.
class LocaleEnvironment : public testing::Test {
  protected:
    // The values are copied into strings because a later setenv may invalidate what getenv
    // returned. An empty optional records a variable that was not set, which differs from one set
    // to an empty text.
    void SetUp() override {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            set(name.c_str(), value ? value->c_str() : nullptr);
    }
    // A null value removes the variable; the final 1 lets setenv replace an existing value.
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static constexpr const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace

TEST_F(LocaleEnvironment, TakesTheFirstSetVariable) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::optional<std::string> code;
    };
    // An empty variable counts as unset: with "" in the first two, LANG decides and gives "fr-ca".
    // LC_ALL comes before LC_MESSAGES, and that before LANG. Once a variable has decided, a later
    // one is not tried, so "ja_JP.UTF-8" gives no code despite the French LANG.
    const Case cases[] = {
        {nullptr, nullptr, "de_AT.UTF-8", "de-at"},
        {nullptr, "pt_BR.UTF-8", "en_US.UTF-8", "pt-br"},
        {"it_IT.UTF-8", "pt_BR.UTF-8", "en_US.UTF-8", "it-it"},
        {"", "", "fr_CA.UTF-8", "fr-ca"},
        {"", "nl_NL", "", "nl-nl"},
        // The first set variable decides, even when the game lacks its language.
        {"C.UTF-8", nullptr, "fr_FR.UTF-8", "en"},
        {nullptr, "POSIX", "fr_FR.UTF-8", "en"},
        {nullptr, "ja_JP.UTF-8", "fr_FR.UTF-8", std::nullopt},
        {nullptr, nullptr, nullptr, std::nullopt},
        {"", "", "", std::nullopt},
    };
    // All three variables are set or cleared for each case, so neither the host's locale nor the
    // previous row can influence the result.
    for (const auto& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        // The message prints "-" for a cleared variable, which keeps it apart from an empty one.
        EXPECT_EQ(game::deviceCodeFromEnvironment(), c.code)
            << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcMessages ? c.lcMessages : "-") << " / "
            << (c.lang ? c.lang : "-");
    }
}
