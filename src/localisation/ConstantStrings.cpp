/*
 * Stores the active texts as static strings and rewrites them when a language is applied. Two
 * tables of pointers, one to the interface strings and one to the members of MissionTexts, let
 * lookup, reset and mission copying loop over the texts instead of naming each one. Choosing a
 * language and applying it are separate steps: setSystemLanguage only sets the index, while
 * setLanguageStrings needs installTables to have run before it has an effect.
 */
#include "localisation/ConstantStrings.h"

#include "core/Constant_Init.h"
#include "localisation/DeviceLanguage.h"
#include "localisation/LanguageTable.h"
#include "platform/prefs.h"

#include <charconv>
#include <stdexcept>

namespace game {
namespace {

using S = ConstantStrings;

// The pointer leads to the live string, so a lookup by key gives the text of the language now
// active.
struct InterfaceText {
    std::string_view key;
    std::string* text;
};

// The count is written out, so a missing row would still compile and leave a null text pointer,
// which snapshotInterfaceTexts would dereference at start-up.
constexpr std::array<InterfaceText, 20> interfaceTexts{{
    {"Mission_Selection", &S::Mission_Selection},
    {"Mission_Number", &S::Mission_Number},
    {"ComeOut", &S::ComeOut},
    {"Shoot", &S::Shoot},
    {"NextTarget", &S::NextTarget},
    {"PreviousTarget", &S::PreviousTarget},
    {"Help_Screen", &S::Help_Screen},
    {"Mission_Screen_Target", &S::Mission_Screen_Target},
    {"Mission_Screen_Mission", &S::Mission_Screen_Mission},
    {"Mission_Screen_Objective", &S::Mission_Screen_Objective},
    {"Mission_Screen_Intel", &S::Mission_Screen_Intel},
    {"Pause_String", &S::Pause_String},
    {"Tap_to_ComeOut", &S::Tap_to_ComeOut},
    {"Tap_to_Shoot", &S::Tap_to_Shoot},
    {"Tap_to_Next", &S::Tap_to_Next},
    {"Loading_Text", &S::Loading_Text},
    {"selectLanguage", &S::selectLanguage},
    {"Mission_Accomplished", &S::Mission_Accomplished},
    {"Mission_Failed", &S::Mission_Failed},
    {"Mission_Target_Escaped", &S::Mission_Target_Escaped},
}};

// In the order of missionTextFields.
constexpr std::array<std::string MissionTexts::*, missionTextsPerSlot> missionMembers{
    &MissionTexts::Mission_Target, &MissionTexts::Mission_Intel, &MissionTexts::Mission_Objective,
    &MissionTexts::Mission_Complete_Reason, &MissionTexts::Mission_Failed_Reason};

// Copies the strings themselves, so a language applied later does not alter the snapshot. Index i
// matches row i of interfaceTexts, which resetForTests relies on.
std::array<std::string, interfaceTexts.size()> snapshotInterfaceTexts() {
    std::array<std::string, interfaceTexts.size()> values;
    for (std::size_t i = 0; i < interfaceTexts.size(); ++i)
        values[i] = *interfaceTexts[i].text;
    return values;
}

// The header's initial texts, copied during static initialisation (which runs after the inline
// members above are initialised and before anything can apply a language), so that they are
// written down only once.
const auto initialInterfaceTexts = snapshotInterfaceTexts();

const LanguageTables* installedTables = nullptr;

// "Mission_Intel_07" -> the member it names; nullptr for anything else.
std::string* missionTextByKey(std::string_view key) {
    for (std::size_t f = 0; f < missionTextFields.size(); ++f) {
        const std::string_view field = missionTextFields[f];
        // The length must fit an underscore and exactly two characters: "Mission_Intel" has 13, so
        // its keys have 16, and "Mission_Intel_7" is rejected.
        if (key.size() != field.size() + 3 || !key.starts_with(field) || key[field.size()] != '_')
            continue;
        const std::string_view digits = key.substr(field.size() + 1);
        int n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // from_chars stops at the first character that is no digit, so "7x" parses as 7 and is
        // caught by the end test. It also accepts a minus sign; "-1", "00" and "26" fail the range
        // test, which keeps mission(n) from throwing.
        if (error != std::errc() || end != digits.data() + digits.size() || n < 1 ||
            n > S::missionCount)
            continue;
        return &(S::mission(n).*missionMembers[f]);
    }
    return nullptr;
}

} // namespace

MissionTexts& ConstantStrings::mission(int n) {
    if (n < 1 || n > missionCount)
        throw std::out_of_range("no mission " + std::to_string(n));
    return missions[static_cast<std::size_t>(n - 1)];
}

const std::string& ConstantStrings::text(std::string_view key) {
    for (const auto& entry : interfaceTexts) {
        if (entry.key == key)
            return *entry.text;
    }
    if (const std::string* found = missionTextByKey(key))
        return *found;
    throw std::out_of_range("the active text set has no key " + std::string(key));
}

// Pairs field f of the table with missionMembers[f], so both lists must keep the same order.
// Strings are overwritten in place: a reference obtained earlier from mission() or text() then
// reads the new language.
void ConstantStrings::setMissionTexts(const LanguageTable& table) {
    for (int n = 1; n <= missionCount; ++n) {
        MissionTexts& target = mission(n);
        for (std::size_t f = 0; f < missionTextFields.size(); ++f)
            target.*missionMembers[f] = table.missionText(missionTextFields[f], n);
    }
}

void ConstantStrings::initialiseMissionTexts(const LanguageTable& english) {
    setMissionTexts(english);
}

void ConstantStrings::installTables(const LanguageTables* tables) {
    installedTables = tables;
}

void ConstantStrings::setLanguageStrings(int lang) {
    // The null test has to come first, because the size test reads through the pointer.
    if (installedTables == nullptr || lang < 0 ||
        lang >= static_cast<int>(installedTables->all().size()))
        return;
    installedTables->table(lang).setLangStrings();
}

void ConstantStrings::setSystemLanguage() {
    // "default" is not a listed device code, so a missing preference ends like an unknown one.
    const std::string code = platform::prefs::getString("language", "default");
    if (const auto lang = languageForDeviceCode(code))
        Constant_Init::SelectLanguage = *lang;
}

// Constant_Init::SelectLanguage is not touched here.
void ConstantStrings::resetForTests() {
    for (std::size_t i = 0; i < interfaceTexts.size(); ++i)
        *interfaceTexts[i].text = initialInterfaceTexts[i];
    missions = {};
    installedTables = nullptr;
}

} // namespace game
