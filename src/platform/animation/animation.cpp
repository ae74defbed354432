#include "platform/animation/animation.h"

#include "platform/animation/clip_set.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/content.h"
#include "platform/scene/world.h"

#include <algorithm>

namespace platform {

namespace {

enum class Channel { Position, Rotation, Scale };

// One state's share of one channel of one bound entity.
struct Share {
    int layer;
    float weight;
    Vec3 value; // position or scale
    Quat rotation;
};

// The shares of one frame for one entity the clips move.
struct Shares {
    std::vector<Share> position, rotation, scale;
    void clear() {
        position.clear();
        rotation.clear();
        scale.clear();
    }
};

// Layers from the highest down: each takes its summed weight (normalised above 1) of what
// the layers above left; the rest pose gets what is left at the bottom.
template <class T, class Add> float blendLayers(std::vector<Share>& shares, T& sum, Add add) {
    if (shares.size() == 1) {
        // A single state, as most are: the same sums as the walk below, without the walk.
        const float weight = shares.front().weight;
        add(sum, shares.front(), weight * (weight > 1 ? 1 / weight : 1.0f));
        return 1 - std::min(weight, 1.0f);
    }
    // Mostly one state, or states of one layer: already in order, and a stable sort would
    // still take a buffer from the heap.
    const auto higher = [](const Share& a, const Share& b) { return a.layer > b.layer; };
    if (!std::is_sorted(shares.begin(), shares.end(), higher))
        std::stable_sort(shares.begin(), shares.end(), higher);
    float remaining = 1;
    for (std::size_t i = 0; i < shares.size() && remaining > 0;) {
        std::size_t end = i;
        float layerSum = 0;
        for (; end < shares.size() && shares[end].layer == shares[i].layer; ++end)
            layerSum += shares[end].weight;
        const float scale = layerSum > 1 ? remaining / layerSum : remaining;
        for (; i < end; ++i)
            add(sum, shares[i], shares[i].weight * scale);
        remaining *= 1 - std::min(layerSum, 1.0f);
    }
    return remaining;
}

Vec3 blendVec3(std::vector<Share>& shares, Vec3 rest) {
    Vec3 sum{0};
    const float left = blendLayers(
        shares, sum, [](Vec3& s, const Share& share, float w) { s += share.value * w; });
    return sum + rest * left;
}

Quat blendRotation(std::vector<Share>& shares, Quat rest) {
    // A weighted sum of quaternions on one side of the sphere, normalised: close to a slerp
    // for the two-way blends of a cross-fade, and defined for any number of states.
    const Quat reference = shares.front().rotation;
    const auto aligned = [&reference](Quat q) { return glm::dot(q, reference) < 0 ? -q : q; };
    Quat sum{0, 0, 0, 0};
    const float left = blendLayers(shares, sum, [&aligned](Quat& s, const Share& share, float w) {
        s += aligned(share.rotation) * w;
    });
    sum += aligned(rest) * left;
    return glm::length(sum) > 1e-6f ? glm::normalize(sum) : rest;
}

} // namespace

// --- Bound model ------------------------------------------------------------------------------

struct Animation::Impl {
    // An entity the clips move, with the pose it had when the clips were bound.
    struct Target {
        Ref<Entity> entity;
        Vec3 restPosition{0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1};
    };
    struct BoundTrack {
        std::size_t target;
        const AnimationTrack* track;
        const ClipExtras* extras; // its clip's
        std::size_t index;        // its place in its clip
    };
    struct Slot {
        AnimationState state;
        std::vector<BoundTrack> tracks;
    };

    std::string file;   // the clips file bound, or tried
    bool tried = false; // a bind of `file` was tried (a failed one is not retried)
    std::vector<Target> targets;
    std::map<std::string, Slot> slots;
    std::vector<Shares> shares; // per target, kept between frames for their storage
    long long passSeen = MeshRenderer::drawPasses;

    Slot* find(const std::string& name) {
        const auto it = slots.find(name);
        return it == slots.end() ? nullptr : &it->second;
    }

    void bind(Entity& model, const std::string& clipsFile);
    void writePose();
    // Advances times and fades, writes the pose when asked to or when a state ends (an
    // ending state leaves its last pose, even on a hidden model), then stops the ended ones.
    void advance(float deltaTime, bool write);

