#pragma once
// Device language codes: which codes choose which language, and how the host layer turns the
// desktop locale into such a code.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct DeviceLanguageCode {
    std::string_view code;
    int language; // language index
};

// Compared in this order by exact, case-sensitive equality; the first match decides.
inline constexpr std::array<DeviceLanguageCode, 24> deviceLanguageCodes{{
    {"en", 0},    {"fr", 1},    {"fr-fr", 1}, {"fr-ca", 1}, {"fr-ch", 1}, {"fr-lu", 1},
    {"fr-be", 1}, {"de-de", 2}, {"de-at", 2}, {"de-li", 2}, {"de-lu", 2}, {"de-ch", 2},
    {"da", 3},    {"nl", 4},    {"nl-nl", 4}, {"nl-be", 4}, {"it", 5},    {"it-it", 5},
    {"it-ch", 5}, {"es", 6},    {"es-es", 6}, {"pt", 7},    {"pt-pt", 7}, {"pt-br", 7},
}};

// The language index a stored device code chooses; nothing for a code the table lacks.
std::optional<int> languageForDeviceCode(std::string_view code);

// The code the host layer stores for a POSIX locale ("fr_CA.UTF-8" -> "fr-ca", "en_US" -> "en",
// "de_BE" -> "de-de"): the lower-case "ll-cc" form when the table lists it, else the first code
// the table lists for language "ll"; "en" for "C", "C.<codeset>" and "POSIX"; nothing for a
// language the game lacks.
std::optional<std::string> deviceCodeFromLocale(std::string_view locale);

// The same for the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty.
std::optional<std::string> deviceCodeFromEnvironment();

} // namespace game
