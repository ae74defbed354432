/*
 * Turns YAML language files into checked tables and copies a chosen one into ConstantStrings.
 * LanguageTables::load starts one LanguageTable::load per file; that reads the bytes, tries the
 * parsed cache and otherwise goes through parse, where yaml-cpp builds a tree and TableChecker
 * validates it. Texts are held by position, and languageTableKeys() defines that order for the
 * checker, the lookup and the cached form alike. Lookups by name go through one shared index built
 * on first use. Faults found while loading leave as ContentError, while asking a loaded table for
 * an unknown key or language throws std::out_of_range.
 */
#include "localisation/LanguageTable.h"

#include "localisation/ConstantStrings.h"
#include "platform/content_error.h"
#include "platform/scene/parsed_cache.h"
#include "platform/utf8.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace game {
namespace {

using platform::ContentError;

// The order is part of the format in memory and in the cache: both hold texts by position without
// their keys, so moving a name here changes which text a cached table gives for it.
constexpr std::array<std::string_view, interfaceKeyCount> interfaceKeys{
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

// Tables are a few dozen kilobytes; anything this big is not a table.
constexpr std::uintmax_t maxTableBytes = 16 * 1024 * 1024;

const std::unordered_map<std::string_view, std::size_t>& keyIndex() {
    // The map's keys are views into the strings of languageTableKeys(), which stay valid because
    // that vector is static and never changes after it is built. Tables load on several threads at
    // once; a function-local static is still initialised just once.
    static const auto index = [] {
        std::unordered_map<std::string_view, std::size_t> map;
        const auto& keys = languageTableKeys();
        for (std::size_t i = 0; i < keys.size(); ++i)
            map.emplace(keys[i], i);
        return map;
    }();
    return index;
}

std::optional<std::size_t> indexOfKey(std::string_view key) {
    const auto& index = keyIndex();
    const auto found = index.find(key);
    if (found == index.end())
        return std::nullopt;
    return found->second;
}

// A name from the file as it can go into a message: malformed bytes and control characters as
// \xNN, long names cut short.
std::string printable(std::string_view text) {
    constexpr std::size_t maxLength = 60;
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < maxLength) {
        // The offset is relative to the rest of the text, hence i + *bad. For the bytes a, b, 0xFF
        // it is 2: a and b are copied by the loop below, then 0xFF is written as \xFF and the scan
        // resumes after it.
        const auto bad = firstInvalidUtf8(text.substr(i));
        const std::size_t goodEnd = bad ? i + *bad : text.size();
        for (; i < goodEnd && out.size() < maxLength; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x20 || byte == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                out += hex;
            } else {
                out += text[i];
            }
        }
        if (i == goodEnd && bad) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += hex;
            ++i;
        }
    }
    if (i < text.size())
        out += "...";
    return out;
}

int lineOf(const YAML::Node& node) {
    // yaml-cpp counts lines from 0 and gives -1 for a node without a position. Messages count from
    // 1, which leaves 0 to mean that no line is known.
    const int line = node.Mark().line;
    return line < 0 ? 0 : line + 1;
}

// The parser reports where it gave up, not which entry it was reading: name the nearest key at
// or above that line so the message points at an entry.
std::string keyNearLine(std::string_view source, int line) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= source.size()) {
        // Without a further newline, find gives npos and the minimum makes the end of the source
        // the end of the last line; start then passes source.size() and the loop stops.
        const std::size_t end = std::min(source.find('\n', start), source.size());
        lines.push_back(source.substr(start, end - start));
        start = end + 1;
    }
    const auto isNameChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    for (int l = std::min<int>(line, static_cast<int>(lines.size())); l >= 1; --l) {
        std::string_view text = lines[static_cast<std::size_t>(l - 1)];
        text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
        if (!text.empty() && (text.front() == '"' || text.front() == '\''))
            text.remove_prefix(1);
        std::size_t n = 0;
        // For a line holding "Shoot": "Fire", the indent and opening quote are gone by now and n
        // becomes 5. The closing quote is dropped next, a colon follows, and Shoot is returned. A
        // list item or comment line gives n = 0 and the search moves one line up.
        while (n < text.size() && isNameChar(text[n]))
            ++n;
        if (n == 0)
            continue;
        std::string_view rest = text.substr(n);
        if (!rest.empty() && (rest.front() == '"' || rest.front() == '\''))
            rest.remove_prefix(1);
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        if (!rest.empty() && rest.front() == ':')
            return std::string(text.substr(0, n));
    }
    return {};
}

