/*
 * Keeps the parsed trees of content files on disk and gives one back only when its entry matches
 * the text at hand. parseYamlCached asks load first, and on a miss parses the text and passes the
 * tree to store. An entry is the mark, the header with its length, the payload's size, the payload
 * and an 8-byte checksum, and store and load must agree on that order. encode and Reader::value
 * mirror each other byte for byte, so a change to one needs the same change in the other and a new
 * kFormatVersion.
 */
#include "platform/scene/parsed_cache.h"

#include "platform/installed.h"
#include "platform/log.h"
#include "platform/reader_version.h"
#include "platform/scene/content.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {
constexpr char kMagic[8] = {'S', 'N', 'P', 'R', 'P', 'A', 'R', 'S'};
// Far beyond any content file's tree; a bigger entry is damaged.
constexpr std::size_t kMaxEntryBytes = 64u << 20;
// As deep and as many as the YAML reader allows, and a little more.
constexpr int kMaxDepth = 80;
// Counted over the whole tree, lists and maps included; map keys do not count.
constexpr std::size_t kMaxValues = 200000;

// Padded to 16 digits, so 255 gives 00000000000000ff; with the closing zero that is 17 of the 20
// bytes.
std::string hex(std::uint64_t x) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(x));
    return text;
}

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02,
// and anything below 128 takes a single byte.
void putNumber(std::vector<std::uint8_t>& out, std::uint64_t x) {
    while (x >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(x | 0x80));
        x >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(x));
}

void putText(std::vector<std::uint8_t>& out, std::string_view text) {
    putNumber(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// Lowest byte first, by shifts, so the result does not depend on the machine's byte order.
void put64(std::vector<std::uint8_t>& out, std::uint64_t x) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// A value: its kind and quotes in one byte, its line, then its text, items or entries.
void encode(const Value& v, std::vector<std::uint8_t>& out) {
    // Bits 0 and 1 hold the kind and bit 2 the quotes, so a quoted value of kind 1 is written as
    // 5. The numbers behind Value::Kind are therefore part of the format: reordering them changes
    // what stored entries mean.
    out.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(v.kind) | (v.quoted ? 4u : 0u)));
    // A negative line is stored as 0. Cast as it is, -1 would become a huge number that
    // Reader::value refuses as beyond an int.
    putNumber(out, static_cast<std::uint64_t>(std::max(v.line, 0)));
    switch (v.kind) {
    case Value::Kind::Null:
        break;
    case Value::Kind::Scalar:
        putText(out, v.scalar);
        break;
    case Value::Kind::List:
        putNumber(out, v.items.size());
        for (const Value& item : v.items)
            encode(item, out);
        break;
    case Value::Kind::Map:
        putNumber(out, v.entries.size());
        for (const auto& [key, value] : v.entries) {
            putText(out, key);
            encode(value, out);
        }
        break;
    }
}

// Reads from a byte buffer, failing softly past its end or at anything out of shape.
class Reader {
  public:
    // Keeps a view, not a copy: the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t left() const { return bytes_.size() - at_; }
    bool done() const { return at_ == bytes_.size(); }

    bool number(std::uint64_t& out) {
        out = 0;
        // Shifts run 0, 7, up to 63, so ten bytes at most. A number that still goes on after the
        // tenth is refused, as a further shift would pass the 64 bits.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ == bytes_.size())
                return false;
            const std::uint8_t byte = bytes_[at_++];
            out |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }
    bool fixed64(std::uint64_t& out) {
        if (left() < 8)
            return false;
        out = 0;
        for (int i = 0; i < 8; ++i)
            out |= static_cast<std::uint64_t>(bytes_[at_++]) << (8 * i);
        return true;
    }
    bool text(std::string& out) {
        std::uint64_t size = 0;
        // The length is held against what is left before anything is copied, so a damaged one
        // cannot read past the end.
        if (!number(size) || size > left())
            return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return true;
    }
    // Makes no check of its own: n must not exceed left().
    std::span<const std::uint8_t> take(std::size_t n) {
        const auto part = bytes_.subspan(at_, n);
        at_ += n;
        return part;
    }

