// A character's move places only the solids (the world keeps that list between rebuilds): a
// solid a script moved is met where it now stands, whether the list was made before or after
// it came, and the same as after a full step's placement.

#include "platform/physics/character_controller.h"
#include "platform/scene/world.h"
#include "platform/time.h"
#include "support/named_cases.h"
#include "support/physics_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace platform;

constexpr float kStep = 0.02f;
constexpr float kStandY = 1.5f;            // a default capsule's centre on the floor's top
constexpr float kWallFace = 1.9f;          // of a wall put at x 2
constexpr float kStopX = kWallFace - 0.5f; // the capsule's radius before it
const Vec3 kWalk(0.1f, -0.02f, 0);

// A floor and a walker on it, in a physics world of their own.
struct Scene : testing_support::PhysicsScene {
    Entity& box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false) {
        Entity& e = make(name, at);
        auto& c = e.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return live(e);
    }
    Entity& wall(Vec3 at) { return box("Wall", at, {0.2f, 4, 40}); }
};

struct SyncCase {
    const char* name;
    bool beforeLists; // made before the walker's first move (which makes the lists) or after
    // Returns the solid that is then put at x 2, just before the walk.
    std::function<Entity&(Scene&)> scenery;
};

// Where the walker ends after walking at the moved solid, with a full step between the solid's
// move and the walk or none (only the moves' own placement).
float walk(const SyncCase& c, bool stepFirst) {
    Scene s;
    s.box("Floor", {0, 0, 0}, {40, 1, 40});
    Entity& e = s.make("Walker", {0, kStandY, 0});
    CharacterController& walker = e.addComponent<CharacterController>();
    s.world->bringToLife(e);
    Entity* moved = c.beforeLists ? &c.scenery(s) : nullptr;
    walker.Move(kWalk);
    if (!moved)
        moved = &c.scenery(s);
    s.physicsWorld.step(kStep);
    walker.Move({0, -0.01f, 0});
    moved->setPosition({2, moved->position().y, moved->position().z});
    if (stepFirst)
        s.physicsWorld.step(kStep);
    for (int i = 0; i < 30; ++i)
        walker.Move(kWalk);
    return e.position().x;
}

class MovedSolid : public ::testing::TestWithParam<SyncCase> {};

TEST_P(MovedSolid, IsMetWhereItWasMovedAsAfterAFullStep) {
    const float movesOnly = walk(GetParam(), false);
    EXPECT_NEAR(movesOnly, kStopX, 0.02f);
    EXPECT_EQ(walk(GetParam(), true), movesOnly);
}

Entity& farWall(Scene& s) {
    return s.wall({12, 2, 0});
}

// Trigger volumes alone (as a person's hit zones) are left out of a move's placement.
Entity& wallAmongVolumes(Scene& s) {
    s.box("ZoneA", {-6, 1, 0}, Vec3(0.5f), true);
    Entity& w = farWall(s);
    s.box("ZoneB", {-6, 2, 0}, Vec3(0.5f), true);
    return w;
}

Entity& kinematicWall(Scene& s) {
    Entity& w = s.make("Wall", {12, 2, 0});
    w.addComponent<BoxCollider>().size = {0.2f, 4, 40};
    w.addComponent<Rigidbody>().isKinematic = true;
    s.world->bringToLife(w);
    return w;
}

INSTANTIATE_TEST_SUITE_P(
    Sync, MovedSolid,
    ::testing::Values(SyncCase{"a_wall_there_before_the_lists", true, farWall},
                      SyncCase{"a_wall_come_after_the_lists", false, farWall},
                      SyncCase{"a_wall_among_volumes_before_the_lists", true, wallAmongVolumes},
                      SyncCase{"a_wall_among_volumes_after_the_lists", false, wallAmongVolumes},
                      SyncCase{"a_kinematic_wall_after_the_lists", false, kinematicWall}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
