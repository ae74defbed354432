// The cache of painted pictures and synthesised sounds: what it gives back is what painting and
// synthesis make, a changed description or build is made afresh, and a damaged file or a
// folder that cannot be written costs a log note, never the picture or the sound.

#include "platform/asset_cache.h"
#include "platform/render/painter.h"
#include "platform/scene/content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::AssetCache;
using platform::Value;
using ::testing::HasSubstr;
using ::testing::SizeIs;

Value description(const std::string& yaml) {
    return platform::parseYaml(yaml, "pictures.yaml");
}

class AssetCacheTest : public ::testing::Test {
  protected:
    AssetCacheTest()
        : folder_(fs::temp_directory_path() / ("asset_cache_" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        install("build 1");
    }
    ~AssetCacheTest() override {
        platform::assetCache::install(nullptr);
        fs::remove_all(folder_);
    }
    void install(const std::string& build, const fs::path& folder = {}) {
        platform::assetCache::install(nullptr);
        cache_.emplace(folder.empty() ? folder_ / "sniper" : folder, build);
        platform::assetCache::install(&*cache_);
    }
    std::size_t files() const {
        std::error_code ec;
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder_ / "sniper", ec)) {
            EXPECT_EQ(entry.path().extension(), ".bin") << "a part file was left";
            ++n;
        }
        return n;
    }

    fs::path folder_;
    std::optional<AssetCache> cache_;
    const Value crosshair_ = description("{kind: crosshair, color: [1, 0.5, 0]}");
};

TEST_F(AssetCacheTest, APictureComesBackAsPaintedAndIsReadFromItsFileTheNextTime) {
    const platform::Image painted = platform::paintPicture(crosshair_, "aim");
    const platform::Image first = platform::paintPictureCached(crosshair_, "aim");
    EXPECT_EQ(first.rgba, painted.rgba);
    ASSERT_EQ(files(), 1u);

    const platform::Image again = platform::paintPictureCached(crosshair_, "aim");
    EXPECT_EQ(again.width, painted.width);
    EXPECT_EQ(again.rgba, painted.rgba);

    // What is stored is what comes back, unpainted: a 1 x 1 picture stored under its key.
    const std::vector<std::uint8_t> onePixel = {1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 6};
    cache_->store(cache_->key("picture", "aim", crosshair_), onePixel);
    const platform::Image stored = platform::paintPictureCached(crosshair_, "aim");
    EXPECT_EQ(stored.width, 1);
    EXPECT_EQ(stored.rgba, (std::vector<std::uint8_t>{9, 8, 7, 6}));
    EXPECT_THAT(cache_->takeNotes(), SizeIs(0));
}

TEST_F(AssetCacheTest, WhatDecidesThePixelsDecidesTheEntry) {
    const std::string base = cache_->key("picture", "aim", crosshair_);
    EXPECT_NE(base, cache_->key("picture", "aim2", crosshair_));
    EXPECT_NE(base, cache_->key("picture", "aim",
                                description("{kind: crosshair, color: [1, 0.5, "
                                            "0.1]}")));
    EXPECT_NE(base, cache_->key("sound", "aim", crosshair_));
    EXPECT_NE(base, cache_->key("picture", "aim",
                                description("{kind: crosshair, color: [1, "
                                            "'0.5', 0]}")))
        << "a quoted text is not the number";
    EXPECT_EQ(base, cache_->key("picture", "aim",
                                description("\n\n{kind: crosshair, color: [1, "
                                            "0.5, 0]}")))
        << "moving it in its file keeps it";
    const std::string other = AssetCache("x", "build 2").key("picture", "aim", crosshair_);
    EXPECT_NE(cache_->fileOf(base).filename(), AssetCache("x", "build 2").fileOf(other).filename())
        << "a new build paints afresh";

    platform::paintPictureCached(crosshair_, "aim");
    platform::paintPictureCached(description("{kind: crosshair, color: [0, 0, 1]}"), "aim");
    EXPECT_EQ(files(), 2u);
}

