/*
 * Turns a parsed clips document into a ClipSet and samples its key lists at a given time. Reading
 * descends from the document to clips, tracks and keys, so a returned set has clips of positive
 * length with keys in time order. Sampling leans on both: wrappedTime folds a state's running time
 * into the clip, then the sample functions find the keys around that time and blend them. Rotation
 * keys become quaternions once, while reading. The last rotation sampled is kept per track and
 * written even through a const ClipExtras, so everyone who plays a clip shares it.
 */
#include "platform/animation/clip_set.h"

#include "platform/scene/description.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

namespace platform {

namespace {

class ClipReader {
  public:
    explicit ClipReader(std::string file) : file_(std::move(file)) {}

    ClipSet read(const Value& document) const {
        ClipSet set;
        set.file = file_;
        const Description d(document, file_, "");
        d.requireMap("", "a map with clips:");
        d.allow({"clips"});
        const Value* list = d.find("clips");
        if (!list || list->kind != Value::Kind::List)
            d.fail("clips", "expected a list of clips", list);
        for (std::size_t i = 0; i < list->items.size(); ++i) {
            const Value& entry = list->items[i];
            AnimationClip clip;
            ClipExtras extras;
            readClip(entry, "clips[" + std::to_string(i) + "]", clip, extras);
            // A clip's name is known only once it has been read, so the duplicate test comes after
            // readClip.
            if (set.clips.count(clip.name))
                Description(entry, file_, "clips." + clip.name)
                    .fail("name", "clip \"" + clip.name + "\" given twice", entry.find("name"));
            // Both maps get the same names: binding a model looks up the extras of each clip with
            // at().
            set.extras.emplace(clip.name, std::move(extras));
            set.clips.emplace(clip.name, std::move(clip));
        }
        return set;
    }

  private:
    void readClip(const Value& entry, const std::string& at, AnimationClip& clip,
                  ClipExtras& extras) const {
        const Description unnamed(entry, file_, at);
        unnamed.requireMap("", "a map with name, length, wrap and tracks");
        clip.name = unnamed.text(unnamed.need("name"), "name");
        // From here on errors name the clip by its name instead of its place in the list.
        const Description d(entry, file_, "clips." + clip.name);
        d.allow({"name", "length", "wrap", "tracks"});

        if (const Value* length = d.find("length")) {
            // Written as a negation so that NaN is refused too. wrappedTime takes remainders by
            // the length and normalizedTime divides by it, so zero can't be let through.
            clip.length = static_cast<float>(d.number(*length, "length"));
            if (!(clip.length > 0))
                d.fail("length", "a clip's length is above 0 seconds", length);
        }
        if (const Value* wrap = d.find("wrap"))
            clip.wrap = static_cast<WrapMode>(d.choice(*wrap, "wrap", kWrapNames));
        const Value* tracks = d.find("tracks");
        if (!tracks || tracks->kind == Value::Kind::Null)
            return;
        d.list(*tracks, "tracks", 0, kAny, "a list of tracks");
        std::set<std::string> paths;
        for (std::size_t i = 0; i < tracks->items.size(); ++i) {
            const Value& t = tracks->items[i];
            const Description track(t, file_, d.fieldName("tracks[" + std::to_string(i) + "]"));
            AnimationTrack read;
            // pathLines, rotations and lastRotations each grow by one entry per track, even for a
            // track without rotation keys, so one index means the same track in all three and in
            // clip.tracks.
            extras.pathLines.push_back(readTrack(track, read));
            // Two tracks on one path could give an entity two shares of one state: at weight 1
            // each, blending would halve both and mix them.
            if (!paths.insert(read.path).second)
                track.fail("path", "path \"" + read.path + "\" has two tracks in this clip",
                           t.find("path"));
            std::vector<Quat> rotations;
            for (const Keyframe& k : read.rotation)
                rotations.push_back(fromEuler(k.value));
            extras.rotations.push_back(std::move(rotations));
            extras.lastRotations.emplace_back();
            clip.tracks.push_back(std::move(read));
        }
    }

    // Returns the line of the track's path.
    int readTrack(const Description& d, AnimationTrack& track) const {
        d.requireMap("", "a map with path and keys");
        d.allow({"path", "position", "rotation", "scale"});
        const Value& path = d.need("path", "\"\" for the model itself");
        if (path.kind != Value::Kind::Null)
            track.path = d.text(path, "path", true);
        readKeys(d, "position", track.position);
        readKeys(d, "rotation", track.rotation);
        readKeys(d, "scale", track.scale);
        return path.line;
    }

