/*
 * Runs timed changes to entities and plain values. Each starter captures its start value and wraps
 * the change in a function of the eased fraction, which add() stores under a fresh id. update()
 * then advances the stored tweens, calls that function and, at the end, the completion. Entity
 * tweens hold a Ref, so update() can drop those whose entity has gone.
 */
#include "platform/tween.h"

#include "platform/installed.h"

#include <algorithm>
#include <cmath>

namespace platform {

float ease(Ease kind, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = 3.14159265358979f;
    switch (kind) {
    case Ease::Linear:
        return t;
    case Ease::EaseOutSine:
        return std::sin(t * pi * 0.5f);
    case Ease::EaseInExpo:
        // The formula alone would give 2^-10, about 0.001, at t = 0, so that end is pinned to 0.
        // Halfway it is still only 2^-5, about 0.03.
        return t <= 0 ? 0 : t >= 1 ? 1 : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::Spring: // overshoots and settles
        if (t >= 1)
            return 1;
        // At t = 0.5 this gives about 1.05, already past the target; callers must accept fractions
        // above 1.
        return (std::sin(t * pi * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t) *
               (1.0f + 1.2f * (1.0f - t));
    }
    return t;
}

Tweens::Id Tweens::add(Tween t) {
    t.id = ++lastId_;
    tweens_.push_back(std::move(t));
    return lastId_;
}

Tweens::Id Tweens::move(Entity& e, Vec3 to, float seconds, Ease kind, std::function<void()> done) {
    // The start is read once, here, so a later outside move of the entity is overwritten by the
    // next update.
    const Vec3 from = e.position();
    Ref<Entity> ref(e);
    return add({0, ref, true, 0, seconds, kind,
                [ref, from, to](float k) { ref->setPosition(glm::mix(from, to, k)); },
                std::move(done)});
}

Tweens::Id Tweens::moveLocal(Entity& e, Vec3 to, float seconds, Ease kind,
                             std::function<void()> done) {
    const Vec3 from = e.localPosition();
    Ref<Entity> ref(e);
    return add({0, ref, true, 0, seconds, kind,
                [ref, from, to](float k) { ref->setLocalPosition(glm::mix(from, to, k)); },
                std::move(done)});
}

Tweens::Id Tweens::scale(Entity& e, Vec3 to, float seconds, Ease kind, std::function<void()> done) {
    const Vec3 from = e.localScale();
    Ref<Entity> ref(e);
    return add({0, ref, true, 0, seconds, kind,
                [ref, from, to](float k) { ref->setLocalScale(glm::mix(from, to, k)); },
                std::move(done)});
}

Tweens::Id Tweens::value(float from, float to, float seconds, Ease kind,
                         std::function<void(float)> update, std::function<void()> done) {
    return add({0,
                {},
                false,
                0,
                seconds,
                kind,
                [from, to, update = std::move(update)](float k) { update(from + (to - from) * k); },
                std::move(done)});
}

void Tweens::cancel(Id id) {
    std::erase_if(tweens_, [id](const Tween& t) { return t.id == id; });
}

void Tweens::cancelAll(const Entity& e) {
    // The hasEntity test keeps value tweens out of the match.
    std::erase_if(tweens_, [&e](const Tween& t) { return t.hasEntity && t.entity.get() == &e; });
}

void Tweens::update(float deltaTime) {
    // Callbacks may start or cancel tweens: work on the ones that run now, by id.
    std::vector<Id> ids;
    for (const Tween& t : tweens_)
        ids.push_back(t.id);
    for (const Id id : ids) {
        auto it = std::find_if(tweens_.begin(), tweens_.end(),
                               [id](const Tween& t) { return t.id == id; });
        if (it == tweens_.end())
            continue;
        // The entity is gone: the tween ends without applying anything or calling its completion.
        if (it->hasEntity && !it->entity) {
            tweens_.erase(it);
            continue;
        }
        it->elapsed += deltaTime;
        // A duration of zero or less finishes on the first update and never reaches the division
        // below. The margin keeps rounding in the summed time from costing an extra frame.
        const bool finished = it->seconds <= 0 || it->elapsed >= it->seconds - 1e-6f;
        const float k = ease(it->kind, finished ? 1.0f : it->elapsed / it->seconds);
        // Both callbacks are taken out of the element first, because erasing it, or a callback
        // that adds or cancels tweens, can invalidate the iterator.
        auto apply = it->apply;
        auto done = finished ? std::move(it->done) : std::function<void()>{};
        if (finished)
            tweens_.erase(it);
        apply(k);
        if (done)
            done();
    }
}

namespace tween {
void install(Tweens* t) {
    Installed<Tweens>::set(t);
}
Tweens& tweens() {
    return Installed<Tweens>::require("tween runner");
}
} // namespace tween

} // namespace platform
