#include "platform/audio.h"

#include "platform/installed.h"

namespace platform {

namespace audio {
void install(AudioDevice* d) {
    Installed<AudioDevice>::set(d);
}
AudioDevice* device() {
    return Installed<AudioDevice>::get();
}
} // namespace audio

void AudioSource::describe(Fields<AudioSource>& f) {
    f.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch);
}

void AudioSource::playOneShot(const SoundClip& oneShot, float volumeScale) const {
    if (oneShot.empty())
        return;
    if (AudioDevice* d = audio::device())
        d->playOneShot(oneShot, volume * volumeScale, pitch);
}

} // namespace platform
