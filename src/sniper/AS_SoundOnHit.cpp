/*
 * Secures an audio source on creation, plays one random clip on the first frame, then sets the
 * pitch to the time scale every frame. Sounds must be filled before that first frame, as no later
 * step starts a clip.
 */
#include "sniper/AS_SoundOnHit.h"

#include "platform/random.h"
#include "platform/scene/entity.h"
#include "platform/time.h"

#include <algorithm>

namespace game {

void AS_SoundOnHit::describe(platform::Fields<AS_SoundOnHit>& f) {
    f.field("audiosource", &AS_SoundOnHit::audiosource).field("Sounds", &AS_SoundOnHit::Sounds);
}

void AS_SoundOnHit::onCreated() {
    auto* source = entity().getComponent<platform::AudioSource>();
    if (!source)
        source = &entity().addComponent<platform::AudioSource>();
    // An assigned source wins; the one found or added above is the fallback.
    if (!audiosource)
        audiosource = source;
}

void AS_SoundOnHit::onFirstFrame() {
    platform::AudioSource* source = audiosource.get();
    if (!source || Sounds.empty())
        return;
    // Not so low at the start that the hit is lost in a rumble.
    source->pitch = std::max(platform::time::timeScale(), 0.5f);
    // The upper bound is exclusive: three clips give 0, 1 or 2.
    const int pick = platform::random::range(0, static_cast<int>(Sounds.size()));
    source->playOneShot(Sounds[static_cast<std::size_t>(pick)], 1.0f);
}

void AS_SoundOnHit::onFrame() {
    if (platform::AudioSource* source = audiosource.get())
        source->pitch = platform::time::timeScale();
}

} // namespace game