// Walks a parsed tree and throws at the first fault it meets. expectedTable_ is only a view, so
// the caller's string has to outlive the checker.
class TableChecker {
  public:
    TableChecker(std::string file, std::optional<std::string_view> expectedTable)
        : file_(std::move(file)), expectedTable_(expectedTable) {}

    [[noreturn]] void fail(int line, std::string field, const std::string& message) const {
        throw ContentError(file_, line, std::move(field), message);
    }

    // A value that must be one text: a scalar, well-formed UTF-8.
    std::string text(const YAML::Node& key, const YAML::Node& value,
                     const std::string& field) const {
        // Tested before IsScalar, since a key with nothing after its colon is a null, not an empty
        // scalar, and deserves its own message. The key's line is used because it is where the
        // entry stands in the file.
        if (value.IsNull())
            fail(lineOf(key), field, "has no text (write \"\" for an empty one)");
        if (!value.IsScalar())
            fail(lineOf(value), field, "must be a text, not a list or a map");
        const std::string& scalar = value.Scalar();
        if (const auto bad = firstInvalidUtf8(scalar))
            fail(lineOf(value), field,
                 "invalid UTF-8 at byte " + std::to_string(*bad) + " of the text");
        return scalar;
    }

    void checkTexts(const YAML::Node& texts, std::vector<std::string>& out) const {
        // Sized to the full key list up front so that each text can go straight to its key's
        // position, whatever order the file lists them in.
        out.assign(languageTableKeys().size(), std::string());
        std::vector<int> seenAt(out.size(), 0);
        // Walks the entries instead of looking each key up, because a lookup would show neither
        // unknown keys nor a second entry under the same name.
        for (const auto& entry : texts) {
            const YAML::Node& key = entry.first;
            if (!key.IsScalar())
                fail(lineOf(key), "texts", "a key must be a plain name");
            const std::string& name = key.Scalar();
            const auto index = indexOfKey(name);
            if (!index)
                fail(lineOf(key), printable(name),
                     "unknown key (a table holds exactly the " +
                         std::to_string(languageTableKeyCount) + " keys of every table)");
            if (seenAt[*index] != 0)
                fail(lineOf(key), name,
                     "duplicate key (first given at line " + std::to_string(seenAt[*index]) + ")");
            // At least 1, because 0 in seenAt means the key has not been seen.
            seenAt[*index] = std::max(lineOf(key), 1);
            out[*index] = text(key, entry.second, name);
        }
        const auto& keys = languageTableKeys();
        std::size_t missing = 0;
        std::size_t firstMissing = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // missing++ counts every gap, but only the first sets firstMissing. With Shoot and
            // Tap_to_Next left out, the message names Shoot and says 2 keys are missing.
            if (seenAt[i] == 0 && missing++ == 0)
                firstMissing = i;
        }
        if (missing > 0)
            fail(lineOf(texts), keys[firstMissing],
                 missing == 1 ? "missing text"
                              : "missing text (" + std::to_string(missing) + " keys missing)");
    }

    void check(const YAML::Node& root, std::string& language, std::string& table,
               std::vector<std::string>& texts) const {
        // An empty file ends up here too: it parses to a null node, and the line is raised to 1
        // for the message.
        if (!root.IsMap())
            fail(std::max(lineOf(root), 1), "",
                 "a language table is a map with language, table and texts");
        int languageLine = 0;
        int tableLine = 0;
        int textsLine = 0;
        for (const auto& entry : root) {
            const YAML::Node& key = entry.first;
            if (!key.IsScalar())
                fail(lineOf(key), "", "a key must be a plain name");
            const std::string& name = key.Scalar();
            // Points at the line record of whichever of the three keys this is, so the unknown and
            // duplicate tests below are written once. The three may come in any order.
            int* seen = name == "language" ? &languageLine
                        : name == "table"  ? &tableLine
                        : name == "texts"  ? &textsLine
                                           : nullptr;
            if (seen == nullptr)
                fail(lineOf(key), printable(name),
                     "unknown key (a table holds language, table and texts)");
            if (*seen != 0)
                fail(lineOf(key), name,
                     "duplicate key (first given at line " + std::to_string(*seen) + ")");
            *seen = std::max(lineOf(key), 1);
            if (name == "texts") {
                if (!entry.second.IsMap())
                    fail(lineOf(key), name, "must be a map of key: text");
                checkTexts(entry.second, texts);
                continue;
            }
            std::string value = text(key, entry.second, name);
            if (value.empty())
                fail(lineOf(key), name, "must not be empty");
            (name == "language" ? language : table) = std::move(value);
            // Compared as soon as it is read, while the key is at hand to give the line of the
            // wrong name.
            if (name == "table" && expectedTable_ && table != *expectedTable_)
                fail(lineOf(key), name,
                     "must be " + std::string(*expectedTable_) + " in this file, not " +
                         printable(table));
        }
        const int rootLine = std::max(lineOf(root), 1);
        if (languageLine == 0)
            fail(rootLine, "language", "missing");
        if (tableLine == 0)
            fail(rootLine, "table", "missing");
        if (textsLine == 0)
            fail(rootLine, "texts", "missing");
    }

  private:
    std::string file_;
    std::optional<std::string_view> expectedTable_;
};

} // namespace

