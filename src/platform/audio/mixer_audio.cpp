/*
 * Plays synthesised clips through an SDL2_mixer that is loaded at run time. openQuietly() makes
 * the clips, opens the mixer and builds a MixerAudio, whose constructor converts them to the
 * format the device reports; playOneShot() then finds or makes the copy for a pitch, picks a
 * channel and starts it. AudioOpener runs the opening on a worker and passes the device, or the
 * exception, through a future. The methods of MixerAudio use mixer() unchecked, so one may be
 * built only after openMixer() has succeeded.
 */
#include "platform/audio/mixer_audio.h"
#include "platform/asset_cache.h"

#include "platform/log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

namespace platform {
namespace {

constexpr std::string_view kSilentLine = "no audio device: the game plays silently";

// SDL2_mixer's functions the device uses. The library is loaded when the device first opens,
// on the opener's thread, rather than with the program: it brings a dozen decoder libraries
// (MIDI, MP3, FLAC, Ogg, Opus, module music) that synthesised sounds never use, whose loading
// cost every start, headless ones too, about 6 ms.
struct MixerLibrary {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_QuerySpec) querySpec = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
};

// The library, loaded on the first call and kept for the rest of the run; nothing when it or
// one of its functions cannot be found (the game then plays silently).
const MixerLibrary* mixer() {
    // A static local is set up once even when threads race for it. A failure is kept too and not
    // tried again.
    static const std::optional<MixerLibrary> loaded = []() -> std::optional<MixerLibrary> {
        void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!library)
            return std::nullopt;
        bool whole = true;
        const auto find = [&](auto& function, const char* name) {
            // The type comes from the member passed in and nothing checks it against the name, so
            // each pair below must match.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                SDL_LoadFunction(library, name));
            whole = whole && function;
        };
        MixerLibrary m;
        find(m.openAudio, "Mix_OpenAudio");
        find(m.closeAudio, "Mix_CloseAudio");
        find(m.querySpec, "Mix_QuerySpec");
        find(m.allocateChannels, "Mix_AllocateChannels");
        find(m.quickLoadRaw, "Mix_QuickLoad_RAW");
        find(m.freeChunk, "Mix_FreeChunk");
        find(m.playChannel, "Mix_PlayChannel");
        find(m.haltChannel, "Mix_HaltChannel");
        find(m.playing, "Mix_Playing");
        find(m.volume, "Mix_Volume");
        if (!whole)
            return std::nullopt;
        return m;
    }();
    return loaded ? &*loaded : nullptr;
}