  private:
    void step(float deltaTime);
    std::vector<AnimationState*> ended_; // finished or faded out in this step
};

void Animation::Impl::bind(Entity& model, const std::string& clipsFile) {
    file = clipsFile;
    tried = true;
    targets.clear();
    slots.clear();
    shares.clear();
    if (clipsFile.empty())
        return;
    const ClipSet& set = content::library().derived<ClipSet>(
        clipsFile, [&clipsFile](const Value& doc) { return readClipSet(doc, clipsFile); },
        model.path(), 0, "Animation.clips");

    std::vector<Target> newTargets;
    std::map<std::string, Slot> newSlots;
    const auto targetOf = [&newTargets](Entity& e) {
        for (std::size_t i = 0; i < newTargets.size(); ++i)
            if (newTargets[i].entity.get() == &e)
                return i;
        newTargets.push_back({&e, e.localPosition(), e.localRotation(), e.localScale()});
        return newTargets.size() - 1;
    };
    for (const auto& [name, clip] : set.clips) {
        const ClipExtras& extras = set.extras.at(name);
        Slot slot;
        slot.state.clip_ = &clip;
        slot.state.wrapMode = clip.wrap;
        for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
            const AnimationTrack& track = clip.tracks[i];
            Entity* target = model.find(track.path);
            if (!target)
                throw ContentError(clipsFile, extras.pathLines[i],
                                   "clips." + name + ".tracks[" + std::to_string(i) + "].path",
                                   "no child \"" + track.path + "\" below " + model.path());
            slot.tracks.push_back({targetOf(*target), &track, &extras, i});
        }
        newSlots.emplace(name, std::move(slot));
    }
    targets = std::move(newTargets);
    slots = std::move(newSlots);
    shares.resize(targets.size());
}

void Animation::Impl::writePose() {
    for (Shares& s : shares)
        s.clear();
    for (auto& [name, slot] : slots) {
        const AnimationState& st = slot.state;
        if (!st.enabled || st.weight <= 0)
            continue;
        const float t = wrappedTime(st.time, st.length(), st.wrapMode);
        for (const BoundTrack& b : slot.tracks) {
            Shares& s = shares[b.target];
            const AnimationTrack& track = *b.track;
            if (!track.position.empty())
                s.position.push_back({st.layer, st.weight, sampleVec3(track.position, t), {}});
            if (!track.rotation.empty())
                s.rotation.push_back(
                    {st.layer, st.weight, {}, sampleRotation(track, *b.extras, b.index, t)});
            if (!track.scale.empty())
                s.scale.push_back({st.layer, st.weight, sampleVec3(track.scale, t), {}});
        }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Entity* e = targets[i].entity.get();
        if (!e)
            continue;
        Shares& s = shares[i];
        if (!s.position.empty())
            e->setLocalPosition(blendVec3(s.position, targets[i].restPosition));
        if (!s.rotation.empty())
            e->setLocalRotation(blendRotation(s.rotation, targets[i].restRotation));
        if (!s.scale.empty())
            e->setLocalScale(blendVec3(s.scale, targets[i].restScale));
    }
}

void Animation::Impl::advance(float deltaTime, bool write) {
    ended_.clear();
    step(deltaTime);
    if (write || !ended_.empty())
        writePose();
    for (AnimationState* s : ended_) {
        // A finished "once" clip reads as played to its end; a faded one starts again at 0.
        const float keep = s->wrapMode == WrapMode::Once && s->weight > 0 ? s->time : 0;
        Animation::stopState(*s);
        s->time = keep;
    }
}

void Animation::Impl::step(float deltaTime) {
    for (auto& [name, slot] : slots) {
        AnimationState& s = slot.state;
        if (!s.enabled)
            continue;
        s.time += deltaTime * s.speed;
        if (s.fadeRate_ > 0) {
            const float move = s.fadeRate_ * deltaTime;
            if (std::abs(s.fadeTo_ - s.weight) <= move + 1e-5f) { // summed steps drift
                s.weight = s.fadeTo_;
                s.fadeRate_ = 0;
                if (s.stopWhenFaded_ && s.weight <= 0) {
                    ended_.push_back(&s);
                    continue;
                }
            } else {
                s.weight += s.weight < s.fadeTo_ ? move : -move;
            }
        }
        if (s.wrapMode != WrapMode::Once)
            continue;
        // A "once" clip ends on its last pose, which this frame still writes.
        const float length = s.length();
        if (s.speed >= 0 && s.time >= length) {
            s.time = length;
            ended_.push_back(&s);
        } else if (s.speed < 0 && s.time <= 0) {
            s.time = 0;
            ended_.push_back(&s);
        }
    }
}

// --- AnimationState ---------------------------------------------------------------------------

const AnimationClip& AnimationState::clip() const {
    static const AnimationClip none;
    return clip_ ? *clip_ : none;
}
const std::string& AnimationState::name() const {
    return clip().name;
}
float AnimationState::length() const {
    return clip().length;
}
float AnimationState::normalizedTime() const {
    return time / length();
}
void AnimationState::setNormalizedTime(float t) {
    time = t * length();
}

// --- Animation --------------------------------------------------------------------------------

void Animation::describe(Fields<Animation>& f) {
    f.field("clips", &Animation::clips)
        .field("clip", &Animation::clip)
        .field("play_automatically", &Animation::playAutomatically)
        .field("culling_type", &Animation::cullingType);
}

Animation::Animation() : impl_(std::make_unique<Impl>()) {}
Animation::~Animation() = default;

Animation::Impl& Animation::bound() const {
    if (!impl_->tried || impl_->file != clips)
        impl_->bind(entity(), clips);
    return *impl_;
}

void Animation::onCreated() {
    const Impl& impl = bound();
    if (!clip.empty() && !clips.empty() && !impl.slots.count(clip))
        throw ContentError(clips, 0, entity().path() + "/Animation.clip",
                           "no clip \"" + clip + "\" in this clips file");
}

