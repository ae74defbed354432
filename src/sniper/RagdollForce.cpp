/*
 * On its first frame, overwrites the velocity of each body found by the child search.
 */
#include "sniper/RagdollForce.h"

#include "platform/physics/physics.h"

namespace game {

void RagdollForce::onFirstFrame() {
    for (platform::Rigidbody* body : entity().getComponentsInChildren<platform::Rigidbody>())
        body->setVelocity(startingVelocity);
}

} // namespace game