std::string missionKey(std::string_view field, int slot) {
    // %02d pads to two digits but does not cut longer numbers: 7 gives _07, 40 gives _40 and 123
    // would give _123.
    char number[16];
    std::snprintf(number, sizeof number, "_%02d", slot);
    return std::string(field) + number;
}

const std::vector<std::string>& languageTableKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list(interfaceKeys.begin(), interfaceKeys.end());
        // A mission text sits at interfaceKeyCount + (slot - 1) * missionTextsPerSlot + its place
        // in missionTextFields. Mission_Intel_07 is therefore at 19 + 6 * 5 + 1 = 50, counted from
        // 0.
        for (int slot = 1; slot <= missionSlotCount; ++slot) {
            for (const auto field : missionTextFields)
                list.push_back(missionKey(field, slot));
        }
        return list;
    }();
    return keys;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
    return platform::firstInvalidUtf8(text);
}

LanguageTable LanguageTable::load(const std::filesystem::path& file,
                                  std::optional<std::string_view> expectedTable) {
    const std::string name = file.string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw ContentError(name, 0, "", "no language table here (not a readable file)");
    // Asked before the buffer is allocated, so an oversized file is refused without reading it.
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > maxTableBytes)
        throw ContentError(name, 0, "", "not a language table (unreadable or far too large)");
    // Binary mode keeps the bytes as they are on disk, so their number matches file_size and the
    // cache compares the file's real content.
    std::ifstream in(file, std::ios::binary);
    std::string yaml(static_cast<std::size_t>(size), '\0');
    in.read(yaml.data(), static_cast<std::streamsize>(yaml.size()));
    // A file that shrank since its size was taken ends in a short read and is refused here, not
    // parsed half-filled with zero bytes.
    if (!in || in.gcount() != static_cast<std::streamsize>(yaml.size()))
        throw ContentError(name, 0, "", "could not read the language table");
    platform::ParsedCache* cache = platform::parsedCache::installed();
    if (!cache)
        return parse(yaml, name, expectedTable);
    // A table checked by an earlier run from these very bytes is kept as its texts.
    const std::filesystem::path slot = std::filesystem::absolute(file, error);
    // An entry that fromCached turns down is not an error: control falls through to parse, which
    // either builds the table afresh or throws the proper message.
    if (const auto cached = cache->load("language table", slot, yaml))
        if (auto table = fromCached(*cached, expectedTable))
            return std::move(*table);
    LanguageTable table = parse(yaml, name, expectedTable); // a fault throws: nothing is kept
    cache->store("language table", slot, yaml, table.toCached());
    return table;
}

platform::Value LanguageTable::toCached() const {
    const auto scalar = [](const std::string& text) {
        platform::Value v;
        v.kind = platform::Value::Kind::Scalar;
        v.scalar = text;
        return v;
    };
    // The cached form is a list of three: language, table name, and a nested list with the texts
    // in table order. fromCached relies on exactly this shape, so the two must change together.
    platform::Value texts;
    texts.kind = platform::Value::Kind::List;
    for (const std::string& text : texts_)
        texts.items.push_back(scalar(text));
    platform::Value v;
    v.kind = platform::Value::Kind::List;
    v.items = {scalar(language_), scalar(table_), std::move(texts)};
    return v;
}

std::optional<LanguageTable> LanguageTable::fromCached(const platform::Value& v,
                                                       std::optional<std::string_view> expected) {
    using Kind = platform::Value::Kind;
    // Checks the whole shape before any item is used. The number of texts has to equal the current
    // number of keys, so an entry made for a shorter or longer key list is parsed again.
    if (v.kind != Kind::List || v.items.size() != 3 || v.items[0].kind != Kind::Scalar ||
        v.items[1].kind != Kind::Scalar || v.items[2].kind != Kind::List ||
        v.items[2].items.size() != languageTableKeys().size())
        return std::nullopt;
    // Asked for another table than the file names: the check says so, as it always did.
    if (expected && v.items[1].scalar != *expected)
        return std::nullopt;
    LanguageTable table;
    table.language_ = v.items[0].scalar;
    table.table_ = v.items[1].scalar;
    for (const platform::Value& text : v.items[2].items) {
        if (text.kind != Kind::Scalar)
            return std::nullopt;
        table.texts_.push_back(text.scalar);
    }
    return table;
}

