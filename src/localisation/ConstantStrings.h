#pragma once
// The active text set: every text a screen shows, in the active language. Screens read it when
// they build themselves; applying a language rewrites it in place.

#include <array>
#include <string>
#include <string_view>

namespace game {

class LanguageTable;
class LanguageTables;

// The five briefing and result texts of one mission.
struct MissionTexts {
    std::string Mission_Target;
    std::string Mission_Intel;
    std::string Mission_Objective;
    std::string Mission_Complete_Reason;
    std::string Mission_Failed_Reason;
};

class ConstantStrings {
  public:
    // English until the first language is applied; Help_Screen never changes.
    static inline std::string Mission_Selection = "Select  Mission";
    static inline std::string Mission_Number = "Mission ";
    static inline std::string ComeOut = "Come out of the Car";
    static inline std::string Shoot = "Shoot the Target Person";
    static inline std::string NextTarget = "Target Next Person";
    static inline std::string PreviousTarget = "Target Previous Person";
    static inline std::string Help_Screen = "H  e  l  p";
    static inline std::string Mission_Screen_Target = "Target";
    static inline std::string Mission_Screen_Mission = "Mission";
    static inline std::string Mission_Screen_Objective = "Objective";
    static inline std::string Mission_Screen_Intel = "Intelligence Report";
    static inline std::string Pause_String = "Game Paused";
    static inline std::string Tap_to_ComeOut = "Tap to Come Out";
    static inline std::string Tap_to_Shoot = "Tap to Shoot";
    static inline std::string Tap_to_Next = "Tap to Next Target";
    static inline std::string Loading_Text = "L o a d i n g . . . ";
    static inline std::string selectLanguage = "Select Language";
    static inline std::string Mission_Accomplished = "Mission Accomplished";
    static inline std::string Mission_Failed = "Mission Failed";
    static inline std::string Mission_Target_Escaped = "Target Missed...";

    static constexpr int missionCount = 25;
    // Mission n lives at index n - 1; empty until initialiseMissionTexts runs.
    static inline std::array<MissionTexts, missionCount> missions{};

    // n 1 .. 25; throws std::out_of_range otherwise.
    static MissionTexts& mission(int n);

    // Any of the 145 texts by its key in the set ("Mission_Intel_07", "selectLanguage");
    // throws std::out_of_range for any other key. For tests and tools.
    static const std::string& text(std::string_view key);

    // Start-up: the mission texts begin in English; the interface texts keep their own.
    static void initialiseMissionTexts(const LanguageTable& english);

    // The tables that setLanguageStrings applies; not owned, the engine keeps them alive.
    // nullptr uninstalls.
    static void installTables(const LanguageTables* tables);

    // Applies language lang (0 .. 7); any other index, or no tables installed, changes nothing.
    static void setLanguageStrings(int lang);

    // Sets Constant_Init::SelectLanguage from the device language code stored as "language";
    // an unknown or missing code leaves it as it is.
    static void setSystemLanguage();

    // Every text back to its value at process start, mission texts empty, no tables installed.
    static void resetForTests();

  private:
    friend class LanguageTable;
    // Slots 01 to 25 of a table into missions 1 to 25; slots 26 to 40 are never shown.
    static void setMissionTexts(const LanguageTable& table);
};

} // namespace game
