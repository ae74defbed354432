// Synthesised sounds (clean, shaped for their kind, repeatable) and the SDL2_mixer device on
// SDL's dummy driver.
#include "platform/audio/mixer_audio.h"
#include "platform/audio/synth.h"
#include "platform/content_error.h"
#include "platform/log.h"
#include "platform/scene/content.h"
#include "platform/trace.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace platform {
namespace {

// Parses the game's own sounds.yaml. If the file cannot be opened the text is simply empty, which
// is why the first test asserts that there are entries before it loops over them.
Value soundsFile() {
    std::ifstream in(std::string(SNIPER_CONTENT_DIR) + "/sounds.yaml");
    std::stringstream text;
    text << in.rdbuf();
    return parseYaml(text.str(), "sounds.yaml");
}

// Wraps one flow mapping, such as {kind: click}, in a document with a single key and returns that
// key's value, so a test can write a description inline.
Value describe(const std::string& yaml) {
    return parseYaml("sound: " + yaml + "\n", "sounds.yaml").entries.at(0).second;
}

// Counts one sample per frame, so 2205 samples at 44100 Hz last 0.05 s.
double seconds(const Pcm& pcm) {
    return static_cast<double>(pcm.samples.size()) / pcm.sampleRate;
}

// RMS loudness in windows of 10 ms.
std::vector<double> envelope(const Pcm& pcm) {
    // At 44100 Hz a window is 441 samples. The rate must be at least 100, or the window would be 0
    // and the loop would never advance.
    const std::size_t window = static_cast<std::size_t>(pcm.sampleRate / 100);
    std::vector<double> out;
    for (std::size_t i = 0; i < pcm.samples.size(); i += window) {
        const std::size_t end = std::min(pcm.samples.size(), i + window);
        double energy = 0.0;
        for (std::size_t j = i; j < end; ++j)
            energy += static_cast<double>(pcm.samples[j]) * pcm.samples[j];
        // Divides by the window's own length, so a short last window is not read as quieter than
        // it is.
        out.push_back(std::sqrt(energy / static_cast<double>(end - i)));
    }
    return out;
}

// The start, in seconds, of the loudest window, or of the first one on a tie. The answer moves in
// steps of 0.01, so an upper limit of 0.02 admits the first three windows.
double loudestAt(const Pcm& pcm) {
    const auto env = envelope(pcm);
    return static_cast<double>(std::ranges::max_element(env) - env.begin()) / 100.0;
}

// Hits: windows at least twice as loud as the quietest of the 30 ms before and above a fifth of
// the loudest, counted once per rise.
int onsets(const Pcm& pcm) {
    // The clip must hold samples: with an empty envelope there is no maximum to dereference.
    const auto env = envelope(pcm);
    const double loudest = *std::ranges::max_element(env);
    int count = 0;
    bool rising = false;
    for (std::size_t i = 0; i < env.size(); ++i) {
        // Taking the quietest of three windows catches a rise spread over several. With levels 10,
        // 10, 10, 15, 25 the last is compared with 10 and counts, though it is not twice the 15
        // just before it. The first three windows compare with 0, so a clip that starts loud
        // scores a hit at once.
        const double before = i < 3 ? 0.0 : std::min({env[i - 1], env[i - 2], env[i - 3]});
        const bool hit = env[i] > 0.2 * loudest && env[i] > 2.0 * before;
        if (hit && !rising)
            ++count;
        // Neighbouring windows that all qualify are one hit; a window that does not qualify must
        // come between two hits for both to count.
        rising = hit;
    }
    return count;
}

// A sample of 0 counts as positive. A pure tone crosses twice per cycle, so the figure is about
// double its frequency, and the tests therefore compare only ratios. `from` must lie inside the
// clip, because `last` is cut to the clip's end and the unsigned difference below would wrap.
double zeroCrossingsPerSecond(const Pcm& pcm, double from, double to) {
    const auto first = static_cast<std::size_t>(from * pcm.sampleRate);
    const auto last = std::min(pcm.samples.size(), static_cast<std::size_t>(to * pcm.sampleRate));
    int crossings = 0;
    for (std::size_t i = first + 1; i < last; ++i)
        crossings += (pcm.samples[i] >= 0) != (pcm.samples[i - 1] >= 0);
    return crossings / (static_cast<double>(last - first) / pcm.sampleRate);
}

// What each kind must sound like, roughly: its length, where it is loudest, how many hits.
struct Shape {
    // Both ends of each range are allowed. The times are in seconds, measured by seconds() and
    // loudestAt(), and the hits are those onsets() counts.
    double minSeconds, maxSeconds;
    double loudestFrom, loudestTo;
    int minOnsets, maxOnsets;
};
// Keyed by the `kind` field. A new kind needs a row here, or the first two tests fail on it.
const std::map<std::string, Shape> shapes{
    {"shot", {0.5, 1.5, 0.0, 0.02, 1, 1}},     {"groan", {0.3, 1.0, 0.02, 0.3, 1, 1}},
    {"whoosh", {0.4, 1.5, 0.25, 0.6, 0, 1}},   {"click", {0.03, 0.06, 0.0, 0.01, 1, 1}},
    {"chime", {0.6, 1.5, 0.0, 0.25, 2, 2}},    {"jingle", {1.5, 2.0, 0.0, 0.6, 4, 4}},
    {"explosion", {1.2, 2.0, 0.0, 0.1, 1, 2}}, {"logs", {0.6, 2.0, 0.0, 1.2, 4, 20}},
    {"glass", {0.5, 2.0, 0.0, 0.1, 1, 12}},    {"bolt", {0.3, 0.8, 0.0, 0.3, 2, 2}},
    {"reload", {0.5, 1.2, 0.35, 0.5, 1, 3}},   {"tick", {0.015, 0.06, 0.0, 0.01, 1, 1}},
};

TEST(Synth, EverySoundOfTheGameIsCleanAndShapedForItsKind) {
    const Value file = soundsFile();
    ASSERT_FALSE(file.entries.empty());
    for (const auto& [id, description] : file.entries) {
        SCOPED_TRACE(id);
        const Pcm pcm = synthesise(description, id);
        ASSERT_EQ(pcm.sampleRate, 44100);
        ASSERT_FALSE(pcm.samples.empty());
        // synthesise() has already thrown for a description without a kind, so the result of
        // find() can be dereferenced here.
        const std::string kind = description.find("kind")->scalar;
        // Stops the test before at() would throw on a kind with no row. Being an ASSERT, it also
        // leaves the sounds after this one unchecked.
        ASSERT_TRUE(shapes.contains(kind)) << kind;
        const Shape& shape = shapes.at(kind);

        EXPECT_GE(seconds(pcm), shape.minSeconds);
        EXPECT_LE(seconds(pcm), shape.maxSeconds);
        int peak = 0;
        double sum = 0.0;
        for (const std::int16_t s : pcm.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            sum += s;
        }
        // Sets full scale at 0 dB, so the limits below allow peaks from about 16420 to about
        // 30930. A silent clip gives minus infinity and fails the lower one.
        const double peakDb = 20.0 * std::log10(peak / 32767.0);
        EXPECT_GE(peakDb, -6.0);
        EXPECT_LE(peakDb, -0.5);
        EXPECT_LT(peak, 32767) << "full scale";
        // A mean of 33 is about a thousandth of full scale, which is -60 dB.
        EXPECT_LT(std::abs(sum / static_cast<double>(pcm.samples.size())), 33.0)
            << "DC offset above -60 dBFS";
        // A clip that began or ended far from zero would jump there and be heard as a click.
        EXPECT_LE(std::abs(pcm.samples.front()), 30);
        EXPECT_LE(std::abs(pcm.samples.back()), 30);

        EXPECT_GE(loudestAt(pcm), shape.loudestFrom);
        EXPECT_LE(loudestAt(pcm), shape.loudestTo);
        EXPECT_GE(onsets(pcm), shape.minOnsets);
        EXPECT_LE(onsets(pcm), shape.maxOnsets);

        EXPECT_EQ(synthesise(description, id).samples, pcm.samples) << "not repeatable";
    }
}

// Checks from the list of kinds outwards: each has a row in `shapes` and at least one sound in the
// game's file, so a kind that falls out of use shows up here.
TEST(Synth, TheGameUsesEveryKind) {
    const Value file = soundsFile();
    for (const std::string& kind : soundKinds()) {
        EXPECT_TRUE(shapes.contains(kind)) << kind;
        EXPECT_TRUE(std::ranges::any_of(file.entries, [&](const auto& entry) {
            return entry.second.find("kind")->scalar == kind;
        })) << kind;
    }
}

// Even the plainest kinds must vary with the id, while the same id and description must give the
// same samples again.
TEST(Synth, TheIdSeedsTheClip) {
    for (const std::string& kind : soundKinds()) {
        SCOPED_TRACE(kind);
        const Value description = describe("{kind: " + kind + "}");
        const Pcm a = synthesise(description, "sound.a");
        EXPECT_NE(a.samples, synthesise(description, "sound.b").samples);
        EXPECT_EQ(a.samples, synthesise(description, "sound.a").samples);
    }
}

TEST(Synth, FieldsTuneTheClip) {
    // Lengths are exact to the sample: 0.05 s and 2 s at 44100 Hz.
    EXPECT_EQ(synthesise(describe("{kind: click, length: 0.05}"), "c").samples.size(), 2205u);
    EXPECT_EQ(synthesise(describe("{kind: jingle, length: 2}"), "j").samples.size(), 88200u);

    // A single note keeps other pitches out of the count. Doubling the pitch should double the
    // crossings; a root of 392 should halve them, which puts the default root near 784.
    const double base =
        zeroCrossingsPerSecond(synthesise(describe("{kind: chime, notes: [0]}"), "c"), 0.01, 0.2);
    const double octaveUp = zeroCrossingsPerSecond(
        synthesise(describe("{kind: chime, notes: [0], pitch: 2}"), "c"), 0.01, 0.2);
    const double lowRoot = zeroCrossingsPerSecond(
        synthesise(describe("{kind: chime, notes: [0], root: 392}"), "c"), 0.01, 0.2);
    EXPECT_NEAR(octaveUp / base, 2.0, 0.25);
    EXPECT_NEAR(lowRoot / base, 0.5, 0.07);

    EXPECT_EQ(onsets(synthesise(describe("{kind: chime, notes: [0]}"), "c")), 1);
    EXPECT_EQ(onsets(synthesise(describe("{kind: jingle, notes: [0, 4, 7, 12, 16, 19]}"), "j")), 6);
}

TEST(Synth, RepitchPlaysFasterOrSlowerWithoutClicks) {
    const Pcm chime = synthesise(describe("{kind: chime, notes: [0]}"), "c");
    const double baseRate = zeroCrossingsPerSecond(chime, 0.01, 0.2);
    // The projection only decides the comparison: max returns the sample itself with its sign, so
    // the callers take abs() again.
    const auto peakOf = [](const Pcm& pcm) {
        return std::ranges::max(pcm.samples, {}, [](std::int16_t s) { return std::abs(s); });
    };
    for (const double pitch : {0.5, 0.8, 1.5, 2.0}) {
        SCOPED_TRACE(pitch);
        const Pcm moved = repitch(chime, pitch);
        EXPECT_NEAR(static_cast<double>(moved.samples.size()),
                    static_cast<double>(chime.samples.size()) / pitch, 1.0);
        // Measures only to 0.1 s, because at pitch 2 that stretch already plays the first 0.2 s of
        // the original, the span `baseRate` was taken over. The tolerance is a tenth of the pitch,
        // so 0.2 at pitch 2.
        EXPECT_NEAR(zeroCrossingsPerSecond(moved, 0.01, 0.1) / baseRate, pitch, 0.1 * pitch);
        EXPECT_NEAR(std::abs(peakOf(moved)), std::abs(peakOf(chime)),
                    0.1 * std::abs(peakOf(chime)));
        EXPECT_LE(std::abs(moved.samples.front()), 30);
        EXPECT_LE(std::abs(moved.samples.back()), 30);
    }
    EXPECT_EQ(repitch(chime, 1.0).samples, chime.samples);
}

TEST(Synth, BadDescriptionsNameTheIdAndField) {
    // `field` is the id alone when the description is not a mapping, else the id and the key at
    // fault. Where root, pitch and notes are unacceptable only in combination, the error names the
    // notes.
    const struct {
        const char* yaml;
        const char* field;
    } cases[] = {
        {"shot", "sound.bad"},
        {"{length: 0.5}", "sound.bad.kind"},
        {"{kind: kazoo}", "sound.bad.kind"},
        {"{kind: [shot]}", "sound.bad.kind"},
        {"{kind: shot, length: -1}", "sound.bad.length"},
        {"{kind: shot, length: 9}", "sound.bad.length"},
        {"{kind: shot, length: soon}", "sound.bad.length"},
        {"{kind: shot, length: \"0.5\"}", "sound.bad.length"},
        {"{kind: shot, pitch: 0}", "sound.bad.pitch"},
        {"{kind: shot, colour: red}", "sound.bad.colour"},
        {"{kind: shot, notes: [0]}", "sound.bad.notes"},
        {"{kind: chime, notes: []}", "sound.bad.notes"},
        {"{kind: chime, notes: [0, high]}", "sound.bad.notes"},
        {"{kind: chime, notes: 5}", "sound.bad.notes"},
        {"{kind: chime, root: 0}", "sound.bad.root"},
        {"{kind: jingle, root: 2000, notes: [0, 25]}", "sound.bad.notes"},
        {"{kind: chime, root: 3000, pitch: 3}", "sound.bad.notes"},
        {"{kind: logs, count: 2.5}", "sound.bad.count"},
        {"{kind: glass, count: 0}", "sound.bad.count"},
        {"{kind: click, count: 3}", "sound.bad.count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaml);
        const Value file = parseYaml(
            std::string("sound.good: {kind: click}\nsound.bad: ") + c.yaml + "\n", "sounds.yaml");
        try {
            synthesise(file.entries.at(1).second, "sound.bad");
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "sounds.yaml");
            EXPECT_EQ(e.line(), 2);
            EXPECT_EQ(e.field(), c.field);
        }
    }
}

// The mixer on SDL's dummy driver: it plays (channels run) but nothing is heard.
class Mixer : public ::testing::Test {
  protected:
    // SDL reads the variable when audio is initialised, so it is set before any test opens a
    // device. The final 1 overwrites an earlier value, such as the unknown driver one test sets.
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        log::setQuiet(true);
        trace::setSink(&trace_);
    }
    // The device goes first, while the sink and the quiet setting still hold; the sink is then
    // detached before `trace_` is destroyed with the fixture.
    void TearDown() override {
        device_.reset();
        trace::setSink(nullptr);
        log::setQuiet(false);
    }

