#include "platform/animation/clip_set.h"

#include "platform/content_error.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {

// Clips files hold no references and name no assets.
struct PlainValues final : FieldContext {
    Entity& resolveEntity(const Value& v) override {
        throw FieldError("no references in a clips file", v.line);
    }
    void checkAsset(std::string_view, const Value&) override {}
    void checkTemplate(const Value&) override {}
};

class ClipReader {
  public:
    explicit ClipReader(std::string file) : file_(std::move(file)) {}

    ClipSet read(const Value& document) {
        ClipSet set;
        set.file = file_;
        if (document.kind != Value::Kind::Map)
            fail(document.line, "",
                 std::string("expected a map with clips:, found ") + describeKind(document));
        rejectUnknown(document, {"clips"}, "");
        const Value* list = document.find("clips");
        if (!list || list->kind != Value::Kind::List)
            fail(list ? list->line : document.line, "clips", "expected a list of clips");
        for (std::size_t i = 0; i < list->items.size(); ++i) {
            const Value& entry = list->items[i];
            AnimationClip clip;
            ClipExtras extras;
            readClip(entry, "clips[" + std::to_string(i) + "]", clip, extras);
            if (set.clips.count(clip.name))
                fail(entry.find("name")->line, "clips." + clip.name + ".name",
                     "clip \"" + clip.name + "\" given twice");
            set.extras.emplace(clip.name, std::move(extras));
            set.clips.emplace(clip.name, std::move(clip));
        }
        return set;
    }

  private:
    [[noreturn]] void fail(int line, const std::string& field, const std::string& message) const {
        throw ContentError(file_, line, field, message);
    }

    void rejectUnknown(const Value& map, std::initializer_list<std::string_view> allowed,
                       const std::string& where) const {
        for (const auto& [key, value] : map.entries) {
            if (std::find(allowed.begin(), allowed.end(), key) != allowed.end())
                continue;
            std::string list;
            for (auto a : allowed)
                list += (list.empty() ? "" : ", ") + std::string(a);
            fail(value.line, where.empty() ? key : where + "." + key,
                 "unknown field (expected " + list + ")");
        }
    }

    float number(const Value& v, const std::string& field) const {
        try {
            PlainValues plain;
            float out = 0;
            decode(v, out, plain);
            return out;
        } catch (const FieldError& e) {
            fail(e.line(), field, e.what());
        }
    }

    void readClip(const Value& entry, const std::string& at, AnimationClip& clip,
                  ClipExtras& extras) const {
        if (entry.kind != Value::Kind::Map)
            fail(entry.line, at,
                 std::string("expected a map with name, length, wrap and tracks, found ") +
                     describeKind(entry));
        const Value* name = entry.find("name");
        if (!name)
            fail(entry.line, at + ".name", "a clip needs its name");
        if (name->kind != Value::Kind::Scalar || name->scalar.empty())
            fail(name->line, at + ".name", "a clip's name is a text that is not empty");
        clip.name = name->scalar;
        const std::string where = "clips." + clip.name;
        rejectUnknown(entry, {"name", "length", "wrap", "tracks"}, where);

        if (const Value* length = entry.find("length")) {
            clip.length = number(*length, where + ".length");
            if (!(clip.length > 0))
                fail(length->line, where + ".length", "a clip's length is above 0 seconds");
        }
        if (const Value* wrap = entry.find("wrap")) {
            try {
                PlainValues plain;
                decode(*wrap, clip.wrap, plain);
            } catch (const FieldError& e) {
                fail(e.line(), where + ".wrap", e.what());
            }
        }
        const Value* tracks = entry.find("tracks");
        if (!tracks || tracks->kind == Value::Kind::Null)
            return;
        if (tracks->kind != Value::Kind::List)
            fail(tracks->line, where + ".tracks", "expected a list of tracks");
        std::set<std::string> paths;
        for (std::size_t i = 0; i < tracks->items.size(); ++i) {
            const Value& t = tracks->items[i];
            const std::string tat = where + ".tracks[" + std::to_string(i) + "]";
            AnimationTrack track;
            extras.pathLines.push_back(readTrack(t, tat, track));
            if (!paths.insert(track.path).second)
                fail(t.find("path")->line, tat + ".path",
                     "path \"" + track.path + "\" has two tracks in this clip");
            std::vector<Quat> rotations;
            for (const Keyframe& k : track.rotation)
                rotations.push_back(fromEuler(k.value));
            extras.rotations.push_back(std::move(rotations));
            clip.tracks.push_back(std::move(track));
        }
    }

