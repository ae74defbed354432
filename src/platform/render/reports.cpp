#include "platform/render/reports.h"

#include "platform/scene/entity.h"
#include "platform/scene/world.h"

#include <vector>

namespace platform {

void tellComponents(Entity& entity, const char* momentName,
                    const std::function<void(Component&)>& moment) {
    // A handler may add or remove components: go by the ones there now, re-checked each turn.
    std::vector<Ref<Component>> snapshot;
    snapshot.reserve(entity.components().size());
    for (const auto& c : entity.components())
        snapshot.emplace_back(c.get());
    for (const Ref<Component>& ref : snapshot)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled())
            World::guarded(*c, momentName, [&] { moment(*c); });
}

} // namespace platform
