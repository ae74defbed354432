/*
 * Moves a runner towards its exit while the alert flag on its BulletShooting is set, and switches
 * the entity off at the exit. The collision script's flag holds the runner in place without
 * touching the alert.
 */
#include "actors/runningTowardsPointForBlast.h"

#include "actors/PathStep.h"

namespace game {

void runningTowardsPointForBlast::describe(platform::Fields<runningTowardsPointForBlast>& f) {
    f.field("RunningPersons", &runningTowardsPointForBlast::RunningPersons)
        .field("EndPoint", &runningTowardsPointForBlast::EndPoint)
        .field("BulletShootingScript", &runningTowardsPointForBlast::BulletShootingScript)
        .field("OnParticleCollisionScript", &runningTowardsPointForBlast::OnParticleCollisionScript)
        .field("Speed", &runningTowardsPointForBlast::Speed)
        .atLeast(0);
}

void runningTowardsPointForBlast::onFrame() {
    if (!BulletShootingScript->bulletShootAlert2)
        return;
    // Read once, so both steps of a frame obey the same answer; a held runner already at the exit
    // still vanishes below.
    const bool held = OnParticleCollisionScript->FlagForRunningScript;
    if (!held)
        stepTowards(entity(), *EndPoint, Speed);
    if (atPoint(entity(), *EndPoint)) {
        entity().setActive(false);
        return;
    }
    if (!held && stepTowards(entity(), *EndPoint, Speed)) {
        BulletShootingScript->bulletShootAlert2 = false;
        entity().setActive(false);
    }
}

} // namespace game
