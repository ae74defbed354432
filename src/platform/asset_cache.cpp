/*
 * Keeps painted pictures and synthesised sounds on disk, in files named by a hash of a text key
 * and holding that key in full. paintPictureCached() and synthesiseCached() build the key and try
 * load(); on a miss they make the asset, pack it into little-endian bytes and hand it to store().
 * CacheFiller runs the picture path ahead of need on its own thread. All of them share the one
 * cache pointer set by assetCache::install(), so it has to be installed before a filler is built.
 */
#include "platform/asset_cache.h"

#include "platform/installed.h"
#include "platform/log.h"
#include "platform/painting_version.h"
#include "platform/render/painter.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {
constexpr char kMagic[8] = {'S', 'N', 'P', 'R', 'C', 'A', 'C', 'H'};

// The description as read, lines left out: moving an entry in its file keeps its pixels.
void describe(const Value& v, std::string& out) {
    // Marks for the kinds and lengths before the strings keep different descriptions from running
    // together: the scalar ab gives S2:ab, while a list of a and b gives [S1:aS1:b].
    switch (v.kind) {
    case Value::Kind::Null:
        out += '~';
        break;
    case Value::Kind::Scalar:
        // Quoting is part of the key: a plain 1 gives S1:1 and a quoted one Q1:1.
        out += v.quoted ? 'Q' : 'S';
        out += std::to_string(v.scalar.size()) + ':' + v.scalar;
        break;
    case Value::Kind::List:
        out += '[';
        for (const Value& item : v.items)
            describe(item, out);
        out += ']';
        break;
    case Value::Kind::Map:
        out += '{';
        for (const auto& [key, value] : v.entries) {
            out += std::to_string(key.size()) + ':' + key;
            describe(value, out);
        }
        out += '}';
        break;
    }
}

// Lowest byte first on any machine, which Reader::number() undoes: 300 is written as 2C 01 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void put64(std::vector<std::uint8_t>& out, std::uint64_t x) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// Reads little-endian numbers from a byte buffer, failing softly past its end.
class Reader {
  public:
    // Keeps a reference, so the buffer must outlive the reader.
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool read(void* out, std::size_t n) {
        // Compared with what is left rather than by adding n to at_, which could overflow. at_
        // never passes the size, so the subtraction cannot wrap. A refused read moves nothing.
        if (n > bytes_.size() - at_)
            return false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    template <class T> bool number(T& out) {
        unsigned char raw[sizeof(T)];
        if (!read(raw, sizeof raw))
            return false;
        out = 0;
        // The byte is widened to T before the shift; without that, the shifts by 32 and more that
        // a 64-bit number needs would not be valid.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out = static_cast<T>(out | static_cast<T>(static_cast<T>(raw[i]) << (8 * i)));
        return true;
    }
    std::size_t left() const { return bytes_.size() - at_; }
    std::size_t at() const { return at_; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

std::optional<std::vector<std::uint8_t>> readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}
} // namespace

std::optional<fs::path> AssetCache::defaultFolder() {
    // An empty or relative XDG_CACHE_HOME is passed over and HOME is tried instead.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "sniper";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache" / "sniper";
    return std::nullopt;
}

std::string AssetCache::codeVersion() {
    return generated::kPaintingVersion;
}

std::vector<std::string> AssetCache::paintingSources() {
    std::vector<std::string> out;
    std::string_view rest = generated::kPaintingSources;
    // A path counts once its newline is found: "a\nb\n" gives a and b, while text after the last
    // newline is left out.
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1))
        out.emplace_back(rest.substr(0, end));
    return out;
}

std::string AssetCache::withFiles(std::string code, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        const auto time = fs::last_write_time(file, ec);
        code += " " + std::to_string(file.size()) + ':' + file + '@';
        // A file whose time cannot be had goes in as missing instead of throwing, so the code
        // changes once that file turns up.
        code += ec ? std::string("missing")
                   : std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
    }
    return code;
}

AssetCache::AssetCache(fs::path folder, std::string code)
    : folder_(std::move(folder), "pictures and sounds are made afresh each run"),
      code_(std::move(code)) {}

std::string AssetCache::key(std::string_view kind, const std::string& id,
                            const Value& description) const {
    // For a picture with the id tree and the code c, the key starts "picture v1 c 4:tree " and the
    // description follows. Raising the format version changes the keys, so files in an older
    // layout are no longer looked up.
    std::string k = std::string(kind) + " v" + std::to_string(kFormatVersion) + " " + code_ + " " +
                    std::to_string(id.size()) + ':' + id + ' ';
    describe(description, k);
    return k;
}

fs::path AssetCache::fileOf(const std::string& key) const {
    // Sixteen hex digits, ".bin" and the closing zero take 21 of the 24 bytes.
    char name[24];
    std::snprintf(name, sizeof name, "%016llx.bin",
                  static_cast<unsigned long long>(fnv1a(key.data(), key.size())));
    return folder_.path() / name;
}