bool openMixer() {
    // The library comes first, so that SDL's audio is not started when there is no mixer to use
    // it.
    if (!mixer() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // 1024 frames at 44100 Hz are about 23 ms of delay. The device may settle on other values,
    // which the constructor asks for.
    if (mixer()->openAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // SDL counts these starts, so each success needs one quit: here on failure, otherwise in
        // the destructor.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool heard() {
    const char* driver = SDL_GetCurrentAudioDriver();
    // These two drivers run the mixer without a speaker behind it.
    return driver && std::string_view(driver) != "dummy" && std::string_view(driver) != "disk";
}

long pitchKey(float pitch) {
    if (!std::isfinite(pitch))
        return 100;
    // A pitch of 1.234 gives 123, 0 gives 10 and 9 gives 400, which bounds the copies a clip can
    // gather.
    return std::lround(std::clamp(pitch, 0.1f, 4.0f) * 100.0f);
}

} // namespace

void MixerAudio::ChunkFree::operator()(Mix_Chunk* chunk) const {
    // Frees the mixer's view alone; the samples belong to Chunk::bytes.
    mixer()->freeChunk(chunk);
}

std::unique_ptr<AudioDevice> MixerAudio::openAudio(const Catalogue& catalogue) {
    std::unique_ptr<AudioDevice> device = openQuietly(catalogue);
    if (device->silent())
        log::dev(kSilentLine);
    return device;
}

std::unique_ptr<AudioDevice> MixerAudio::openQuietly(const Catalogue& catalogue) {
    std::vector<std::pair<std::string, Pcm>> clips;
    clips.reserve(catalogue.size());
    for (const auto& [id, description] : catalogue)
        clips.emplace_back(id, synthesiseCached(description, id));

    if (!openMixer()) {
        // A hint, not the environment: this runs on the opener's thread, and setenv races
        // with every getenv of the main thread.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        // When the library itself is missing this fails again, and plain silence is left.
        if (!openMixer())
            return std::make_unique<SilentAudio>();
    }
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<MixerAudio>(new MixerAudio(std::move(clips)));
}

AudioOpener::AudioOpener(MixerAudio::Catalogue catalogue) {
    std::promise<std::unique_ptr<AudioDevice>> opened;
    // Taken before the promise moves into the worker.
    device_ = opened.get_future();
    worker_ =
        std::jthread([catalogue = std::move(catalogue), opened = std::move(opened)]() mutable {
            try {
                opened.set_value(MixerAudio::openQuietly(catalogue));
            } catch (...) {
                // Kept for takeIfReady(), whose get() throws it again on the caller's thread.
                opened.set_exception(std::current_exception());
            }
        });
}

std::unique_ptr<AudioDevice> AudioOpener::takeIfReady() {
    using namespace std::chrono_literals;
    // The zero wait only polls. Once get() has handed the device over, the future is no longer
    // valid and later calls give nullptr.
    if (!device_.valid() || device_.wait_for(0s) != std::future_status::ready)
        return nullptr;
    std::unique_ptr<AudioDevice> device = device_.get();
    if (device->silent())
        log::dev(kSilentLine);
    return device;
}

MixerAudio::MixerAudio(std::vector<std::pair<std::string, Pcm>> clips)
    : startedAt_(channelCount, 0), silent_(!heard()) {
    // Has to come before the conversions, which read these three values.
    mixer()->querySpec(&rate_, &format_, &channels_);
    mixer()->allocateChannels(channelCount);
    for (auto& [id, pcm] : clips) {
        Clip& clip = clips_[id];
        clip.pcm = std::move(pcm);
        // Plain pitch is converted ahead, so that its first play does not wait. Moving the chunk
        // keeps the address of its bytes, which the mixer's view points to.
        if (Chunk chunk = convert(clip.pcm, 100); chunk.chunk)
            clip.byPitch.emplace(100, std::move(chunk));
    }
}

MixerAudio::~MixerAudio() {
    // Stops all channels before the samples they read are freed.
    mixer()->haltChannel(-1);
    clips_.clear(); // the chunks go before the mixer closes
    mixer()->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudio::Chunk MixerAudio::convert(const Pcm& pcm, long key) const {
    Chunk out;
    // Key 200 is pitch 2 and leaves about half the samples. The stream then turns mono into the
    // device's rate, format and channels.
    const Pcm samples = repitch(pcm, static_cast<double>(key) / 100.0);
    // The device reports its channel count as an int; SDL takes it as a byte (1, 2, 4, 6 or 8).
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, samples.sampleRate, format_,
                                                 static_cast<Uint8>(channels_), rate_);
    if (!stream) {
        log::error(std::string("cannot convert a sound: ") + SDL_GetError());
        return out;
    }
    const int bytes = static_cast<int>(samples.samples.size() * sizeof(std::int16_t));
    // The flush brings out the tail that the stream would otherwise hold back for more input.
    if (SDL_AudioStreamPut(stream, samples.samples.data(), bytes) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        out.bytes.resize(static_cast<std::size_t>(std::max(0, SDL_AudioStreamAvailable(stream))));
        const int got =
            SDL_AudioStreamGet(stream, out.bytes.data(), static_cast<int>(out.bytes.size()));
        // A failed get is negative and leaves no bytes, hence no chunk.
        out.bytes.resize(static_cast<std::size_t>(std::max(0, got)));
    }
    SDL_FreeAudioStream(stream);
    if (!out.bytes.empty())
        out.chunk.reset(
            mixer()->quickLoadRaw(out.bytes.data(), static_cast<Uint32>(out.bytes.size())));
    return out;
}

Mix_Chunk* MixerAudio::chunkFor(Clip& clip, float pitch) {
    const long key = pitchKey(pitch);
    auto it = clip.byPitch.find(key);
    // An empty chunk from a failed conversion is kept as well, so that later plays do not try it
    // again.
    if (it == clip.byPitch.end())
        it = clip.byPitch.emplace(key, convert(clip.pcm, key)).first;
    return it->second.chunk.get();
}

int MixerAudio::freeChannel() const {
    for (int channel = 0; channel < channelCount; ++channel)
        if (mixer()->playing(channel) == 0)
            return channel;
    // All channels are busy: the lowest play number is the oldest sound.
    return static_cast<int>(std::ranges::min_element(startedAt_) - startedAt_.begin());
}

void MixerAudio::playOneShot(const SoundClip& clip, float volume, float pitch) {
    const auto found = clips_.find(clip.id);
    if (found == clips_.end()) {
        // The insertion succeeds for the first request alone, which keeps the log to one line per
        // clip.
        if (reported_.insert(clip.id).second)
            log::error("no sound \"" + clip.id + "\" in sounds.yaml");
        return;
    }
    Mix_Chunk* chunk = chunkFor(found->second, pitch);
    if (!chunk)
        return;
    // Choosing the channel here lets its volume be set before it sounds.
    const int channel = freeChannel();
    // A volume that is not a number fails the comparison and becomes 0.
    const float level = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
    mixer()->volume(channel, static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
    if (mixer()->playChannel(channel, chunk, 0) < 0)
        return;
    // Counted from 1, so 0 marks a channel not yet used. A failed play leaves the old number.
    startedAt_[static_cast<std::size_t>(channel)] = ++plays_;
}

} // namespace platform
