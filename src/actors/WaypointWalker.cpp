#include "actors/WaypointWalker.h"

#include "actors/Enemy.h"
#include "platform/animation/animation.h"
#include "platform/scene/entity.h"
#include "platform/scene/object.h"
#include "platform/time.h"

namespace game {
namespace {
constexpr float kCrossFadeSeconds = 0.3f;
} // namespace

void WaypointWalker::describe(platform::Fields<WaypointWalker>& f) {
    f.field("Waypoints", &WaypointWalker::Waypoints)
        .field("StartDelay", &WaypointWalker::StartDelay)
        .atLeast(0)
        .field("Speed", &WaypointWalker::Speed)
        .atLeast(0)
        .field("standAnimation", &WaypointWalker::standAnimation)
        .field("walkAnimation", &WaypointWalker::walkAnimation)
        .field("alertAnimation", &WaypointWalker::alertAnimation)
        .field("VanishAtEnd", &WaypointWalker::VanishAtEnd)
        .field("currentWaypoint", &WaypointWalker::currentWaypoint)
        .atLeast(0)
        .field("waited", &WaypointWalker::waited)
        .atLeast(0);
}

// A path without points is a content fault: he would wait inside for good.
void WaypointWalker::onFirstFrame() {
    if (!Waypoints)
        throw platform::MissingReference("WaypointWalker on " + entity().path() +
                                         " has no Waypoints");
    if (pointCount() == 0)
        throw platform::MissingReference("WaypointWalker on " + entity().path() + ": " +
                                         Waypoints->path() + " has no way points");
    if (!entity().getComponent<platform::Animation>())
        throw platform::MissingReference("WaypointWalker on " + entity().path() +
                                         " has no Animation for its clips");
    Play(standAnimation);
}

void WaypointWalker::onFrame() {
    if (arrived()) {
        // One who stays at the last point stands there in his waiting clip, or his alerted
        // one once the first shot is heard.
        Play(alerted() ? alertAnimation : standAnimation);
        return;
    }
    const float dt = platform::time::deltaTime();
    float distance = dt * Speed;
    if (waited < StartDelay) {
        waited += dt;
        if (waited < StartDelay)
            return;
        // Only the part of this frame after the delay is walked, so he arrives at the delay
        // plus the path's length over the speed, whatever the frame length.
        distance = (waited - StartDelay) * Speed;
    }
    Walk(distance);
    if (arrived() && VanishAtEnd) {
        entity().setActive(false);
        return;
    }
    if (arrived())
        Play(alerted() ? alertAnimation : standAnimation);
    else
        Play(alerted() ? alertAnimation : walkAnimation);
}

bool WaypointWalker::alerted() const {
    return Enemy::isAlert == 1 && !alertAnimation.empty();
}

bool WaypointWalker::walking() const {
    return waited >= StartDelay && !arrived();
}

bool WaypointWalker::arrived() const {
    return Waypoints && static_cast<std::size_t>(currentWaypoint) >= pointCount();
}

std::size_t WaypointWalker::pointCount() const {
    return Waypoints ? Waypoints->children().size() : 0;
}

// Walks `distance` along the path, on past a point reached within the frame, facing the way
// he goes (upright, also down the steps).
void WaypointWalker::Walk(float distance) {
    platform::Entity& self = entity();
    while (distance > 0 && !arrived()) {
        const platform::Vec3 from = self.position();
        const platform::Vec3 to =
            Waypoints->children()[static_cast<std::size_t>(currentWaypoint)]->position();
        const platform::Vec3 along = to - from;
        const float length = glm::length(along);
        const platform::Vec3 flat(along.x, 0, along.z);
        if (glm::length(flat) > 1e-4f)
            self.lookAt(from + flat);
        if (length <= distance) {
            self.setPosition(to);
            distance -= length;
            ++currentWaypoint;
        } else {
            self.setPosition(from + along / length * distance);
            distance = 0;
        }
    }
}

void WaypointWalker::Play(const std::string& clip) {
    auto* animation = entity().getComponent<platform::Animation>();
    if (animation && !clip.empty())
        animation->CrossFade(clip, kCrossFadeSeconds);
}

} // namespace game
