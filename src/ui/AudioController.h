#pragma once
// The one sound player: owns the game's nine clips and plays one of them, by key, as a
// one-shot on its entity's AudioSource. Every caller reaches it through audioControlling.

#include "platform/audio.h"
#include "platform/scene/registry.h"

namespace game {

class AudioController : public platform::Component {
  public:
    platform::SoundClip bulletSound;
    platform::SoundClip Man_Die_Sound;
    platform::SoundClip come_out;
    platform::SoundClip Button_press;
    platform::SoundClip Mission_Button;
    platform::SoundClip Mission_Acconplished;
    platform::SoundClip car_blast;
    platform::SoundClip wodden_logs;
    platform::SoundClip glass_break;

    // The most recently created player; it reads null once that player's scene is gone.
    static inline platform::Ref<AudioController> audioControlling;

    static void describe(platform::Fields<AudioController>& f);

    void onCreated() override;

    // Keys 0 .. 8 (ConstantAudio) play their clip; any other key does nothing.
    void ControllingAudio(int Key);

    // For callers: plays `key` on the registered player; with none (or a destroyed one) it logs
    // the absence once instead of failing, so a scene without a player still runs.
    static void play(int key);

  private:
    bool missingSourceReported_ = false;
    static inline bool missingPlayerReported_ = false;
};

} // namespace game
