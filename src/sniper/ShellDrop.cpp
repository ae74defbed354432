/*
 * Reacts to each collision with a random sound and an optional particle effect, and sets the
 * source's pitch from the time scale in each frame.
 */
#include "sniper/ShellDrop.h"

#include "platform/random.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"

namespace game {

void ShellDrop::describe(platform::Fields<ShellDrop>& f) {
    f.field("audiosource", &ShellDrop::audiosource)
        .field("ParticleHit", &ShellDrop::ParticleHit)
        .field("Sounds", &ShellDrop::Sounds);
}

void ShellDrop::onCreated() {
    // A source set in the data wins over the one on the entity.
    if (!audiosource)
        audiosource = entity().getComponent<platform::AudioSource>();
}

void ShellDrop::onFrame() {
    if (canPlay())
        audiosource->pitch = platform::time::timeScale();
}

void ShellDrop::onCollisionEnter(const platform::Collision&) {
    if (canPlay()) {
        // canPlay has ruled out an empty list, so there is an entry to pick.
        const int pick = platform::random::range(0, static_cast<int>(Sounds.size()));
        audiosource->playOneShot(Sounds[static_cast<std::size_t>(pick)], 1.0f);
    }
    if (!ParticleHit.empty()) {
        platform::Entity& puff =
            platform::scenes::instantiate(ParticleHit, entity().position(), entity().rotation());
        // The puff is a separate entity, so it needs its own removal.
        platform::scenes::destroy(puff, 3);
    }
}

} // namespace game
