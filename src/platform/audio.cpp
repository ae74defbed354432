/*
 * Passes one-shots from an AudioSource to the installed device, at a volume that depends on
 * whether the source's world can be heard. Without a device the one-shot is dropped.
 */
#include "platform/audio.h"

#include "platform/installed.h"
#include "platform/scene/world.h"

namespace platform {

namespace audio {
void install(AudioDevice* d) {
    Installed<AudioDevice>::set(d);
}
AudioDevice* device() {
    return Installed<AudioDevice>::get();
}

bool audible(const World& world) {
    bool anyListener = false;
    for (const AudioListener* l : world.each<AudioListener>(true)) {
        if (l->isActiveAndEnabled())
            return true;
        // A listener that is switched off still counts as one, which mutes the world.
        anyListener = true;
    }
    return !anyListener;
}
} // namespace audio

void AudioSource::describe(Fields<AudioSource>& f) {
    f.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .within(0, 1)
        .field("pitch", &AudioSource::pitch)
        .atLeast(0);
}

void AudioSource::playOneShot(const SoundClip& oneShot, float volumeScale) const {
    if (oneShot.empty())
        return;
    // Unheard one-shots still go to the device, so they are counted as played.
    const float heard = audio::audible(entity().world()) ? 1.0f : 0.0f;
    // With volume 0.5 and a scale of 0.5 the device gets 0.25, or 0 when unheard.
    if (AudioDevice* d = audio::device())
        d->playOneShot(oneShot, volume * volumeScale * heard, pitch);
}

} // namespace platform
