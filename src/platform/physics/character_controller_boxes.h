#pragma once
// What a character controller's upright capsule can meet of an upright box (a Bullet box
// turned about the world's up axis only: the paving, kerbs, walls), answered in the box's own
// frame where the answer is plain, before Bullet's iterative sweep is asked. The physics
// module's own files only.

#include "platform/physics/bullet.h"

#include <optional>

namespace platform {

class UprightBox {
  public:
    // Bullet reports contact within a millimetre of it (its sweep stops advancing there): what
    // stays this far away is never met.
    static constexpr btScalar kUnmet = 2e-3f;

    // The box of `o` when it is one.
    static std::optional<UprightBox> of(const btCollisionObject& o);

    // Whether an upright capsule (`radius`, and `halfHeight` from its centre to its ends)
    // swept from `center` by `motion` may come within kUnmet of the box as Bullet sees it
    // (its edges rounded by its margin). A straight up or down sweep is measured exactly; any
    // other by the capsule's bounds in the box's frame, tighter than the world bounds of a
    // turned box.
    bool mayMeet(const btVector3& center, btScalar radius, btScalar halfHeight,
                 const btVector3& motion) const;

    // A capsule falling straight down onto the flat of the top face meets it first with its
    // lowest point, where that point stands above the flat: the fraction of the fall `drop`
    // (> 0) at which it touches (more than 1 for not within the fall), as Bullet's sweep finds
    // it to within its rounding. Nothing when the capsule's lowest point `bottom` is not
    // clearly above the flat (near its rim, on the top, below it).
    std::optional<btScalar> landing(const btVector3& bottom, btScalar drop) const;

    // Whether a ray straight down from `from` by `length` crosses the flat of the top face
    // (inside the rounding of its edges) before anything else of the box: it meets that face,
    // whose normal is straight up.
    bool crossesFlatTop(const btVector3& from, btScalar length) const;

  private:
    UprightBox(const btTransform& place, const btVector3& half, btScalar margin)
        : origin_(place.getOrigin()), basis_(place.getBasis()), half_(half), margin_(margin) {}
    btVector3 local(const btVector3& world) const { return (world - origin_) * basis_; }

    btVector3 origin_;
    btMatrix3x3 basis_;
    btVector3 half_; // margin included
    btScalar margin_;
};

} // namespace platform
