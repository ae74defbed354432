#pragma once
// Whether a character controller's upright capsule, swept straight up or down, may come near
// a triangle mesh, answered from the mesh's triangles before Bullet's iterative sweep is asked
// (a guard stepping beside the quay's mesh). The physics module's own files only.

#include "platform/physics/bullet.h"

namespace platform {

// Whether the capsule (`radius`, and `halfHeight` from its centre to its ends) swept from
// `center` straight up (`rise` > 0) or down (< 0) may come within `unmet` of a triangle of
// the mesh object `o`, as Bullet sees them (with the mesh's margin). When it does not,
// Bullet's sweep does not meet the mesh either (it reports contact within a millimetre).
bool meshMayMeet(const btCollisionObject& o, const btVector3& center, btScalar radius,
                 btScalar halfHeight, btScalar rise, btScalar unmet);

} // namespace platform
