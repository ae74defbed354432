#pragma once
// Runs the game's binary headless and reads its trace.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace testing_support {

struct GameRun {
    int status = -1;
    std::vector<nlohmann::json> events;
    std::string errors; // standard error

    std::vector<nlohmann::json> of(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e.value("ev", "") == ev)
                out.push_back(e);
        return out;
    }
    bool logged(const std::string& text) const {
        for (const auto& e : of("log"))
            if (e.value("text", "") == text)
                return true;
        return false;
    }
    // The visible element named `name` in the n-th "ui" dump, or null.
    nlohmann::json element(std::size_t dump, const std::string& name) const {
        const auto dumps = of("ui");
        if (dump >= dumps.size())
            return nullptr;
        for (const auto& e : dumps[dump]["elements"])
            if (e.value("name", "") == name)
                return e;
        return nullptr;
    }
};

// The playthrough timeline of that name.
inline std::string playthrough(const std::string& name) {
    return std::string(SNIPER_PLAYTHROUGHS) + "/" + name + ".timeline";
}

// The scenes loaded, in order; an added scene ends with "+".
inline std::vector<std::string> sceneLoads(const GameRun& run) {
    std::vector<std::string> names;
    for (const auto& e : run.of("scene"))
        names.push_back(e["name"].get<std::string>() + (e["additive"].get<bool>() ? "+" : ""));
    return names;
}

// Every stored write as "key=value", in order.
inline std::vector<std::string> storedWrites(const GameRun& run) {
    std::vector<std::string> writes;
    for (const auto& e : run.of("pref"))
        writes.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
    return writes;
}

// The text of the element named `name` in the n-th dump, or a note that it was not shown.
inline std::string text(const GameRun& run, std::size_t dump, const std::string& name) {
    const auto e = run.element(dump, name);
    return e.is_null() ? "<" + name + " not on screen>" : e.value("text", "<no text>");
}

inline bool shown(const GameRun& run, std::size_t dump, const std::string& name) {
    return !run.element(dump, name).is_null();
}

// A fresh, empty folder under the system's temporary folder.
inline std::filesystem::path freshFolder(const std::string& prefix) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs build/sniper --headless with `args`; the trace goes to a file that is read back.
// `contentDir`, when given, replaces the game's content folder.
// `wrapper` goes in front of the command (xvfb-run, say); `headless` false opens the window.
inline GameRun runGame(const std::vector<std::string>& args, const std::filesystem::path& work,
                       const std::filesystem::path& contentDir = {},
                       const std::string& wrapper = {}, bool headless = true) {
    const auto trace = work / "trace.jsonl";
    const auto errors = work / "stderr.txt";
    std::string cmd = contentDir.empty() ? "" : "SNIPER_CONTENT='" + contentDir.string() + "' ";
    // Every run caches the content it reads (and the window what it paints): in the run's
    // folder, not the user's.
    cmd += "XDG_CACHE_HOME='" + (work / "cache").string() + "' ";
    cmd += wrapper + "'" + SNIPER_BINARY + "'" + (headless ? " --headless" : "") + " --trace '" +
           trace.string() + "'";
    for (const auto& a : args)
        cmd += " '" + a + "'";
    cmd += " 2>'" + errors.string() + "' >/dev/null";
    GameRun run;
    const int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            run.events.push_back(nlohmann::json::parse(line));
    std::ifstream err(errors);
    run.errors.assign(std::istreambuf_iterator<char>(err), {});
    return run;
}

// Playthrough runs of the binary shared by the tests of one suite: each key's game runs once,
// when a test first asks for it, in a folder of its own with a fresh data folder, and
// `clear()` takes them all away. (ctest runs every test in a process of its own, so a process
// plays only the run its test checks.)
class RunCache {
  public:
    explicit RunCache(std::string prefix) : prefix_(std::move(prefix)) {}
    // `args` is the command line; "DATA" in it stands for the run's data folder. `prepare`,
    // when given, gets that folder first (to store settings the run starts with, say).
    const GameRun& get(const std::string& key, std::vector<std::string> args,
                       const std::function<void(const std::filesystem::path&)>& prepare = {}) {
        if (auto it = runs_.find(key); it != runs_.end())
            return it->second;
        if (work_.empty())
            work_ = freshFolder(prefix_);
        const auto folder = work_ / key;
        std::filesystem::create_directories(folder);
        for (std::string& a : args)
            if (a == "DATA")
                a = (folder / "data").string();
        if (prepare)
            prepare(folder / "data");
        return runs_.emplace(key, runGame(args, folder)).first->second;
    }
    void clear() {
        runs_.clear();
        if (!work_.empty())
            std::filesystem::remove_all(work_);
        work_.clear();
    }

  private:
    std::string prefix_;
    std::filesystem::path work_;
    std::map<std::string, GameRun> runs_;
};

} // namespace testing_support
