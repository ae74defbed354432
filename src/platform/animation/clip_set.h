#pragma once
// The parsed form of one clips file as the Animation components share it, and the sampling
// of key lists.

#include "platform/animation/animation.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace platform {

// What a clip needs beyond its keys: the lines of its track paths (a path that names no
// child is only found when a model binds the clip) and its rotation keys as quaternions.
struct ClipExtras {
    std::vector<int> pathLines;               // per track
    std::vector<std::vector<Quat>> rotations; // per track, per rotation key
    // Per track, its last rotation sampled and when: the models that play a clip in step (a
    // crowd standing since the level began, walkers set off together) share one sample.
    struct Sampled {
        float time = std::numeric_limits<float>::quiet_NaN(); // none yet
        Quat rotation{1, 0, 0, 0};
    };
    mutable std::vector<Sampled> lastRotations;
};

// The rotation of track `track` of a clip at clip time `t`, as sampleRotation gives it.
Quat sampleRotation(const AnimationTrack& track, const ClipExtras& extras, std::size_t index,
                    float t);

struct ClipSet {
    std::string file;
    std::map<std::string, AnimationClip> clips;
    std::map<std::string, ClipExtras> extras;
};

// Throws ContentError naming file, line and field.
ClipSet readClipSet(const Value& document, const std::string& file);

// The clip's own time for a state's running time under a wrap mode.
float wrappedTime(float time, float length, WrapMode wrap);

// Keys are sorted by time; before the first key the first holds, after the last the last.
Vec3 sampleVec3(const std::vector<Keyframe>& keys, float t);
Quat sampleRotation(const std::vector<Keyframe>& keys, const std::vector<Quat>& rotations, float t);

} // namespace platform