std::optional<std::vector<std::uint8_t>> AssetCache::load(const std::string& key) {
    const fs::path file = fileOf(key);
    std::error_code ec;
    // A file that is not there is a plain miss and leaves no note, unlike one that is there and
    // fails a check below.
    if (!fs::exists(file, ec))
        return std::nullopt;
    const auto bytes = readWhole(file);
    // Whole means: the mark, the same key (not another with the same hash), every byte of the
    // payload and its checksum.
    if (bytes) {
        Reader r(*bytes);
        char magic[sizeof kMagic];
        std::uint32_t keySize = 0;
        std::uint64_t payloadSize = 0;
        std::uint64_t sum = 0;
        // The order matters: the key's size is held against the bytes left before a string of that
        // size is made, so a garbled size cannot ask for gigabytes.
        if (r.read(magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof kMagic) == 0 &&
            r.number(keySize) && keySize <= r.left()) {
            std::string stored(keySize, '\0');
            r.read(stored.data(), keySize);
            if (stored != key)
                return std::nullopt; // another asset with the same hash: painted, then replaced
            // The 8 is the checksum after the payload. A payload of 100 bytes needs exactly 108
            // left, so a file cut short or with bytes added is refused.
            if (r.number(payloadSize) && payloadSize + 8 == r.left()) {
                std::vector<std::uint8_t> payload(payloadSize);
                r.read(payload.data(), payload.size());
                if (r.number(sum) && sum == fnv1a(payload.data(), payload.size()))
                    return payload;
            }
        }
    }
    folder_.note("the cached file " + file.string() + " is damaged: made again");
    return std::nullopt;
}

void AssetCache::store(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    // The layout is the mark (8 bytes), the key's size (4), the key, the payload's size (8), the
    // payload and its checksum (8): a 50-byte key with a 100-byte payload makes 178. load() reads
    // in this same order, so a change here needs one there and a higher kFormatVersion.
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    out.reserve(out.size() + 4 + key.size() + 8 + bytes.size() + 8);
    put32(out, static_cast<std::uint32_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    put64(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
    put64(out, fnv1a(bytes.data(), bytes.size()));

    folder_.write(fileOf(key), out);
}

namespace assetCache {
void install(AssetCache* cache) {
    Installed<AssetCache>::set(cache);
}
AssetCache* installed() {
    return Installed<AssetCache>::get();
}
void logNotes() {
    if (AssetCache* cache = installed())
        for (const std::string& line : cache->takeNotes())
            log::dev(line);
}
} // namespace assetCache

CacheFiller::CacheFiller(std::vector<std::pair<std::string, const Value*>> pictures)
    : thread_([this, pictures = std::move(pictures)] {
          // Below the game and the rasteriser's threads: it uses what they leave.
          ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
          // Read once, so a cache installed later is not seen, and this one must live until the
          // thread has been joined.
          AssetCache* cache = assetCache::installed();
          for (const auto& [id, description] : pictures) {
              if (stop_ || !cache)
                  return;
              std::error_code ec;
              // Looks just for the file's presence. A damaged one is passed over here and replaced
              // when it is next loaded.
              if (fs::exists(cache->fileOf(cache->key("picture", id, *description)), ec))
                  continue;
              // The image is dropped, as the call is made for the store inside it. An exception
              // that left the thread's function would end the program.
              try {
                  paintPictureCached(*description, id);
              } catch (const std::exception&) {
                  // A picture that cannot be painted is reported where it is drawn.
              }
          }
      }) {}

CacheFiller::~CacheFiller() {
    // Set before the join; the other way round, destruction would wait for the whole list.
    stop_ = true;
    finish();
}

void CacheFiller::finish() {
    // False after the first join, so the destructor may call this again after an explicit
    // finish().
    if (thread_.joinable())
        thread_.join();
}

Image paintPictureCached(const Value& description, const std::string& id) {
    AssetCache* cache = assetCache::installed();
    if (!cache)
        return paintPicture(description, id);
    const std::string key = cache->key("picture", id, description);
    if (const auto bytes = cache->load(key)) {
        Reader r(*bytes);
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        // The payload is width, height and four bytes a pixel: 100 by 50 needs 20000 bytes after
        // the header. The 8192 limits keep the product at 268435456 or less. A payload that does
        // not fit is treated as a miss.
        if (r.number(w) && r.number(h) && w > 0 && h > 0 && w <= 8192 && h <= 8192 &&
            r.left() == static_cast<std::size_t>(w) * h * 4) {
            Image image(static_cast<int>(w), static_cast<int>(h));
            r.read(image.rgba.data(), image.rgba.size());
            return image;
        }
    }
    // If painting throws, nothing is stored and the exception goes to the caller.
    Image image = paintPicture(description, id);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(8 + image.rgba.size());
    put32(bytes, static_cast<std::uint32_t>(image.width));
    put32(bytes, static_cast<std::uint32_t>(image.height));
    bytes.insert(bytes.end(), image.rgba.begin(), image.rgba.end());
    cache->store(key, bytes);
    return image;
}

Pcm synthesiseCached(const Value& description, const std::string& id) {
    AssetCache* cache = assetCache::installed();
    if (!cache)
        return synthesise(description, id);
    const std::string key = cache->key("sound", id, description);
    if (const auto bytes = cache->load(key)) {
        Reader r(*bytes);
        std::uint32_t rate = 0;
        // After the rate come two bytes a sample, so an odd number of bytes left cannot be a
        // sound.
        if (r.number(rate) && rate > 0 && r.left() % 2 == 0) {
            Pcm pcm;
            pcm.sampleRate = static_cast<int>(rate);
            pcm.samples.resize(r.left() / 2);
            for (auto& s : pcm.samples) {
                std::uint16_t u = 0;
                r.number(u);
                // Brings the sign back: FFFF becomes -1.
                s = static_cast<std::int16_t>(u);
            }
            return pcm;
        }
    }
    Pcm pcm = synthesise(description, id);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(4 + pcm.samples.size() * 2);
    put32(bytes, static_cast<std::uint32_t>(pcm.sampleRate));
    for (const std::int16_t s : pcm.samples) {
        // Unsigned, so that the mask and the shift work on the plain bits: -2 is stored as FE FF.
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    cache->store(key, bytes);
    return pcm;
}

} // namespace platform