// Entries are keyed on the painting code's version, not on the executable: a rebuild that
// leaves the painters alone finds what the last build stored; a changed painter paints afresh.
TEST_F(AssetCacheTest, ARebuildWithTheSamePaintersKeepsTheCacheAndAChangedPainterPaintsAfresh) {
    const std::string code = AssetCache::codeVersion();
    EXPECT_THAT(code, ::testing::MatchesRegex("[0-9a-f]{64}"));
    install(code);
    const platform::Image painted = platform::paintPictureCached(crosshair_, "aim");
    // A marker stored where the picture is, to tell a cache hit from painting again.
    const std::vector<std::uint8_t> onePixel = {1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 6};
    cache_->store(cache_->key("picture", "aim", crosshair_), onePixel);

    install(code); // the next run of a build with the same painting code
    EXPECT_EQ(platform::paintPictureCached(crosshair_, "aim").rgba,
              (std::vector<std::uint8_t>{9, 8, 7, 6}));

    install(code + " with a painter changed");
    const platform::Image repainted = platform::paintPictureCached(crosshair_, "aim");
    EXPECT_EQ(repainted.width, painted.width);
    EXPECT_EQ(repainted.rgba, painted.rgba);
    EXPECT_EQ(files(), 2u);
}

// Ahead of their loads, the pictures the cache lacks are painted into it; what it has is left.
TEST_F(AssetCacheTest, TheFillerPaintsWhatTheCacheLacksAndLeavesWhatItHas) {
    const std::vector<std::uint8_t> onePixel = {1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 6};
    cache_->store(cache_->key("picture", "aim", crosshair_), onePixel);
    const Value other = description("{kind: crosshair, color: [0, 0, 1]}");
    platform::CacheFiller filler({{"aim", &crosshair_}, {"other", &other}});
    filler.finish();
    EXPECT_EQ(files(), 2u);
    EXPECT_EQ(platform::paintPictureCached(crosshair_, "aim").rgba,
              (std::vector<std::uint8_t>{9, 8, 7, 6}))
        << "kept";
    const auto file = cache_->fileOf(cache_->key("picture", "other", other));
    const auto stored = fs::last_write_time(file);
    EXPECT_EQ(platform::paintPictureCached(other, "other").rgba,
              platform::paintPicture(other, "other").rgba);
    EXPECT_EQ(fs::last_write_time(file), stored) << "read, not painted again";
    EXPECT_THAT(cache_->takeNotes(), SizeIs(0));
}

TEST_F(AssetCacheTest, AFontFileReplacedPaintsAfresh) {
    const fs::path font = folder_ / "font.ttf";
    fs::create_directories(folder_);
    std::ofstream(font) << "one";
    const std::string before = AssetCache::withFiles("code", {font.string()});
    EXPECT_EQ(before, AssetCache::withFiles("code", {font.string()}));
    std::ofstream(font) << "another";
    EXPECT_NE(before, AssetCache::withFiles("code", {font.string()})) << "a new size";
    const auto time = fs::last_write_time(font);
    std::ofstream(font) << "one";
    fs::last_write_time(font, time - std::chrono::hours(1));
    EXPECT_NE(before, AssetCache::withFiles("code", {font.string()})) << "a new time";
    EXPECT_NE(AssetCache::withFiles("code", {}), AssetCache::withFiles("code", {font.string()}));
}

// The version covers every file the pictures' and sounds' bytes come from, and each of them
// is there: a new painter file is hashed without anyone listing it.
TEST(AssetCacheCode, TheVersionCoversEveryPaintingAndSynthesisSource) {
    const fs::path root = fs::path(SNIPER_CONTENT_DIR).parent_path();
    const std::vector<std::string> sources = AssetCache::paintingSources();
    for (const std::string& source : sources)
        EXPECT_TRUE(fs::exists(root / source)) << source;
    std::vector<std::string> expected;
    for (const char* folder : {"src/platform/render", "src/platform/audio"})
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("painter", 0) == 0 || name.rfind("synth.", 0) == 0 ||
                name.rfind("image.", 0) == 0)
                expected.push_back(fs::relative(entry.path(), root).string());
        }
    for (const char* other : {"src/platform/gui/text.cpp", "src/platform/scene/description.cpp",
                              "src/platform/random.cpp"})
        expected.emplace_back(other);
    ASSERT_THAT(expected, SizeIs(::testing::Gt(10u)));
    for (const std::string& file : expected)
        EXPECT_THAT(sources, ::testing::Contains(file));
}

