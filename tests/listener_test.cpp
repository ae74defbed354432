// Audio listeners: a one-shot is heard while an enabled listener on an active entity exists
// or while the world has none at all; otherwise it still plays, silently.

#include "platform/audio.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

// Keeps the volume of every one-shot it is asked to play.
class VolumeRecorder final : public AudioDevice {
  public:
    // The clip and the last argument are ignored. One entry is appended per call, so the vector's
    // size also counts the plays.
    void playOneShot(const SoundClip&, float volume, float) override { volumes.push_back(volume); }
    bool silent() const override { return true; }
    std::vector<float> volumes;
};

struct ListenerSetup {
    // enabled applies to the component and active to its entity; removed takes the listener off
    // after both have been set.
    bool enabled, active, removed;
};

struct ListenerCase {
    const char* name;
    std::vector<ListenerSetup> listeners;
    bool heard;
};

TEST(AudioListener, OneShotsAreHeardOnlyWhileAnEnabledListenerOnAnActiveEntityExists) {
    const ListenerCase cases[] = {
        {"no listener at all", {}, true},
        {"one enabled", {{true, true, false}}, true},
        {"all disabled", {{false, true, false}, {false, true, false}}, false},
        {"enabled on an inactive entity", {{true, false, false}}, false},
        {"one enabled among disabled", {{false, true, false}, {true, true, false}}, true},
        {"the only listener removed", {{true, true, true}}, true},
        {"a disabled one left after removing the enabled one",
         {{false, true, false}, {true, true, true}},
         false},
    };
    for (const ListenerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine per case keeps listeners of earlier cases out of the world being asked.
        testing_support::TestEngine t;
        VolumeRecorder recorder;
        t.engine.setAudio(&recorder);
        for (const ListenerSetup& l : c.listeners) {
            Entity& camera = t.entity("Camera");
            AudioListener& listener = camera.addComponent<AudioListener>();
            listener.setEnabled(l.enabled);
            camera.setActive(l.active);
            if (l.removed)
                listener.remove();
        }
        EXPECT_EQ(audio::audible(t.engine.world()), c.heard);

        AudioSource& source = t.entity("Speaker").addComponent<AudioSource>();
        source.volume = 0.8f;
        // The source volume scales the shot's own: 0.8 * 0.5 = 0.4 when heard, while an unheard
        // shot must still reach the device with volume 0.
        source.playOneShot({"shot"}, 0.5f);
        // This has to be an ASSERT, because the next line indexes the first element and would read
        // past an empty vector.
        ASSERT_EQ(recorder.volumes.size(), 1u) << "played either way";
        EXPECT_FLOAT_EQ(recorder.volumes[0], c.heard ? 0.4f : 0.0f);
        // The recorder is declared after the engine and so destroyed before it; detaching it here
        // keeps the engine from holding a dangling device pointer.
        t.engine.setAudio(nullptr);
    }
}

} // namespace