    // Fills `v` in place and may leave it half filled on failure, so a caller must drop it then.
    // The root has depth 0, and values_ runs on through the nested calls, which makes its limit
    // one for the whole tree.
    bool value(Value& v, int depth) {
        if (depth > kMaxDepth || ++values_ > kMaxValues || at_ == bytes_.size())
            return false;
        const std::uint8_t tag = bytes_[at_++];
        // Refuses bytes that encode cannot write: a bit above the lowest three, or a kind beyond
        // Map.
        if ((tag & ~7u) != 0 || (tag & 3u) > static_cast<unsigned>(Value::Kind::Map))
            return false;
        v.kind = static_cast<Value::Kind>(tag & 3u);
        v.quoted = (tag & 4u) != 0;
        std::uint64_t line = 0;
        if (!number(line) || line > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return false;
        v.line = static_cast<int>(line);
        std::uint64_t count = 0;
        switch (v.kind) {
        case Value::Kind::Null:
            return true;
        case Value::Kind::Scalar:
            return text(v.scalar);
        case Value::Kind::List:
            // Every value takes two bytes at least: a count beyond that is damage.
            if (!number(count) || count > left() / 2)
                return false;
            v.items.resize(count);
            for (Value& item : v.items)
                if (!value(item, depth + 1))
                    return false;
            return true;
        case Value::Kind::Map:
            // An entry takes three bytes at least: one for the length of an empty key and two for
            // its value. With 10 bytes left, a count of 4 is refused before anything is allocated.
            if (!number(count) || count > left() / 3)
                return false;
            v.entries.resize(count);
            for (auto& [key, value_] : v.entries)
                if (!text(key) || !value(value_, depth + 1))
                    return false;
            return true;
        }
        return false;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::size_t values_ = 0;
};

// The whole file, or nothing when it cannot be read or is far too big to be ours.
std::optional<std::vector<std::uint8_t>> readWhole(const fs::path& file) {
    // Opened at its end, so that tellg gives the size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxEntryBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // A file that became shorter after its size was taken counts as unreadable.
    if (in.gcount() != size)
        return std::nullopt;
    return bytes;
}
} // namespace

std::vector<std::uint8_t> encodeValue(const Value& tree) {
    std::vector<std::uint8_t> out;
    encode(tree, out);
    return out;
}

std::optional<Value> decodeValue(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    Value v;
    // Bytes left over after the tree are a failure too.
    if (!r.value(v, 0) || !r.done())
        return std::nullopt;
    return v;
}

ParsedCache::ParsedCache(fs::path folder, std::string code)
    : folder_(std::move(folder), "content files are read afresh each run"), code_(std::move(code)) {
}

std::string ParsedCache::codeVersion() {
    return generated::kReaderVersion;
}

std::string ParsedCache::header(std::string_view kind, const fs::path& path,
                                std::string_view text) const {
    const std::string name = path.string();
    // The path's length goes before it, so spaces or digits in a path cannot be taken for the
    // parts that follow: "a b" is written as 3:a b.
    return std::string(kind) + " v" + std::to_string(kFormatVersion) + " " + code_ + " " +
           std::to_string(name.size()) + ':' + name + " " + std::to_string(text.size()) + " " +
           hex(fnv1a(text.data(), text.size()));
}

fs::path ParsedCache::fileOf(std::string_view kind, const fs::path& path) const {
    // The text and the code's version stay out of the name, so a changed file finds its old entry
    // and store replaces it. Should two paths hash alike, the path in the header tells them apart
    // and load treats the other's entry as a miss.
    const std::string slot = std::string(kind) + '\n' + path.string();
    return folder_.path() / ("parsed-" + hex(fnv1a(slot.data(), slot.size())) + ".bin");
}

std::optional<Value> ParsedCache::load(std::string_view kind, const fs::path& path,
                                       std::string_view text) {
    const fs::path file = fileOf(kind, path);
    const auto bytes = readWhole(file);
    if (!bytes)
        return std::nullopt; // none yet
    // Whole means: the mark, a header naming this very file's bytes and this code, every byte
    // of the tree, its checksum, and a tree that reads back whole.
    Reader r(*bytes);
    const std::string expected = header(kind, path, text);
    std::string stored;
    std::uint64_t size = 0;
    std::uint64_t sum = 0;
    if (bytes->size() >= sizeof kMagic && std::memcmp(bytes->data(), kMagic, sizeof kMagic) == 0) {
        r.take(sizeof kMagic);
        if (r.text(stored)) {
            // Leaves without the note below, as an outdated entry is not damage.
            if (stored != expected)
                return std::nullopt; // an older file or build: read afresh, then replaced
            if (r.number(size) && size + 8 == r.left()) {
                const auto tree = r.take(size);
                // The checksum covers the payload alone; the header was already compared in full.
                if (r.fixed64(sum) && sum == fnv1a(tree.data(), tree.size()))
                    if (auto v = decodeValue(tree))
                        return v;
            }
        }
    }
    // Reached by falling through the checks above, as with a wrong mark or a checksum that
    // differs. An empty file ends here too, while a file that readWhole could not read returned
    // earlier without a note.
    folder_.note("the cached file " + file.string() + " is damaged: " + path.string() +
                 " read afresh");
    return std::nullopt;
}

void ParsedCache::store(std::string_view kind, const fs::path& path, std::string_view text,
                        const Value& tree) {
    // Encoded on its own first, because its size has to stand before it and its checksum after it.
    const std::vector<std::uint8_t> payload = encodeValue(tree);
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    putText(out, header(kind, path, text));
    putNumber(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    put64(out, fnv1a(payload.data(), payload.size()));

    folder_.write(fileOf(kind, path), out);
}

namespace parsedCache {
// The cache must stay alive for as long as installed() can hand it out.
void install(ParsedCache* cache) {
    Installed<ParsedCache>::set(cache);
}
ParsedCache* installed() {
    return Installed<ParsedCache>::get();
}
void logNotes() {
    if (ParsedCache* cache = installed())
        for (const std::string& line : cache->takeNotes())
            log::dev(line);
}
} // namespace parsedCache

Value parseYamlCached(const std::string& text, const std::string& file, const fs::path& path) {
    ParsedCache* cache = parsedCache::installed();
    if (!cache)
        return parseYaml(text, file);
    // Moved out of the optional, since returning *cached would copy the whole tree.
    if (std::optional<Value> cached = cache->load("yaml", path, text))
        return std::move(*cached);
    Value tree = parseYaml(text, file); // a fault throws: nothing is stored
    cache->store("yaml", path, text, tree);
    return tree;
}

} // namespace platform