    // Returns the line of the track's path.
    int readTrack(const Value& t, const std::string& at, AnimationTrack& track) const {
        if (t.kind != Value::Kind::Map)
            fail(t.line, at,
                 std::string("expected a map with path and keys, found ") + describeKind(t));
        rejectUnknown(t, {"path", "position", "rotation", "scale"}, at);
        const Value* path = t.find("path");
        if (!path)
            fail(t.line, at + ".path", "a track needs its path (\"\" for the model itself)");
        if (path->kind == Value::Kind::Scalar)
            track.path = path->scalar;
        else if (path->kind != Value::Kind::Null)
            fail(path->line, at + ".path",
                 std::string("expected a text, found ") + describeKind(*path));
        readKeys(t.find("position"), at + ".position", track.position);
        readKeys(t.find("rotation"), at + ".rotation", track.rotation);
        readKeys(t.find("scale"), at + ".scale", track.scale);
        return path->line;
    }

    void readKeys(const Value* keys, const std::string& at, std::vector<Keyframe>& out) const {
        if (!keys || keys->kind == Value::Kind::Null)
            return;
        if (keys->kind != Value::Kind::List)
            fail(keys->line, at, "expected a list of keys [time, [x, y, z]]");
        for (std::size_t i = 0; i < keys->items.size(); ++i) {
            const Value& key = keys->items[i];
            const std::string kat = at + "[" + std::to_string(i) + "]";
            if (key.kind != Value::Kind::List || key.items.size() != 2)
                fail(key.line, kat, "a key is [time, [x, y, z]]");
            Keyframe k;
            k.time = number(key.items[0], kat);
            const Value& value = key.items[1];
            if (value.kind != Value::Kind::List || value.items.size() != 3)
                fail(value.line, kat, "a key's value is three numbers [x, y, z]");
            for (int c = 0; c < 3; ++c)
                k.value[c] = number(value.items[static_cast<std::size_t>(c)], kat);
            if (!out.empty() && k.time < out.back().time)
                fail(key.line, kat,
                     "keys go in time order: " + std::to_string(k.time) + " comes after " +
                         std::to_string(out.back().time));
            out.push_back(k);
        }
    }

    std::string file_;
};

// The pair of keys around `t` and how far `t` is between them; both the same key outside.
struct Bracket {
    std::size_t from = 0, to = 0;
    float f = 0;
};

Bracket bracket(const std::vector<Keyframe>& keys, float t) {
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float v, const Keyframe& k) { return v < k.time; });
    if (after == keys.begin())
        return {};
    const auto to = static_cast<std::size_t>(after - keys.begin());
    if (after == keys.end())
        return {to - 1, to - 1, 0};
    const Keyframe& a = keys[to - 1];
    return {to - 1, to, (t - a.time) / (after->time - a.time)};
}

} // namespace

ClipSet readClipSet(const Value& document, const std::string& file) {
    return ClipReader(file).read(document);
}

std::map<std::string, AnimationClip> parseClips(const Value& document, const std::string& file) {
    return readClipSet(document, file).clips;
}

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

Quat sampleRotation(const std::vector<Keyframe>& keys, const std::vector<Quat>& rotations,
                    float t) {
    const Bracket b = bracket(keys, t);
    const Quat a = rotations[b.from];
    Quat c = rotations[b.to];
    if (glm::dot(a, c) < 0) // the shortest way round
        c = -c;
    return glm::normalize(glm::slerp(a, c, b.f));
}

} // namespace platform