TEST_F(AssetCacheTest, ADamagedFileIsPaintedAgainWithOneNoteAndReplaced) {
    const platform::Image painted = platform::paintPicture(crosshair_, "aim");
    platform::paintPictureCached(crosshair_, "aim");
    const fs::path file = cache_->fileOf(cache_->key("picture", "aim", crosshair_));
    const auto size = fs::file_size(file);

    struct Damage {
        const char* name;
        std::function<void()> apply;
    };
    const Damage damages[] = {
        {"cut short", [&] { fs::resize_file(file, size / 2); }},
        {"a pixel changed",
         [&] {
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<long>(size) - 100);
             f.put('\x55');
         }},
        {"empty", [&] { fs::resize_file(file, 0); }},
        {"not ours", [&] { std::ofstream(file, std::ios::trunc) << "hello"; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        d.apply();
        EXPECT_EQ(platform::paintPictureCached(crosshair_, "aim").rgba, painted.rgba);
        const auto notes = cache_->takeNotes();
        ASSERT_THAT(notes, SizeIs(1));
        EXPECT_THAT(notes[0], HasSubstr("damaged"));
        EXPECT_EQ(fs::file_size(file), size) << "replaced by a whole one";
        EXPECT_EQ(platform::paintPictureCached(crosshair_, "aim").rgba, painted.rgba);
        EXPECT_THAT(cache_->takeNotes(), SizeIs(0));
    }
}

TEST_F(AssetCacheTest, AFolderThatCannotBeWrittenIsSaidOnceAndPlayGoesOn) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "file") << "a file where the folder should be";
    install("build 1", folder_ / "file" / "sniper");
    const platform::Image painted = platform::paintPicture(crosshair_, "aim");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::paintPictureCached(crosshair_, "aim").rgba, painted.rgba);
    const Value click = platform::parseYaml("{kind: click}", "sounds.yaml");
    EXPECT_EQ(platform::synthesiseCached(click, "c").samples,
              platform::synthesise(click, "c").samples);
    const auto notes = cache_->takeNotes();
    ASSERT_THAT(notes, SizeIs(1));
    EXPECT_THAT(notes[0], HasSubstr("cannot be written"));
}

TEST_F(AssetCacheTest, ASoundComesBackAsSynthesised) {
    const Value chime =
        platform::parseYaml("{kind: chime, root: 784, notes: [0, 5]}", "sounds.yaml");
    const platform::Pcm made = platform::synthesise(chime, "sound.mission");
    for (int i = 0; i < 2; ++i) {
        const platform::Pcm cached = platform::synthesiseCached(chime, "sound.mission");
        EXPECT_EQ(cached.sampleRate, made.sampleRate);
        EXPECT_EQ(cached.samples, made.samples);
    }
    EXPECT_EQ(files(), 1u);
}

TEST(AssetCacheFolder, IsTheUsersCacheFolder) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CACHE_HOME", "/var/cache/me", 1);
    ::setenv("HOME", "/home/me", 1);
    EXPECT_EQ(AssetCache::defaultFolder(), fs::path("/var/cache/me/sniper"));
    ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(AssetCache::defaultFolder(), fs::path("/home/me/.cache/sniper"));
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(AssetCache::defaultFolder(), fs::path("/home/me/.cache/sniper"));
    ::unsetenv("HOME");
    EXPECT_EQ(AssetCache::defaultFolder(), std::nullopt);
    if (xdg)
        ::setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
