#pragma once
// The walkers' and runners' step: straight towards an end point by at most `speed`, landing
// exactly on it when nearer, then facing it upright. Not a script.

#include "platform/scene/entity.h"

namespace game {

// Standing on the point; the tolerance only absorbs the round trip through a parent's space.
inline bool atPoint(const platform::Entity& walker, const platform::Entity& end) {
    constexpr float kSamePoint = 1e-5f;
    return glm::length(end.position() - walker.position()) <= kSamePoint;
}

// One step; returns whether the entity now stands on `end`.
inline bool stepTowards(platform::Entity& walker, const platform::Entity& end, float speed) {
    const platform::Vec3 from = walker.position();
    const platform::Vec3 to = end.position();
    const platform::Vec3 along = to - from;
    const float distance = glm::length(along);
    walker.setPosition(distance <= speed ? to : from + along / distance * speed);
    walker.lookAt(to);
    return atPoint(walker, end);
}

} // namespace game
