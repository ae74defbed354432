#pragma once
// A hit zone: the part of a character or prop that reacts to rifle bullets. The bullet calls
// OnHit for each zone it strikes; the kinds (body, head, plain) add damage and mission flags,
// and every kind leaves a lingering effect and plays a hit sound.

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

#include <vector>

namespace game {

class AS_Bullet;

class AS_BulletHiter : public platform::Component {
  public:
    platform::Template ParticleHit;             // impact effect the bullet spawns at the hit point
    platform::Ref<platform::Entity> RootObject; // the owner; its root entity when unset
    platform::Template DecayFX;                 // blood, dust: spawned by OnHit
    float DecayDuration = 10;
    std::vector<platform::SoundClip> Sounds;

    static void describe(platform::Fields<AS_BulletHiter>& f) { describeZone(f); }
    void onCreated() override { findRoot(); }
    void onFirstFrame() override { findRoot(); }

    virtual void OnHit(const platform::RaycastHit& hit, AS_Bullet& bullet);
    // A short-lived sound entity at `point` that plays one of the zone's sounds.
    void AddAudio(platform::Vec3 point);

  protected:
    template <class Zone> static void describeZone(platform::Fields<Zone>& f) {
        f.field("ParticleHit", &AS_BulletHiter::ParticleHit)
            .field("RootObject", &AS_BulletHiter::RootObject)
            .field("DecayFX", &AS_BulletHiter::DecayFX)
            .field("DecayDuration", &AS_BulletHiter::DecayDuration)
            .atLeast(0)
            .field("Sounds", &AS_BulletHiter::Sounds);
    }
    // How far the shot travelled: from the muzzle to the hit point.
    static float shotDistance(const platform::RaycastHit& hit, const AS_Bullet& bullet);

  private:
    void findRoot();
};

} // namespace game
