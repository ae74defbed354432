#pragma once
// Sound clips made by code from their descriptions in sounds.yaml; the game ships no
// recordings. A description names its kind and may tune it:
//
//     sound.shot: {kind: shot}                                  # the kind's own defaults
//     sound.mission: {kind: chime, root: 784, notes: [0, 5]}    # tuned kinds: Hz, semitones
//     sound.logs: {kind: logs, count: 6, length: 1.3, pitch: 0.9}
//
// Fields: `kind` (shot, groan, whoosh, click, chime, jingle, explosion, logs, glass, bolt,
// reload, tick), `length` in seconds, `pitch` a factor on every frequency, `root` and `notes`
// for chime and jingle, `count` (knocks, shards) for logs and glass.

#include "platform/scene/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Mono, 16-bit.
struct Pcm {
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;
};

// The clip `id` of sounds.yaml. The id seeds every random choice, so a clip comes out the same
// on every run and two clips of one description still differ. Peak at -3 dBFS, no DC, silent
// first and last samples. Throws ContentError("sounds.yaml", line, id + "." + field, ...) for
// an unknown kind or a bad field.
Pcm synthesise(const Value& description, const std::string& id);

// Reads the description as synthesise does and throws the same ContentError, making no sound.
void checkSound(const Value& description, const std::string& id);

// The clip played `pitch` times as fast: higher and shorter (lower and longer below 1).
Pcm repitch(const Pcm& pcm, double pitch);

// The kinds synthesise knows.
const std::vector<std::string>& soundKinds();

} // namespace platform
