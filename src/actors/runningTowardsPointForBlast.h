#pragma once
// A person of the blast levels who runs for an exit after the first shot, up to two steps a
// frame; the first to arrive halts every runner of the same fire button where it stands.

#include "actors/OnParticleCollision.h"
#include "platform/scene/registry.h"
#include "sniper/BulletShooting.h"

namespace game {

class runningTowardsPointForBlast : public platform::Component {
  public:
    platform::Ref<platform::Entity> RunningPersons; // scene data only
    platform::Ref<platform::Entity> EndPoint;
    platform::Ref<BulletShooting> BulletShootingScript;
    platform::Ref<OnParticleCollision> OnParticleCollisionScript;
    float Speed = 0; // set in the scene

    static void describe(platform::Fields<runningTowardsPointForBlast>& f);
    void onFrame() override;
};

} // namespace game
