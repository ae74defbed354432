#pragma once
// Painted pictures and synthesised sounds kept between runs in the user's cache folder
// ($XDG_CACHE_HOME/sniper, else ~/.cache/sniper), so that a start or a first scope-in does not
// paint again what an earlier run painted.
//
// An entry is found by a hash of what made it: its kind, the format version below, the version
// of the code that paints and synthesises (a build that changes it paints afresh; one that
// leaves it alone keeps the cache), the asset's id and its description as read. A description
// that changes is a new entry. A damaged file is painted again and replaced, said
// once in the log; a folder that cannot be written is said once a run; neither stops play.

#include "platform/audio/synth.h"
#include "platform/cache_folder.h"
#include "platform/render/image.h"
#include "platform/scene/value.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

class AssetCache {
  public:
    // Raised whenever what is stored or how it is keyed changes.
    static constexpr int kFormatVersion = 1;

    // $XDG_CACHE_HOME/sniper, else $HOME/.cache/sniper; nothing when neither is set.
    static std::optional<std::filesystem::path> defaultFolder();

    // `folder` is made when the first entry is stored. `code` tells versions of the painting
    // and synthesis code apart (see codeVersion()).
    AssetCache(std::filesystem::path folder, std::string code);

    // The version of the painting and synthesis code this program was built from: a hash of
    // paintingSources(), made when it was built.
    static std::string codeVersion();
    // The source files that hash covers, by their paths from the source folder.
    static std::vector<std::string> paintingSources();
    // `code` with the files painting also reads (the fonts) told apart by their path, size and
    // time, so that a font file replaced paints afresh too.
    static std::string withFiles(std::string code, const std::vector<std::string>& files);

    // The key of an asset: everything that decides its bytes.
    std::string key(std::string_view kind, const std::string& id, const Value& description) const;

    // The bytes stored under `key`, when there are and they are whole.
    std::optional<std::vector<std::uint8_t>> load(const std::string& key);
    // Stores `bytes` under `key`, replacing what was there; a failure is noted, not thrown.
    void store(const std::string& key, const std::vector<std::uint8_t>& bytes);

    // The file that holds `key`.
    std::filesystem::path fileOf(const std::string& key) const;

    // What went wrong since the last call, one line each (to log from the main thread: the
    // sound is made on a worker).
    std::vector<std::string> takeNotes() { return folder_.takeNotes(); }

  private:
    CacheFolder folder_;
    std::string code_;
};

// The cache of the running program, for painting and synthesis (none in tests and tools).
namespace assetCache {
void install(AssetCache* cache); // not owned
AssetCache* installed();
// Logs what the installed cache noted (call it from the main thread).
void logNotes();
} // namespace assetCache

// Paints into the installed cache, on a thread of its own at the lowest priority, each of
// `pictures` (id and description, which must outlive it) that the cache lacks, so a later load
// reads it rather than painting it while the player waits (a first start, or a build whose
// painters changed). Stops after the picture in hand when destroyed.
class CacheFiller {
  public:
    explicit CacheFiller(std::vector<std::pair<std::string, const Value*>> pictures);
    ~CacheFiller();
    CacheFiller(const CacheFiller&) = delete;
    // Waits until every picture is in the cache.
    void finish();
    CacheFiller& operator=(const CacheFiller&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// paintPicture and synthesise, through the installed cache when there is one.
Image paintPictureCached(const Value& description, const std::string& id);
Pcm synthesiseCached(const Value& description, const std::string& id);

} // namespace platform
