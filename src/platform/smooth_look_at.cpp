#include "platform/smooth_look_at.h"

#include "platform/physics/physics.h"
#include "platform/scene/entity.h"
#include "platform/time.h"

#include <algorithm>

namespace platform {

namespace {

// The rotation whose forward axis runs from `from` to `to` with `up` as up, built as
// Entity::lookAt builds it; `current` when the two points coincide.
Quat lookRotation(Vec3 from, Vec3 to, Vec3 up, Quat current) {
    const Vec3 dir = to - from;
    if (glm::length(dir) < 1e-6f)
        return current;
    const Vec3 f = glm::normalize(dir);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f)
        r = glm::cross(kWorldForward, f); // straight up or down: any side will do
    r = glm::normalize(r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, glm::cross(f, r), f)));
}

} // namespace

void SmoothLookAt::describe(Fields<SmoothLookAt>& f) {
    f.field("target", &SmoothLookAt::target)
        .field("damping", &SmoothLookAt::damping)
        .atLeast(0)
        .field("smooth", &SmoothLookAt::smooth);
}

void SmoothLookAt::onFirstFrame() {
    if (Rigidbody* body = entity().getComponent<Rigidbody>())
        body->constraints = body->constraints | RigidbodyConstraints::FreezeRotation;
}

void SmoothLookAt::onLateFrame() {
    const Entity* aim = target.get();
    if (!aim)
        return;
    Entity& self = entity();
    if (!smooth) {
        self.lookAt(aim->position(), kWorldUp);
        return;
    }
    const Quat current = self.rotation();
    const Quat wanted = lookRotation(self.position(), aim->position(), kWorldUp, current);
    // A step beyond the whole way would overshoot; a long frame simply arrives.
    const float t = std::clamp(damping * time::deltaTime(), 0.0f, 1.0f);
    self.setRotation(glm::slerp(current, wanted, t));
}

} // namespace platform