LanguageTable LanguageTable::parse(std::string_view yaml, const std::string& file,
                                   std::optional<std::string_view> expectedTable) {
    const TableChecker checker(file, expectedTable);
    LanguageTable table;
    try {
        const YAML::Node root = YAML::Load(std::string(yaml));
        checker.check(root, table.language_, table.table_, table.texts_);
    } catch (const YAML::Exception& e) {
        // Parser marks count from 0 as well, with -1 for no position, so this gives the same
        // numbering as lineOf.
        const int line = e.mark.line < 0 ? 0 : e.mark.line + 1;
        const bool tooDeep = dynamic_cast<const YAML::DeepRecursion*>(&e) != nullptr;
        checker.fail(line, keyNearLine(yaml, line),
                     "broken YAML: " + (tooDeep ? std::string("nested too deeply") : e.msg));
    }
    return table;
}

const std::string& LanguageTable::text(std::string_view key) const {
    const auto index = indexOfKey(key);
    if (!index)
        throw std::out_of_range("no language table has the key " + std::string(key));
    return texts_.at(*index);
}

const std::string& LanguageTable::missionText(std::string_view field, int slot) const {
    // The slot needs no range test of its own: 41 makes a key such as Mission_Intel_41, which no
    // table has, and text throws.
    return text(missionKey(field, slot));
}

void LanguageTable::setLangStrings() const {
    using S = ConstantStrings;
    // Each text is fetched by key name, so the order here is free. A name that is not in
    // interfaceKeys would throw part-way, with the strings above it already replaced.
    S::Mission_Selection = text("Mission_Selection");
    S::Mission_Number = text("Mission_Number");
    S::ComeOut = text("ComeOut");
    S::Shoot = text("Shoot");
    S::NextTarget = text("NextTarget");
    S::PreviousTarget = text("PreviousTarget");
    S::Mission_Screen_Target = text("Mission_Screen_Target");
    S::Mission_Screen_Mission = text("Mission_Screen_Mission");
    S::Mission_Screen_Objective = text("Mission_Screen_Objective");
    S::Mission_Screen_Intel = text("Mission_Screen_Intel");
    S::selectLanguage = text("Select_Language");
    S::Pause_String = text("Pause_String");
    S::Tap_to_ComeOut = text("Tap_to_ComeOut");
    S::Tap_to_Shoot = text("Tap_to_Shoot");
    S::Tap_to_Next = text("Tap_to_Next");
    S::Loading_Text = text("Loading_Text");
    S::Mission_Accomplished = text("Mission_Accomplished");
    S::Mission_Failed = text("Mission_Failed");
    S::Mission_Target_Escaped = text("Mission_Target_Escaped");
    // Help_Screen stays as it is in every language.
    S::setMissionTexts(*this);
}

LanguageTables LanguageTables::load(const std::filesystem::path& contentDir) {
    // The files are read side by side, each on a thread of its own; a fault is told for the
    // first file in language order, as when they were read one after another.
    std::vector<std::future<LanguageTable>> reads;
    reads.reserve(languageFiles.size());
    for (const auto& entry : languageFiles) {
        // Captures by value because the call outlives this loop step; the table view points into
        // the constant languageFiles. These calls may use the installed ParsedCache from several
        // threads at once, so it has to allow that.
        auto read = [file = contentDir / "lang" / entry.file, table = entry.table] {
            return LanguageTable::load(file, table);
        };
        try {
            reads.push_back(std::async(std::launch::async, read));
        } catch (const std::system_error&) {
            reads.push_back(std::async(std::launch::deferred, read)); // no thread: read here
        }
    }
    LanguageTables tables;
    tables.tables_.reserve(reads.size());
    // get() rethrows what its read threw, and going in index order makes the first faulty language
    // the one reported. The futures left over wait for their threads when reads is destroyed, so
    // none keeps running after the exception leaves.
    for (auto& read : reads)
        tables.tables_.push_back(read.get());
    return tables;
}

const LanguageTable& LanguageTables::table(int lang) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (lang < 0 || lang >= static_cast<int>(tables_.size()))
        throw std::out_of_range("no language " + std::to_string(lang));
    return tables_[static_cast<std::size_t>(lang)];
}

} // namespace game
