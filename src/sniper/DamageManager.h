#pragma once
// A shootable character's hit points and death: at 0 hp the living model is swapped for a
// corpse posed like it, and the death counts towards the mission's remaining targets.

#include "platform/scene/registry.h"

#include <vector>

namespace game {

class AS_RagdollReplace;

// A scene script that keeps the player's score. The game has none yet; one that derives from
// this (and Component) is told of every kill.
class ScoreKeeper {
  public:
    virtual ~ScoreKeeper() = default;
    virtual void AddScore(int score, float distance) = 0;
};

class DamageManager : public platform::Component {
  public:
    std::vector<platform::Template> deadbody; // corpses, by the suffix of the killing hit
    int hp = 100;
    int Score = 10;
    platform::Vec3 velositydamage{0}; // push of the last damaging hit
    float distancedamage = 0;         // shot distance of the last damaging hit
    platform::Ref<AS_RagdollReplace> ragdollReplace;

    static void describe(platform::Fields<DamageManager>& f);
    void onFrame() override;

    // Damage that may leave the death to the next frame (with a random corpse).
    void ApplyDamage(int damage, platform::Vec3 velosity, float distance);
    void ApplyDamage(int damage, platform::Vec3 velosity, float distance, int suffix);
    void Dead(int suffix);
    void AfterDead(int suffix);
    // dst takes src's world pose, and so on down every child that both have by name.
    static void CopyTransformsRecurse(const platform::Entity& src, platform::Entity& dst);

  private:
    bool hasCorpse(int suffix) const;
};

} // namespace game
