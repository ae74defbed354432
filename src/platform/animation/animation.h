#pragma once
// Key-frame animation: clips of tracks on named children, played by an Animation component
// on the model's root, in step 8 of the frame order (after the timed sequences and tweens,
// before the late frame), over scaled game time.
//
// Clips live in content/clips/<model>.yaml, one file per kind of model:
//
//     clips:
//       - name: Walk
//         length: 1.0                  # seconds
//         wrap: loop                   # once | loop | ping_pong | clamp_forever
//         tracks:
//           - path: Body/LeftLeg       # child path below the animated entity; "" = itself
//             rotation: [[0, [20, 0, 0]], [0.5, [-20, 0, 0]], [1, [20, 0, 0]]]   # [time, euler]
//             position: [[0, [0, 1, 0]], [1, [0, 1.1, 0]]]                       # local
//             scale: [[0, [1, 1, 1]]]
//
// Keys are linearly interpolated (rotations as quaternions, shortest way); a track only
// writes the channels it has keys for. A path that names no child is a content error when
// the clip is first bound to a model.

#include "platform/scene/registry.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class WrapMode { Once, Loop, PingPong, ClampForever };
template <> struct EnumNames<WrapMode> {
    static constexpr std::array<const char*, 4> names{"once", "loop", "ping_pong", "clamp_forever"};
};

struct Keyframe {
    float time = 0;
    Vec3 value{0};
};

struct AnimationTrack {
    std::string path;
    std::vector<Keyframe> position, rotation, scale; // rotation keys are Euler degrees
};

struct AnimationClip {
    std::string name;
    float length = 1;
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationTrack> tracks;
};

// The clips of one clips file, by name. Throws ContentError naming file, line and field.
std::map<std::string, AnimationClip> parseClips(const Value& document, const std::string& file);

// How to treat the other clips when one starts.
enum class PlayMode { StopSameLayer, StopAll };

// One clip's playback on one Animation.
class AnimationState {
  public:
    const std::string& name() const;
    const AnimationClip& clip() const;
    float length() const;

    float speed = 1;      // 1: real speed, scaled by game time
    float time = 0;       // seconds into the clip (beyond its length for looping clips)
    float weight = 0;     // its share of its layer, 0..1
    int layer = 0;        // higher layers override lower ones by their weight
    bool enabled = false; // advancing and sampled
    WrapMode wrapMode = WrapMode::Once; // from the clip

    // Fraction of one play: 0 at the start, 1 at the end (above 1 for a looping clip).
    float normalizedTime() const;
    void setNormalizedTime(float t);

  private:
    friend class Animation;
    const AnimationClip* clip_ = nullptr;
    // A running fade moves the weight towards fadeTo_ by fadeRate_ a second; a fade out that
    // a cross-fade started stops the state when it arrives.
    float fadeTo_ = 0;
    float fadeRate_ = 0;
    bool stopWhenFaded_ = false;
};

enum class AnimationCulling { AlwaysAnimate, BasedOnRenderers };
class World;
namespace animation {
void advanceAll(World& world, float deltaTime);
} // namespace animation
template <> struct EnumNames<AnimationCulling> {
    static constexpr std::array<const char*, 2> names{"always_animate", "based_on_renderers"};
};

class Animation : public Component {
  public:
    std::string clips;             // content path of the clips file ("clips/rifle.yaml")
    std::string clip;              // the default clip's name
    bool playAutomatically = true; // play the default clip on activation
    // BasedOnRenderers: while no mesh under the entity was drawn in the last frame the clips
    // advance but the pose is not written ("keeps animating when off-screen" = AlwaysAnimate).
    AnimationCulling cullingType = AnimationCulling::BasedOnRenderers;

    static void describe(Fields<Animation>& f);
    void onCreated() override;
    void onActivated() override;

    // The default clip; false when there is none.
    bool Play();
    // Starts `name` at full weight from its beginning unless it is already playing; stops
    // the others by `mode`. False when the clip does not exist.
    bool Play(const std::string& name, PlayMode mode = PlayMode::StopSameLayer);
    // Fades `name` in over `fadeLength` seconds while the others (by `mode`) fade out and
    // stop. An unknown clip does nothing.
    void CrossFade(const std::string& name, float fadeLength = 0.3f,
                   PlayMode mode = PlayMode::StopSameLayer);
    void Stop(); // every clip, time back to 0
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const; // any clip
    // The state of a clip, or nullptr when the model has no clip of that name.
    AnimationState* state(const std::string& name);
    const AnimationState* state(const std::string& name) const;
    bool hasClip(const std::string& name) const { return state(name) != nullptr; }
    std::vector<std::string> clipNames() const;

    // Advances the enabled states by `deltaTime` game seconds, ends fades, stops finished
    // "once" clips, and writes the blended pose (engine step 8).
    void advance(float deltaTime);
    // Writes the pose of the current states without advancing.
    void Sample();

    Animation();
    ~Animation() override;

    struct Impl;

  private:
    friend void animation::advanceAll(World& world, float deltaTime);
    // Binds the clips file on first use and again whenever `clips` names another file.
    Impl& bound() const;
    void stopOthers(const AnimationState& kept, PlayMode mode);
    static void stopState(AnimationState& s);

    std::unique_ptr<Impl> impl_;
};

namespace animation {
// Advances every live Animation in the world (engine step 8).
void advanceAll(World& world, float deltaTime);
} // namespace animation

void registerAnimationComponents(ComponentRegistry& registry);

} // namespace platform
