/*
 * Maps locale names to the game's device codes and those codes to language indexes. A locale is
 * cut to language and country, normalised, then matched exactly and, failing that, by language
 * alone.
 */
#include "localisation/DeviceLanguage.h"

#include <algorithm>
#include <cstdlib>

namespace game {
namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view languagePart(std::string_view code) {
    // Without a hyphen find gives npos, and substr then returns the whole code.
    return code.substr(0, code.find('-'));
}

} // namespace

std::optional<int> languageForDeviceCode(std::string_view code) {
    for (const auto& entry : deviceLanguageCodes) {
        if (entry.code == code)
            return entry.language;
    }
    return std::nullopt;
}

std::optional<std::string> deviceCodeFromLocale(std::string_view locale) {
    // "ll_CC.encoding@modifier": only language and country matter.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // The portable locale ("C", "C.UTF-8", "POSIX") speaks English.
    if (locale == "C" || locale == "POSIX")
        return std::string("en");
    std::string code;
    code.reserve(locale.size());
    for (const char c : locale)
        code += c == '_' ? '-' : lowerAscii(c);
    // Reached by a locale such as ".UTF-8", where nothing precedes the codeset.
    if (code.empty())
        return std::nullopt;

    if (languageForDeviceCode(code))
        return code;
    const std::string_view language = languagePart(code);
    // Table order picks the country: "pt_AO" becomes "pt-ao", is not listed, and yields "pt".
    const auto* first = std::find_if(
        deviceLanguageCodes.begin(), deviceLanguageCodes.end(),
        [&](const DeviceLanguageCode& entry) { return languagePart(entry.code) == language; });
    if (first == deviceLanguageCodes.end())
        return std::nullopt;
    return std::string(first->code);
}

std::optional<std::string> deviceCodeFromEnvironment() {
    // The POSIX precedence for message texts.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable settles it: LC_ALL=ja_JP gives nothing even if LANG=fr_FR.
        if (value != nullptr && *value != '\0')
            return deviceCodeFromLocale(value);
    }
    return std::nullopt;
}

} // namespace game
