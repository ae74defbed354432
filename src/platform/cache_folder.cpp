/*
 * Stores bytes by writing a part file and renaming it over the target. Failures and callers' own
 * notes collect in one list until takeNotes empties it. The mutex guards that list and the
 * once-only flag, not the disk work, so writers never wait on each other's files.
 */
#include "platform/cache_folder.h"

#include <atomic>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

std::uint64_t fnv1a(const void* data, std::size_t size) {
    // Empty input returns this start value unchanged.
    std::uint64_t h = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

CacheFolder::CacheFolder(fs::path folder, std::string lost)
    : folder_(std::move(folder)), lost_(std::move(lost)) {}

void CacheFolder::write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    // A name of its own per process and write: entries are made on several threads.
    static std::atomic<unsigned> parts{0};
    const fs::path part =
        file.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(parts++) + ".part";
    std::error_code ec;
    // An error here is not tested: if the folder is missing, opening the part file fails and leads
    // to the note below.
    fs::create_directories(folder_, ec);
    bool written = false;
    {
        std::ofstream o(part, std::ios::binary | std::ios::trunc);
        if (o) {
            o.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
            // Flushing before the test catches a full disk here; the destructor would swallow that
            // error.
            written = static_cast<bool>(o.flush());
        }
    }
    if (written) {
        fs::rename(part, file, ec);
        written = !ec;
    }
    if (written)
        return;
    fs::remove(part, ec);
    std::lock_guard lock(mutex_);
    if (!unwritableNoted_) {
        unwritableNoted_ = true;
        notes_.push_back("the cache folder " + folder_.string() + " cannot be written: " + lost_);
    }
}

void CacheFolder::note(std::string line) {
    std::lock_guard lock(mutex_);
    notes_.push_back(std::move(line));
}

std::vector<std::string> CacheFolder::takeNotes() {
    std::lock_guard lock(mutex_);
    // The once-only flag stays set, so taking the notes does not bring the folder's note back.
    return std::exchange(notes_, {});
}

} // namespace platform
