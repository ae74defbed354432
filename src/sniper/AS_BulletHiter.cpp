/*
 * Gives a struck zone its visible and audible reaction. OnHit sends an effect along the bullet's
 * path, and AddAudio puts the sound on an entity of its own, so it does not depend on this zone
 * staying alive. Both are scheduled for destruction as soon as they are made.
 */
#include "sniper/AS_BulletHiter.h"

#include "platform/audio.h"
#include "platform/scene/scenes.h"
#include "platform/scene/world.h"
#include "sniper/AS_Bullet.h"
#include "sniper/AS_SoundOnHit.h"

namespace game {

void AS_BulletHiter::findRoot() {
    if (!RootObject)
        RootObject = &entity().root();
}

void AS_BulletHiter::OnHit(const platform::RaycastHit& hit, AS_Bullet& bullet) {
    if (DecayFX.empty())
        return;
    // Blood and dust fall a little as they fly on with the bullet.
    platform::Entity& fx = platform::scenes::instantiate(DecayFX, hit.point);
    fx.lookAt(hit.point + bullet.entity().forward() - 0.2f * platform::kWorldUp);
    platform::scenes::destroy(fx, DecayDuration);
}

void AS_BulletHiter::AddAudio(platform::Vec3 point) {
    platform::World& world = entity().world();
    // Created with false and brought to life last, so that Sounds is filled before the component's
    // first frame, which plays nothing from an empty list.
    platform::Entity& sound =
        world.createEntity("SoundHit", nullptr, entity().sceneHandle(), false);
    sound.setPosition(point);
    sound.addComponent<platform::AudioSource>();
    sound.addComponent<AS_SoundOnHit>().Sounds = Sounds;
    world.bringToLife(sound);
    platform::scenes::destroy(sound, 3);
}

float AS_BulletHiter::shotDistance(const platform::RaycastHit& hit, const AS_Bullet& bullet) {
    return glm::distance(bullet.pointShoot, hit.point);
}

} // namespace game
