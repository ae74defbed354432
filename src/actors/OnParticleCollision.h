#pragma once
// On an explosion's particle system: the people its particles hit become ragdolls, and a
// check some seconds after each hit decides whether everybody in the blast zone went down.

#include "platform/scene/registry.h"
#include "platform/tasks.h"

#include <vector>

namespace game {

class OnParticleCollision : public platform::Component {
  public:
    // One inactive ragdoll per person in the blast zone, tagged with that person's name.
    std::vector<platform::Ref<platform::Entity>> RagdollActivate;
    bool FlagForRunningScript = false; // scene data: holds the blast runners still
    bool entityChecking = false;       // scene data only
    bool FlagForLevelLexture = false;  // a check found a listed ragdoll still inactive
    bool checkingBlast = true;         // cleared when a check finds a listed ragdoll active
    float givingTime = 0;              // seconds from a hit to its check

    static void describe(platform::Fields<OnParticleCollision>& f);
    void onParticleHit(platform::Entity& other) override;

    platform::Task check();
};

} // namespace game
