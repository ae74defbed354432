#pragma once
// The eight language tables: one YAML file per language under content/lang/, each holding the
// same 219 texts. A table is checked completely when it loads, so a bad file stops the game at
// start-up with the file, line and key named instead of showing a wrong or empty text later.

#include "platform/scene/value.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr int interfaceKeyCount = 19;
inline constexpr int missionSlotCount = 40;
inline constexpr int missionTextsPerSlot = 5;
inline constexpr int languageTableKeyCount =
    interfaceKeyCount + missionSlotCount * missionTextsPerSlot;

// The five texts of a mission slot, as key prefixes ("Mission_Intel" + "_07").
inline constexpr std::array<std::string_view, missionTextsPerSlot> missionTextFields{
    "Mission_Target", "Mission_Intel", "Mission_Objective", "Mission_Complete_Reason",
    "Mission_Failed_Reason"};

// "Mission_Intel", 7 -> "Mission_Intel_07".
std::string missionKey(std::string_view field, int slot);

// Every key of a table in table order: the 19 interface keys, then slot 01's five texts, slot
// 02's, ... up to slot 40.
const std::vector<std::string>& languageTableKeys();

// Offset of the first byte that does not belong to a well-formed UTF-8 sequence (overlong
// forms, surrogates, code points above U+10FFFF and cut-off sequences are all malformed);
// nothing when the whole text is well-formed.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

class LanguageTable {
  public:
    // Reads and checks one table file; throws platform::ContentError naming the file, the line
    // and the key at fault.
    // With `expectedTable`, the file must also name that table.
    static LanguageTable load(const std::filesystem::path& file,
                              std::optional<std::string_view> expectedTable = std::nullopt);
    // The same check on text already in memory; `file` is only used in error messages.
    static LanguageTable parse(std::string_view yaml, const std::string& file,
                               std::optional<std::string_view> expectedTable = std::nullopt);

    const std::string& language() const { return language_; }
    const std::string& tableName() const { return table_; }
    // The text of a table key; throws std::out_of_range for a key no table has.
    const std::string& text(std::string_view key) const;
    const std::string& missionText(std::string_view field, int slot) const;

    // Applies this table to the active set: the 19 interface texts and slots 01 to 25.
    void setLangStrings() const;

  private:
    LanguageTable() = default;
    // The checked table as the content cache keeps it, and back (nothing when it is not one).
    platform::Value toCached() const;
    static std::optional<LanguageTable> fromCached(const platform::Value& v,
                                                   std::optional<std::string_view> expected);

    std::string language_;
    std::string table_;
    std::vector<std::string> texts_; // by position in languageTableKeys()
};

// The file and table name of each language, by language index.
struct LanguageFile {
    std::string_view file;
    std::string_view table;
};

inline constexpr std::array<LanguageFile, 8> languageFiles{{
    {"english.yaml", "Constant_Strings_English"},
    {"french.yaml", "Constant_Strings_French"},
    {"german.yaml", "Constant_Strings_German"},
    {"danish.yaml", "Constant_Strings_Dansk"},
    {"dutch.yaml", "Constant_Strings_Dutch"},
    {"italian.yaml", "Constant_Strings_Italian"},
    {"spanish.yaml", "Constant_Strings_Spanish"},
    {"portuguese.yaml", "Constant_Strings_Portuguese"},
}};

inline constexpr int languageCount = static_cast<int>(languageFiles.size());

class LanguageTables {
  public:
    // Loads contentDir/lang/<file> for every language (side by side), in index order. Each
    // file must name its own table ("table: Constant_Strings_Dansk" in danish.yaml); throws
    // platform::ContentError for the first file at fault in index order.
    static LanguageTables load(const std::filesystem::path& contentDir);

    // lang 0 .. 7; throws std::out_of_range otherwise.
    const LanguageTable& table(int lang) const;
    std::span<const LanguageTable> all() const { return tables_; }

  private:
    std::vector<LanguageTable> tables_;
};

} // namespace game
