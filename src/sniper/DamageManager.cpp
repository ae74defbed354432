/*
 * Takes damage and turns the loss of the last hit point into a death. The ApplyDamage with a
 * suffix calls Dead at once, while the one without only lowers hp and leaves the death to onFrame.
 * Dead swaps in the corpse, and AfterDead reports the points if the world has a ScoreKeeper.
 */
#include "sniper/DamageManager.h"

#include "core/missionStatusCheck.h"
#include "platform/random.h"
#include "platform/scene/scenes.h"
#include "platform/scene/world.h"
#include "sniper/AS_RagdollReplace.h"

namespace game {

namespace {

ScoreKeeper* findScoreKeeper(const platform::World& world) {
    return world.first<ScoreKeeper>();
}

} // namespace

void DamageManager::describe(platform::Fields<DamageManager>& f) {
    f.field("deadbody", &DamageManager::deadbody)
        .field("hp", &DamageManager::hp)
        .atLeast(0)
        .field("Score", &DamageManager::Score)
        .field("velositydamage", &DamageManager::velositydamage)
        .field("distancedamage", &DamageManager::distancedamage);
}

// Completes a death that had no corpse for its suffix.
void DamageManager::onFrame() {
    if (hp <= 0)
        Dead(platform::random::range(0, static_cast<int>(deadbody.size())));
}

void DamageManager::ApplyDamage(int damage, platform::Vec3 velosity, float distance) {
    // Hits after death are ignored, so the stored push and distance remain those of the killing
    // hit.
    if (hp < 1)
        return;
    hp -= damage;
    velositydamage = velosity;
    distancedamage = distance;
}

void DamageManager::ApplyDamage(int damage, platform::Vec3 velosity, float distance, int suffix) {
    // Needed although the other overload checks too: without it, a hit on a dead character would
    // reach the test below and run Dead again.
    if (hp < 1)
        return;
    ApplyDamage(damage, velosity, distance);
    if (hp <= 0)
        Dead(suffix);
}

// An index outside the list and an empty template both count as no corpse.
bool DamageManager::hasCorpse(int suffix) const {
    return suffix >= 0 && suffix < static_cast<int>(deadbody.size()) &&
           !deadbody[static_cast<std::size_t>(suffix)].empty();
}

void DamageManager::Dead(int suffix) {
    if (hasCorpse(suffix)) {
        platform::Entity& self = entity();
        platform::Entity& corpse = platform::scenes::instantiate(
            deadbody[static_cast<std::size_t>(suffix)], self.position(), self.rotation());
        ragdollReplace = corpse.getComponent<AS_RagdollReplace>();
        // Counts down despite its name: one target fewer remains.
        missionStatusCheck::EnemyDeadCount -= 1;
        CopyTransformsRecurse(self, corpse);
        platform::scenes::destroy(corpse, 10);
        platform::scenes::destroy(self, 1);
        self.setActive(false);
    }
    AfterDead(suffix);
}

void DamageManager::AfterDead(int suffix) {
    // Suffix 2 pays fivefold: a Score of 10 gives 50.
    const int points = suffix == 2 ? Score * 5 : Score;
    if (ScoreKeeper* keeper = findScoreKeeper(entity().world()))
        keeper->AddScore(points, distancedamage);
}

void DamageManager::CopyTransformsRecurse(const platform::Entity& src, platform::Entity& dst) {
    platform::copyWorldPose(src, dst);
}

} // namespace game
