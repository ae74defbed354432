#pragma once
// The window build's sound: SDL2_mixer plays the synthesised clips as one-shots that mix with
// whatever already plays. Without a sound card the mixer runs on SDL's "dummy" driver and the
// game goes on silently.

#include "platform/audio.h"
#include "platform/audio/synth.h"
#include "platform/scene/value.h"

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace platform {

class MixerAudio final : public AudioDevice {
  public:
    // Sound ids with their descriptions, as in sounds.yaml (a parsed map's entries).
    using Catalogue = std::vector<std::pair<std::string, Value>>;

    static constexpr int channelCount = 32;

    // Synthesises every clip of `catalogue` (a bad description throws ContentError before any
    // device is touched), then opens the mixer: the real device, else the dummy driver, else
    // plain SilentAudio. A silent result says so once in the log.
    static std::unique_ptr<AudioDevice> openAudio(const Catalogue& catalogue);
    // The same without the log line, so that it may run off the main thread.
    static std::unique_ptr<AudioDevice> openQuietly(const Catalogue& catalogue);

    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // On a free channel, or on the one that started longest ago when all 32 are busy.
    // `pitch` other than 1 plays a resampled copy (shorter when higher), kept per clip and
    // pitch rounded to 0.01. An unknown clip plays nothing; it is reported once.
    void playOneShot(const SoundClip& clip, float volume, float pitch) override;
    bool silent() const override { return silent_; }

  private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };
    // Samples in the device's format and the mixer's view of them; the bytes outlive it.
    struct Chunk {
        std::vector<std::uint8_t> bytes;
        std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
    };
    struct Clip {
        Pcm pcm;
        std::map<long, Chunk> byPitch; // pitch x 100
    };

    explicit MixerAudio(std::vector<std::pair<std::string, Pcm>> clips);
    Mix_Chunk* chunkFor(Clip& clip, float pitch);
    Chunk convert(const Pcm& pcm, long pitchKey) const;
    int freeChannel() const;

    std::map<std::string, Clip, std::less<>> clips_;
    std::set<std::string, std::less<>> reported_;
    std::vector<std::uint64_t> startedAt_; // per channel: the number of the play it holds
    std::uint64_t plays_ = 0;
    int rate_ = 0;
    std::uint16_t format_ = 0;
    int channels_ = 0;
    bool silent_ = false;
};

// Opens the sound on a worker thread, so that probing for sound servers and synthesising the
// clips do not hold up the first frame. Only the thread that made it may take the device.
class AudioOpener {
  public:
    explicit AudioOpener(MixerAudio::Catalogue catalogue);

    // The device once it is open (saying so in the log when it is silent), else nullptr; a bad
    // sound description throws its ContentError here.
    std::unique_ptr<AudioDevice> takeIfReady();

  private:
    std::future<std::unique_ptr<AudioDevice>> device_;
    std::jthread worker_; // joined first: the device it hands over outlives it
};

} // namespace platform
