// The content cache through the binary: a run keeps the files it read in its cache folder, the
// next run reads them from there and plays exactly the same, and entries found damaged are
// said in the log, read afresh and replaced.

#include "support/run_binary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::GameRun;

// The run's events without its real-time readings, and without the cache's own notes.
std::vector<nlohmann::json> played(const GameRun& run) {
    std::vector<nlohmann::json> out;
    for (nlohmann::json e : run.events) {
        if (e.value("ev", "") == "log" &&
            e.value("text", "").find("cached file") != std::string::npos)
            continue;
        e.erase("wall");
        out.push_back(std::move(e));
    }
    return out;
}

std::size_t damageNotes(const GameRun& run) {
    std::size_t n = 0;
    for (const auto& e : run.of("log"))
        if (e.value("text", "").find("is damaged") != std::string::npos)
            ++n;
    return n;
}

std::vector<fs::path> entries(const fs::path& cache) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(cache / "sniper"))
        if (entry.path().filename().string().starts_with("parsed-"))
            out.push_back(entry.path());
    return out;
}

TEST(ContentCacheRun, ALaterRunPlaysTheSameFromTheCacheAndDamagedEntriesAreReadAfresh) {
    const auto work = testing_support::freshFolder("sniper-content-cache");
    int runs = 0;
    const auto play = [&] {
        const std::string data = (work / ("data" + std::to_string(++runs))).string();
        return testing_support::runGame({"--scene", "05", "--seed", "1", "--data-dir", data,
                                         "--device-lang", "en", "--input",
                                         testing_support::playthrough("mission05-headshot")},
                                        work);
    };
    const GameRun first = play();
    ASSERT_EQ(first.status, 0) << first.errors;
    const std::vector<fs::path> kept = entries(work / "cache");
    // The level, its prefabs and clips, the catalogues and the eight language tables.
    EXPECT_GT(kept.size(), 20u);

    const GameRun cached = play();
    EXPECT_EQ(cached.status, 0) << cached.errors;
    EXPECT_EQ(played(cached), played(first));
    EXPECT_EQ(damageNotes(cached), 0u);

    for (const fs::path& entry : kept)
        fs::resize_file(entry, fs::file_size(entry) / 2);
    const GameRun damaged = play();
    EXPECT_EQ(damaged.status, 0) << damaged.errors;
    EXPECT_EQ(played(damaged), played(first));
    EXPECT_EQ(damageNotes(damaged), kept.size());

    const GameRun mended = play();
    EXPECT_EQ(played(mended), played(first));
    EXPECT_EQ(damageNotes(mended), 0u);
    fs::remove_all(work);
}

} // namespace
