#pragma once
// The shared shape of the end-to-end playthrough suites: a playthrough from a mission's level
// played by the headless binary under several seeds (an ending that needs a lucky seed proves
// nothing), each run once per test process, and the readings of its log.

#include "run_binary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

inline const std::vector<int> kPlaythroughSeeds{1, 2, 3};

// One case of a suite's table played under one seed; `Case` has a `name`, its playthrough's.
template <class Case> struct Seeded {
    Case playthrough;
    int seed;
};

template <class Case>
std::vector<Seeded<Case>> withSeeds(const std::vector<Case>& cases,
                                    const std::vector<int>& seeds = kPlaythroughSeeds) {
    std::vector<Seeded<Case>> out;
    for (const Case& c : cases)
        for (const int seed : seeds)
            out.push_back({c, seed});
    return out;
}

template <class Case> void PrintTo(const Seeded<Case>& p, std::ostream* os) {
    *os << p.playthrough.name << "/seed" << p.seed;
}

// The test's name: "mission05-win" under seed 2 is "mission05_win_seed2".
struct SeededName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Seeded<Case>>& info) const {
        std::string name = info.param.playthrough.name + "_seed" + std::to_string(info.param.seed);
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    }
};

// Mission n's level as the command line names it: "05".
inline std::string missionScene(int mission) {
    char scene[8];
    std::snprintf(scene, sizeof scene, "%02d", mission);
    return scene;
}

// Plays the timeline `name` in mission `mission`'s level under `seed`, in English, with a
// fresh data folder (so the current mission is the default 1).
inline const GameRun& playLevel(RunCache& runs, int mission, const std::string& name, int seed) {
    return runs.get(name + "-" + std::to_string(seed),
                    {"--scene", missionScene(mission), "--seed", std::to_string(seed), "--data-dir",
                     "DATA", "--device-lang", "en", "--input", playthrough(name)});
}

// The log's lines but its errors, in order.
inline std::vector<std::string> logLines(const GameRun& run) {
    std::vector<std::string> lines;
    for (const auto& e : run.of("log"))
        if (e.value("level", "") != "error")
            lines.push_back(e["text"]);
    return lines;
}

// Whether `expected` occurs in `lines` in this order (other lines may come between).
inline bool inOrder(const std::vector<std::string>& lines,
                    const std::vector<std::string>& expected) {
    std::size_t next = 0;
    for (const auto& line : lines)
        if (next < expected.size() && line == expected[next])
            ++next;
    return next == expected.size();
}

// The time of the first log line `line`, or -1.
inline double loggedAt(const GameRun& run, const std::string& line) {
    for (const auto& e : run.of("log"))
        if (e["text"] == line)
            return e["t"];
    return -1;
}

} // namespace testing_support
