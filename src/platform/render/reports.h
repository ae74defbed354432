#pragma once
// Tells an entity's components of something that happened to it (a particle hit, becoming
// visible), the way the physics reports are told: each component that is active and enabled
// when its turn comes, so that a handler may switch off, remove or destroy anything, the
// entity itself included. What a handler throws is logged against it.

#include <functional>

namespace platform {

class Component;
class Entity;

void tellComponents(Entity& entity, const char* momentName,
                    const std::function<void(Component&)>& moment);

} // namespace platform
