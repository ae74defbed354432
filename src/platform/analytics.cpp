#include "platform/analytics.h"

#include "platform/installed.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/trace.h"

#include <ctime>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

// UTC, so lines from runs in different time zones sort together.
std::string utcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace

std::string_view statusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    return "Fail";
}

Analytics::Analytics(fs::path dataFolder)
    : logFile_(dataFolder.empty() ? fs::path() : dataFolder / kLogFileName) {}

void Analytics::progression(ProgressionStatus status, std::string_view name) {
    trace::Event("analytics").add("status", statusName(status)).add("name", name).emit();
    if (!logFile_.empty())
        append(status, name);
}

// Opened per event and closed at once: nothing stays buffered, and a log that another
// process moved or removed is simply started again.
void Analytics::append(ProgressionStatus status, std::string_view name) {
    std::error_code ec;
    fs::create_directories(logFile_.parent_path(), ec);
    std::ofstream out(logFile_, std::ios::app | std::ios::binary);
    if (out) {
        const std::string line = JsonObject()
                                     .add("time", utcTimestamp())
                                     .add("status", statusName(status))
                                     .add("name", name)
                                     .str();
        out << line << '\n';
        out.flush();
    }
    if (out) {
        failureReported_ = false;
        return;
    }
    // Play goes on without the log; one message per run of failures is enough.
    if (!failureReported_) {
        failureReported_ = true;
        log::error("could not append to the analytics log " + logFile_.string() +
                   "; progression events reach only the trace until it can be written");
    }
}

namespace analytics {

void install(Analytics* service) {
    Installed<Analytics>::set(service);
}

Analytics& service() {
    return Installed<Analytics>::require("analytics service");
}

} // namespace analytics
} // namespace platform
