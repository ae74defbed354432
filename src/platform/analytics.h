#pragma once
// Analytics: progression events (a status and a name, such as Start "Start_Level_3"). Each
// goes to the trace as an "analytics" event and, when the engine has a data folder, as one
// line appended to analytics.log there. The log is only ever appended to, one write per
// event, so a crash loses nothing that was sent before it.

#include <filesystem>
#include <string_view>

namespace platform {

enum class ProgressionStatus { Start, Complete, Fail };

// "Start", "Complete" or "Fail".
std::string_view statusName(ProgressionStatus status);

class Analytics {
  public:
    static constexpr const char* kLogFileName = "analytics.log";

    // Events are logged in `dataFolder`/analytics.log; an empty folder keeps no log.
    explicit Analytics(std::filesystem::path dataFolder);

    void progression(ProgressionStatus status, std::string_view name);
    // The log file, or an empty path when there is none.
    const std::filesystem::path& logFile() const { return logFile_; }

  private:
    void append(ProgressionStatus status, std::string_view name);

    std::filesystem::path logFile_;
    bool failureReported_ = false;
};

// The service the game's scripts use; the engine installs it at start-up.
namespace analytics {
void install(Analytics* service); // not owned; nullptr uninstalls
Analytics& service();             // throws std::logic_error when none is installed
inline void progression(ProgressionStatus status, std::string_view name) {
    service().progression(status, name);
}
} // namespace analytics

} // namespace platform