    void open() {
        device_ = MixerAudio::openAudio({{"sound.shot", describe("{kind: shot}")},
                                         {"sound.button", describe("{kind: click}")}});
        // The tests look at SDL_mixer's channels directly, so the device must be the real mixer. A
        // failed ASSERT here leaves only open(), not the test that called it.
        ASSERT_NE(dynamic_cast<MixerAudio*>(device_.get()), nullptr);
    }
    void play(const std::string& id, float volume = 1.0f, float pitch = 1.0f) {
        device_->playOneShot(SoundClip{id}, volume, pitch);
    }
    // Counts log events only, so another kind of trace event that mentions the same id does not
    // add to the total.
    int logged(const std::string& text) const {
        std::istringstream lines(trace_.str());
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.find("\"ev\":\"log\"") != std::string::npos &&
                     line.find(text) != std::string::npos;
        return count;
    }
    // Channels come in ascending number; tests that start several sounds read that as the order
    // they were started in.
    static std::vector<int> playing() {
        std::vector<int> out;
        for (int c = 0; c < MixerAudio::channelCount; ++c)
            if (Mix_Playing(c))
                out.push_back(c);
        return out;
    }

    std::ostringstream trace_;
    std::unique_ptr<AudioDevice> device_;
};

TEST_F(Mixer, OpensSilentlyOnTheDummyDriverAndSaysSoOnce) {
    open();
    EXPECT_TRUE(device_->silent());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    // An argument of -1 asks for the number of channels without changing it.
    EXPECT_EQ(Mix_AllocateChannels(-1), 32);
    EXPECT_EQ(logged("no audio device: the game plays silently"), 1);
}

