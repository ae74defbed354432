#pragma once
// Sound: audio sources play clips once, mixing with what already plays. The device behind
// them is the window build's mixer, or silence (headless runs, no audio device).

#include "platform/scene/registry.h"

#include <string>

namespace platform {

class World;

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void playOneShot(const SoundClip& clip, float volume, float pitch) = 0;
    virtual bool silent() const = 0;
};

// Plays nothing; counts what it was asked to play.
class SilentAudio final : public AudioDevice {
  public:
    void playOneShot(const SoundClip&, float, float) override { ++played_; }
    bool silent() const override { return true; }
    int played() const { return played_; }

  private:
    int played_ = 0;
};

class AudioSource : public Component {
  public:
    SoundClip clip;
    float volume = 1.0f;
    float pitch = 1.0f;

    // Plays `clip` once at volume x `volumeScale`; earlier one-shots go on playing.
    void playOneShot(const SoundClip& oneShot, float volumeScale = 1.0f) const;
    void play() const { playOneShot(clip); }

    static void describe(Fields<AudioSource>& f);
};

// Where the world is heard from, usually on a camera's entity; only its enabled flag matters.
class AudioListener : public Component {
  public:
    static void describe(Fields<AudioListener>&) {}
};

namespace audio {
// One-shots are heard while an enabled listener on an active entity exists, or while the
// world has no listener at all; otherwise they are mixed silently.
bool audible(const World& world);
void install(AudioDevice* device); // not owned; nullptr: silence
AudioDevice* device();
} // namespace audio

} // namespace platform
