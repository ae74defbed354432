#pragma once
// A folder of cache files, shared by the picture and sound cache and the parsed-content cache:
// files are written whole or not at all, from several threads and processes at once, and what
// goes wrong is noted for the main thread to log (workers must not log).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The 64-bit FNV-1a hash the caches name and check their entries with.
std::uint64_t fnv1a(const void* data, std::size_t size);

class CacheFolder {
  public:
    // `folder` is made when the first file is written; `lost` says what a folder that cannot
    // be written costs ("pictures and sounds are made afresh each run"), for its note.
    CacheFolder(std::filesystem::path folder, std::string lost);

    const std::filesystem::path& path() const { return folder_; }

    // Writes `bytes` as `file`, beside it first and renamed into place, so that a reader never
    // sees half a file; a failure is noted once a run, not thrown.
    void write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

    void note(std::string line);
    // What went wrong since the last call, one line each.
    std::vector<std::string> takeNotes();

  private:
    std::filesystem::path folder_;
    std::string lost_;
    std::mutex mutex_;
    std::vector<std::string> notes_;
    bool unwritableNoted_ = false;
};

} // namespace platform