void Animation::onActivated() {
    if (playAutomatically)
        Play();
}

void Animation::stopState(AnimationState& s) {
    s.enabled = false;
    s.time = 0;
    s.weight = 0;
    s.fadeRate_ = 0;
    s.stopWhenFaded_ = false;
}

void Animation::stopOthers(const AnimationState& kept, PlayMode mode) {
    for (auto& [name, slot] : bound().slots)
        if (&slot.state != &kept && (mode == PlayMode::StopAll || slot.state.layer == kept.layer))
            stopState(slot.state);
}

bool Animation::Play() {
    return !clip.empty() && Play(clip);
}

bool Animation::Play(const std::string& name, PlayMode mode) {
    Impl::Slot* slot = bound().find(name);
    if (!slot)
        return false;
    AnimationState& s = slot->state;
    stopOthers(s, mode);
    if (!s.enabled)
        s.time = 0;
    // Already playing: it goes on from where it is, now at full weight.
    s.enabled = true;
    s.weight = 1;
    s.fadeRate_ = 0;
    s.stopWhenFaded_ = false;
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, PlayMode mode) {
    Impl::Slot* slot = bound().find(name);
    if (!slot)
        return;
    if (fadeLength <= 0) {
        Play(name, mode);
        return;
    }
    // Fades run at a fixed rate, a full weight per fadeLength, so asking again every frame
    // neither restarts nor slows them.
    const float rate = 1 / fadeLength;
    AnimationState& target = slot->state;
    for (auto& [other, o] : bound().slots) {
        AnimationState& s = o.state;
        if (&s == &target || !s.enabled)
            continue;
        if (mode == PlayMode::StopSameLayer && s.layer != target.layer)
            continue;
        if (s.weight <= 0) {
            stopState(s);
            continue;
        }
        s.fadeTo_ = 0;
        s.fadeRate_ = rate;
        s.stopWhenFaded_ = true;
    }
    if (!target.enabled) {
        target.enabled = true;
        target.time = 0;
        target.weight = 0;
    }
    target.stopWhenFaded_ = false;
    target.fadeTo_ = 1;
    target.fadeRate_ = target.weight < 1 ? rate : 0;
}

void Animation::Stop() {
    for (auto& [name, slot] : bound().slots)
        stopState(slot.state);
}

void Animation::Stop(const std::string& name) {
    if (Impl::Slot* slot = bound().find(name))
        stopState(slot->state);
}

bool Animation::IsPlaying(const std::string& name) const {
    const AnimationState* s = state(name);
    return s && s->enabled;
}

bool Animation::isPlaying() const {
    const auto& slots = bound().slots;
    return std::any_of(slots.begin(), slots.end(),
                       [](const auto& entry) { return entry.second.state.enabled; });
}

AnimationState* Animation::state(const std::string& name) {
    Impl::Slot* slot = bound().find(name);
    return slot ? &slot->state : nullptr;
}

const AnimationState* Animation::state(const std::string& name) const {
    Impl::Slot* slot = bound().find(name);
    return slot ? &slot->state : nullptr;
}

std::vector<std::string> Animation::clipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, slot] : bound().slots)
        names.push_back(name);
    return names;
}

void Animation::advance(float deltaTime) {
    bound().advance(deltaTime, true);
}

void Animation::Sample() {
    bound().writePose();
}

void registerAnimationComponents(ComponentRegistry& registry) {
    registry.add<Animation>("Animation");
}

// --- Step 8 -----------------------------------------------------------------------------------

namespace animation {

namespace {
bool drawnSince(const Entity& e, long long pass) {
    const auto renderers = e.getComponentsInChildren<MeshRenderer>();
    return std::any_of(renderers.begin(), renderers.end(),
                       [pass](const MeshRenderer* r) { return r->drawnInPass > pass; });
}
} // namespace

void advanceAll(World& world, float deltaTime) {
    std::vector<Animation*> animations;
    for (Animation* a : world.each<Animation>())
        if (a->enabled())
            animations.push_back(a);
    // The latest pass that drew any model: only culled models ask, and nothing has been
    // drawn at all while headless.
    long long newestMark = 0;
    const bool culled = std::any_of(animations.begin(), animations.end(), [](const Animation* a) {
        return a->cullingType != AnimationCulling::AlwaysAnimate;
    });
    if (culled && MeshRenderer::drawPasses > 0)
        for (const MeshRenderer* r : world.each<MeshRenderer>())
            newestMark = std::max(newestMark, r->drawnInPass);
    for (Animation* a : animations) {
        World::guarded(*a, "animation", [a, deltaTime, newestMark] {
            Animation::Impl& impl = a->bound();
            // "The last frame" is what was drawn since this model's previous step.
            const long long since = std::exchange(impl.passSeen, MeshRenderer::drawPasses);
            const bool animate = a->cullingType == AnimationCulling::AlwaysAnimate ||
                                 newestMark <= since || drawnSince(a->entity(), since);
            impl.advance(deltaTime, animate);
        });
    }
}

} // namespace animation

} // namespace platform