    void readKeys(const Description& d, std::string_view channel,
                  std::vector<Keyframe>& out) const {
        const Value* keys = d.find(channel);
        if (!keys || keys->kind == Value::Kind::Null)
            return;
        const auto& list = d.list(*keys, channel, 0, kAny, "a list of keys [time, [x, y, z]]");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value& key = list[i];
            const std::string at = std::string(channel) + "[" + std::to_string(i) + "]";
            const auto& parts = d.list(key, at, 2, 2, "a key [time, [x, y, z]]");
            Keyframe k;
            k.time = static_cast<float>(d.number(parts[0], at));
            const auto xyz =
                d.numbers(parts[1], at, 3, std::nullopt, false, "a key's value [x, y, z]");
            k.value = Vec3(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                           static_cast<float>(xyz[2]));
            // Equal times pass and make a jump: with keys at 0, 0.5, 0.5 and 1, times below 0.5
            // blend towards the second key and 0.5 itself starts from the third.
            if (!out.empty() && k.time < out.back().time)
                d.fail(at,
                       "keys go in time order: " + std::to_string(k.time) + " comes after " +
                           std::to_string(out.back().time),
                       &key);
            out.push_back(k);
        }
    }

    static constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
    // In the order of WrapMode, because the chosen index is cast straight to it.
    static constexpr std::array<std::string_view, 4> kWrapNames{"once", "loop", "ping_pong",
                                                                "clamp_forever"};

    std::string file_;
};

// The pair of keys around `t` and how far `t` is between them; both the same key outside.
struct Bracket {
    std::size_t from = 0, to = 0;
    float f = 0;
};

// upper_bound finds the first key later than `t`, so a key exactly at `t` is `from`. With keys at
// 0, 0.5 and 1, t = 0.75 gives from 1, to 2, f = 0.25 / 0.5 = 0.5.
Bracket bracket(const std::vector<Keyframe>& keys, float t) {
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float v, const Keyframe& k) { return v < k.time; });
    // An empty list also ends here with index 0, so callers must pass at least one key.
    if (after == keys.begin())
        return {};
    const auto to = static_cast<std::size_t>(after - keys.begin());
    if (after == keys.end())
        return {to - 1, to - 1, 0};
    const Keyframe& a = keys[to - 1];
    // The divisor is above 0 even among keys of equal time: `after` is later than `t`, and `a` is
    // not.
    return {to - 1, to, (t - a.time) / (after->time - a.time)};
}

} // namespace

ClipSet readClipSet(const Value& document, const std::string& file) {
    return ClipReader(file).read(document);
}

std::map<std::string, AnimationClip> parseClips(const Value& document, const std::string& file) {
    return readClipSet(document, file).clips;
}

// Needs a length above 0. Negative times, as from a negative speed, wrap too: with length 2, Loop
// turns 5 into 1 and -0.5 into 1.5, while PingPong turns 3 into 1 on its way back.
float wrappedTime(float time, float length, WrapMode wrap) {
    switch (wrap) {
    case WrapMode::Once:
    case WrapMode::ClampForever:
        return std::clamp(time, 0.0f, length);
    case WrapMode::Loop: {
        const float r = std::fmod(time, length);
        return r < 0 ? r + length : r;
    }
    case WrapMode::PingPong: {
        float r = std::fmod(time, 2 * length);
        if (r < 0)
            r += 2 * length;
        return r <= length ? r : 2 * length - r;
    }
    }
    return time;
}

Vec3 sampleVec3(const std::vector<Keyframe>& keys, float t) {
    const Bracket b = bracket(keys, t);
    return glm::mix(keys[b.from].value, keys[b.to].value, b.f);
}

// `rotations` must match `keys` entry for entry, since the bracket found in one indexes the other.
Quat sampleRotation(const std::vector<Keyframe>& keys, const std::vector<Quat>& rotations,
                    float t) {
    const Bracket b = bracket(keys, t);
    const Quat a = rotations[b.from];
    Quat c = rotations[b.to];
    // Keys 270 degrees apart have a dot of about -0.71; negating one keeps its rotation but makes
    // the path 90 degrees the other way.
    if (glm::dot(a, c) < 0) // the shortest way round
        c = -c;
    return glm::normalize(glm::slerp(a, c, b.f));
}

Quat sampleRotation(const AnimationTrack& track, const ClipExtras& extras, std::size_t index,
                    float t) {
    ClipExtras::Sampled& last = extras.lastRotations[index];
    // The initial NaN differs from every time, so the first call always samples.
    if (last.time != t) {
        last.rotation = sampleRotation(track.rotation, extras.rotations[index], t);
        last.time = t;
    }
    return last.rotation;
}

} // namespace platform
