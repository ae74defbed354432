#include "platform/audio.h"

namespace platform {

namespace audio {
namespace {
AudioDevice* installed = nullptr;
}
void install(AudioDevice* d) {
    installed = d;
}
AudioDevice* device() {
    return installed;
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
