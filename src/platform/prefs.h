#pragma once
// Stored settings: integers and texts by key, kept in SQLite in the data folder.
//
// Every write is its own transaction, so a crash of the process at any moment keeps the last
// completed write. A damaged or unreadable store is moved aside with a clear message and play
// goes on with defaults. Every write and every erase is reported to the trace as a "pref" event.

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class PrefsStore {
  public:
    // Opens (or creates) `folder`/prefs.sqlite. Never throws: a store that cannot be opened
    // is moved aside, and if even a fresh file cannot be made the store lives in memory only,
    // with a logged explanation.
    static std::unique_ptr<PrefsStore> open(const std::filesystem::path& folder);
    // A store that lives in memory only (tests, and the fallback above).
    static std::unique_ptr<PrefsStore> inMemory();

    virtual ~PrefsStore() = default;
    virtual int getInt(std::string_view key, int fallback) const = 0;
    virtual std::string getString(std::string_view key, std::string_view fallback) const = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void deleteAll() = 0;
};

// The next value of a counter (a stored mission number, a count of tries): at the largest int it
// stays there rather than overflowing.
constexpr int nextCount(int value) noexcept {
    return value < std::numeric_limits<int>::max() ? value + 1 : value;
}

// The store the game's scripts use; the engine installs it at start-up.
namespace prefs {
void install(PrefsStore* store); // not owned; nullptr uninstalls
PrefsStore& store();             // throws std::logic_error when none is installed
int getInt(std::string_view key, int fallback);
std::string getString(std::string_view key, std::string_view fallback);
void setInt(std::string_view key, int value);
void setString(std::string_view key, std::string_view value);
void deleteAll();
} // namespace prefs

} // namespace platform
