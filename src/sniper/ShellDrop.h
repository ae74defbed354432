#pragma once
// A spent case thrown out of the rifle: it clinks when it lands, with a puff of dust, and its
// sound follows the time scale.

#include "platform/audio.h"
#include "platform/scene/registry.h"

#include <vector>

namespace game {

class ShellDrop : public platform::Component {
  public:
    platform::Ref<platform::AudioSource> audiosource;
    platform::Template ParticleHit;
    std::vector<platform::SoundClip> Sounds;

    static void describe(platform::Fields<ShellDrop>& f);
    void onCreated() override;
    void onFrame() override;
    void onCollisionEnter(const platform::Collision& collision) override;

  private:
    bool canPlay() const { return audiosource && !Sounds.empty(); }
};

} // namespace game