TEST_F(Mixer, FallsBackToTheDummyDriverWhenTheDeviceFails) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    open();
    EXPECT_TRUE(device_->silent());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_EQ(logged("no audio device: the game plays silently"), 1);
}

TEST_F(Mixer, ABadDescriptionStopsBeforeTheDeviceOpens) {
    EXPECT_THROW(MixerAudio::openAudio({{"sound.bad", describe("{kind: kazoo}")}}), ContentError);
    // No audio subsystem means the description was rejected before SDL was touched.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// The window's opener: the device comes over on the taking thread, which alone logs.
TEST_F(Mixer, AnOpenerHandsOverTheDeviceAndSaysOnceItIsSilent) {
    AudioOpener opener({{"sound.shot", describe("{kind: shot}")}});
    // Polls, since takeIfReady() gives null until the device is ready; after the handover it gives
    // null again.
    while (!device_) {
        device_ = opener.takeIfReady();
        std::this_thread::yield();
    }
    EXPECT_TRUE(device_->silent());
    EXPECT_EQ(logged("no audio device: the game plays silently"), 1);
    EXPECT_EQ(opener.takeIfReady(), nullptr);
}

TEST_F(Mixer, AnOpenerPassesABadDescriptionOnWhenTaken) {
    AudioOpener opener({{"sound.bad", describe("{kind: kazoo}")}});
    // Only a device or an exception ends this loop. Were a device returned, the loop would finish
    // quietly and EXPECT_THROW would fail.
    const auto takeWhenDone = [&opener] {
        while (!opener.takeIfReady())
            std::this_thread::yield();
    };
    EXPECT_THROW(takeWhenDone(), ContentError);
}

TEST_F(Mixer, OneShotsOfOneClipOverlapAtTheirVolume) {
    open();
    play("sound.shot", 1.0f);
    play("sound.shot", 0.5f);
    EXPECT_EQ(Mix_Playing(-1), 2);
    const auto channels = playing();
    ASSERT_EQ(channels.size(), 2u);
    // Both channels share one chunk, so volume has to be set per channel; set on the chunk, the
    // second play would also quieten the first.
    EXPECT_EQ(Mix_GetChunk(channels[0]), Mix_GetChunk(channels[1]));
    // A volume of -1 only queries. SDL_mixer's full volume is 128, so 0.5 gives 64.
    EXPECT_EQ(Mix_Volume(channels[0], -1), 128);
    EXPECT_EQ(Mix_Volume(channels[1], -1), 64);
}

TEST_F(Mixer, AnUnknownClipPlaysNothingAndIsReportedOnce) {
    open();
    play("sound.missing");
    play("sound.missing");
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(logged("sound.missing"), 1);
}

TEST_F(Mixer, AHigherPitchPlaysAShorterCopy) {
    open();
    play("sound.shot", 1.0f, 1.0f);
    const Mix_Chunk* normal = Mix_GetChunk(playing().at(0));
    play("sound.shot", 1.0f, 1.5f);
    play("sound.shot", 1.0f, 1.502f); // the same copy: pitches are kept to 0.01
    const auto channels = playing();
    ASSERT_EQ(channels.size(), 3u);
    const Mix_Chunk* higher = Mix_GetChunk(channels[1]);
    EXPECT_EQ(Mix_GetChunk(channels[2]), higher);
    // `alen` is a length in bytes; at pitch 1.5 the copy should be about 0.667 of the original's.
    EXPECT_NEAR(static_cast<double>(higher->alen) / normal->alen, 1.0 / 1.5, 0.01);
}

TEST_F(Mixer, WhenEveryChannelIsBusyTheOldestIsTaken) {
    open();
    // Fills the channels in order, which makes channel 0 the oldest. The check relies on that
    // first shot still sounding when the next play comes.
    for (int i = 0; i < MixerAudio::channelCount; ++i)
        play("sound.shot");
    const Mix_Chunk* normal = Mix_GetChunk(0);
    play("sound.shot", 1.0f, 1.25f); // a chunk of its own, to tell where it went
    EXPECT_EQ(Mix_Playing(-1), 32);
    const Mix_Chunk* higher = Mix_GetChunk(0);
    EXPECT_NE(higher, normal);
    EXPECT_EQ(Mix_GetChunk(1), normal);
    // Channel 0 now holds the newest sound, so the next to give way is channel 1: age counts from
    // the latest start, not from the channel's number.
    play("sound.shot", 1.0f, 1.25f);
    EXPECT_EQ(Mix_GetChunk(0), higher);
    EXPECT_EQ(Mix_GetChunk(1), higher);
    EXPECT_EQ(Mix_GetChunk(2), normal);
}

} // namespace
} // namespace platform
