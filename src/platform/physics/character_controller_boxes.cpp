// Upright boxes against an upright capsule, in the box's own frame.

#include "platform/physics/character_controller_boxes.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Kept from the rim of the flat top (where Bullet's rounding of the edges starts), and above
// and below it, for a ray to cross it plainly.
constexpr btScalar kRim = 1e-3f;
constexpr btScalar kCross = 1e-2f;
// Above the top by more than Bullet's contact distance, for a landing to be plain.
constexpr btScalar kAbove = 2e-3f;

} // namespace

std::optional<UprightBox> UprightBox::of(const btCollisionObject& o) {
    if (o.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return std::nullopt;
    // Its up axis is the world's: the second row and column of its turn are those of no turn.
    const btMatrix3x3& m = o.getWorldTransform().getBasis();
    if (m[1][1] != 1 || m[0][1] != 0 || m[2][1] != 0 || m[1][0] != 0 || m[1][2] != 0)
        return std::nullopt;
    const auto& box = static_cast<const btBoxShape&>(*o.getCollisionShape());
    return UprightBox(o.getWorldTransform(), box.getHalfExtentsWithMargin(), box.getMargin());
}

bool UprightBox::mayMeet(const btVector3& center, btScalar radius, btScalar halfHeight,
                         const btVector3& motion) const {
    // The capsule stays upright in the box's frame.
    const btVector3 from = local(center);
    const btVector3 to = from + motion * basis_;
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    // Bullet sees the box as a smaller core box grown by the margin, and the capsule as its
    // axis grown by the radius: what is apart is the distance of the cores less both. The
    // axis swept straight up or down is one upright segment. (A box thinner than twice its
    // margin has no such core.)
    const btVector3 core = half_ - btVector3(margin_, margin_, margin_);
    if (motion.x() == 0 && motion.z() == 0 && core.x() >= 0 && core.y() >= 0 && core.z() >= 0) {
        const btScalar axis = halfHeight - radius;
        const btScalar dx = std::max(std::abs(from.x()) - core.x(), btScalar(0));
        const btScalar dz = std::max(std::abs(from.z()) - core.z(), btScalar(0));
        const btScalar dy =
            std::max({low.y() - axis - core.y(), -core.y() - high.y() - axis, btScalar(0)});
        return std::sqrt(dx * dx + dy * dy + dz * dz) - radius - margin_ <= kUnmet;
    }
    const btVector3 extents(radius, halfHeight, radius);
    low -= extents;
    high += extents;
    for (int i = 0; i < 3; ++i)
        if (low[i] > half_[i] + kUnmet || high[i] < -half_[i] - kUnmet)
            return false;
    return true;
}

bool UprightBox::crossesFlatTop(const btVector3& from, btScalar length) const {
    const btVector3 p = local(from);
    return std::abs(p.x()) <= half_.x() - margin_ - kRim &&
           std::abs(p.z()) <= half_.z() - margin_ - kRim && p.y() >= half_.y() + kCross &&
           p.y() - length <= half_.y() - kCross;
}

std::optional<btScalar> UprightBox::landing(const btVector3& bottom, btScalar drop) const {
    const btVector3 p = local(bottom);
    if (drop <= 0 || half_.y() <= margin_ || std::abs(p.x()) > half_.x() - margin_ - kRim ||
        std::abs(p.z()) > half_.z() - margin_ - kRim || p.y() - half_.y() <= kAbove)
        return std::nullopt;
    // Bullet's sweep advances by the distance over the approach speed: against a face square
    // to the fall, in one step to the touch.
    return (p.y() - half_.y()) / drop;
}

} // namespace platform
