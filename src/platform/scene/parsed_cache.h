#pragma once
// Content files as read, kept between runs in the user's cache folder beside the pictures
// ($XDG_CACHE_HOME/sniper), so that a start or a level's load reads a compact copy of the tree
// rather than parsing the YAML again (the YAML reader manages a few megabytes a second).
//
// An entry is made only from a file that was read without fault, and found by the file's path:
// it holds the file's size and a hash of its bytes, the reading code's version (a hash of its
// sources, made at build time) and the format below, all checked against the file as it is
// now before the entry is used. A file that changed, or a build whose readers changed, reads
// the YAML again and replaces the entry; so does a damaged or cut-off entry (said once in the
// log). A bad file is never stored: it fails its load with its file and line as before. A
// folder that cannot be written is said once a run; nothing of this stops play.

#include "platform/cache_folder.h"
#include "platform/scene/value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ParsedCache {
  public:
    // Raised whenever what is stored or how it is checked changes.
    static constexpr int kFormatVersion = 1;

    // `folder` is made when the first entry is stored; `code` tells versions of the reading
    // code apart (see codeVersion()).
    explicit ParsedCache(std::filesystem::path folder, std::string code = codeVersion());

    // A hash of the content readers' sources, made when this program was built.
    static std::string codeVersion();

    // What `kind` made of `text`, the bytes of the file at `path`, when stored from exactly
    // these bytes by this code and whole.
    std::optional<Value> load(std::string_view kind, const std::filesystem::path& path,
                              std::string_view text);
    // Stores `tree` as what `kind` made of `text`, replacing what `path` had; a failure is
    // noted, not thrown. Safe from several threads and processes at once.
    void store(std::string_view kind, const std::filesystem::path& path, std::string_view text,
               const Value& tree);

    // The file that holds what `kind` made of the file at `path`.
    std::filesystem::path fileOf(std::string_view kind, const std::filesystem::path& path) const;

    // What went wrong since the last call, one line each (to log from the main thread).
    std::vector<std::string> takeNotes() { return folder_.takeNotes(); }

  private:
    std::string header(std::string_view kind, const std::filesystem::path& path,
                       std::string_view text) const;

    CacheFolder folder_;
    std::string code_;
};

// A tree written compactly (lines, quotes and order kept) and read back; decodeValue gives
// nothing for bytes that are not exactly one whole tree.
std::vector<std::uint8_t> encodeValue(const Value& tree);
std::optional<Value> decodeValue(std::span<const std::uint8_t> bytes);

// The cache of the running program for content reads (none in tests and tools).
namespace parsedCache {
void install(ParsedCache* cache); // not owned
ParsedCache* installed();
// Logs what the installed cache noted (call it from the main thread).
void logNotes();
} // namespace parsedCache

// parseYaml through the installed cache: `text` is the file at `path`, `file` its name in
// messages.
Value parseYamlCached(const std::string& text, const std::string& file,
                      const std::filesystem::path& path);

} // namespace platform
