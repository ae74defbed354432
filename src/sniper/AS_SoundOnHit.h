#pragma once
// The sound of a bullet hit: plays one of its clips once, its pitch following the time scale
// so that slow motion deepens it.

#include "platform/audio.h"
#include "platform/scene/registry.h"

#include <vector>

namespace game {

class AS_SoundOnHit : public platform::Component {
  public:
    platform::Ref<platform::AudioSource> audiosource;
    std::vector<platform::SoundClip> Sounds;

    static void describe(platform::Fields<AS_SoundOnHit>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
};

} // namespace game
