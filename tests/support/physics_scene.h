#pragma once
// A scene tree with a physics world of its own, installed while it lives, for the physics
// tests that build their entities in code and step Bullet without the engine.

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/scene/world.h"
#include "platform/time.h"

#include <memory>
#include <string>

namespace testing_support {

struct PhysicsScene {
    PhysicsScene() {
        platform::registerPhysicsComponents(registry);
        world = std::make_unique<platform::World>(registry);
        platform::physics::install(&physicsWorld);
        platform::time::install(&clock);
    }
    ~PhysicsScene() {
        world.reset();
        platform::physics::install(nullptr);
        platform::time::install(nullptr);
    }
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // An entity not yet alive, at `at` in its parent's space (the world's for a root).
    platform::Entity& make(const std::string& name, platform::Vec3 at,
                           platform::Entity* parent = nullptr) {
        platform::Entity& e = world->createEntity(name, parent, 0, false);
        e.setLocalPosition(at);
        return e;
    }
    platform::Entity& live(platform::Entity& e) {
        world->bringToLife(e);
        return e;
    }

    platform::ComponentRegistry registry;
    platform::PhysicsWorld physicsWorld;
    platform::Clock clock;
    std::unique_ptr<platform::World> world;
};

} // namespace testing_support
