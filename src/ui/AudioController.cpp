/*
 * Turns a sound key into a one-shot on the entity's AudioSource. Callers use the static play,
 * which finds the registered player and hands the key to ControllingAudio; that looks up clip and
 * volume in keySounds. The player registers itself in onCreated, so play has a target only after
 * that. Both a missing player and a missing source are logged once and otherwise ignored.
 */
#include "ui/AudioController.h"

#include "platform/log.h"
#include "platform/scene/entity.h"
#include "platform/trace.h"

#include <array>

namespace game {

namespace {
// Holds a pointer to a member, not a clip, so the table can be constant while the clips come from
// each player's scene data. A row's position is its key, so the rows must keep the order of
// ConstantAudio.
struct KeySound {
    platform::SoundClip AudioController::*clip;
    float volumeScale;
};

// By key: the come-out cue is mixed at half volume, everything else at full.
constexpr std::array<KeySound, 9> keySounds{{
    {&AudioController::bulletSound, 1.0f},
    {&AudioController::Man_Die_Sound, 1.0f},
    {&AudioController::come_out, 0.5f},
    {&AudioController::Button_press, 1.0f},
    {&AudioController::Mission_Button, 1.0f},
    {&AudioController::Mission_Acconplished, 1.0f},
    {&AudioController::car_blast, 1.0f},
    {&AudioController::wodden_logs, 1.0f},
    {&AudioController::glass_break, 1.0f},
}};
} // namespace

void AudioController::describe(platform::Fields<AudioController>& f) {
    f.field("bulletSound", &AudioController::bulletSound)
        .field("Man_Die_Sound", &AudioController::Man_Die_Sound)
        .field("come_out", &AudioController::come_out)
        .field("Button_press", &AudioController::Button_press)
        .field("Mission_Button", &AudioController::Mission_Button)
        .field("Mission_Acconplished", &AudioController::Mission_Acconplished)
        .field("car_blast", &AudioController::car_blast)
        .field("wodden_logs", &AudioController::wodden_logs)
        .field("glass_break", &AudioController::glass_break);
}

void AudioController::onCreated() {
    audioControlling = this;
    missingPlayerReported_ = false; // a later absence is worth reporting again
}

void AudioController::ControllingAudio(int Key) {
    // Must come before the table lookup, which has no range check of its own.
    if (Key < 0 || Key >= static_cast<int>(keySounds.size()))
        return;
    // Emitted before the source is looked up, so a valid key is traced even when nothing can be
    // played.
    platform::trace::Event("sound").add("key", Key).emit();

    const auto* source = entity().getComponent<platform::AudioSource>();
    if (!source) {
        if (!missingSourceReported_) {
            missingSourceReported_ = true;
            platform::log::error("AudioController on " + entity().path() +
                                 " has no AudioSource to play on; it plays nothing");
        }
        return;
    }
    const KeySound& sound = keySounds[static_cast<std::size_t>(Key)];
    source->playOneShot(this->*sound.clip, sound.volumeScale);
}

void AudioController::play(int key) {
    if (AudioController* player = audioControlling.get()) {
        player->ControllingAudio(key);
        return;
    }
    // The flag is static because there is no player to hold it; onCreated clears it.
    if (!missingPlayerReported_) {
        missingPlayerReported_ = true;
        platform::log::error("no sound player in this scene");
    }
}

} // namespace game
