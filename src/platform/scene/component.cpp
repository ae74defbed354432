#include "platform/scene/component.h"

#include "platform/scene/entity.h"
#include "platform/scene/registry.h"
#include "platform/scene/world.h"

namespace platform {

const std::string& Component::typeName() const {
    static const std::string unregistered = "(unregistered component)";
    return type_ ? type_->name : unregistered;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removed_ && entity_ && entity_->live() && entity_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!created_ || removed_ || !entity_->live() || !entity_->activeInHierarchy())
        return;
    if (enabled && !activeCalled_) {
        activeCalled_ = true;
        World::guarded(*this, "activated", [this] { onActivated(); });
    } else if (!enabled && activeCalled_) {
        activeCalled_ = false;
        World::guarded(*this, "deactivated", [this] { onDeactivated(); });
    }
}

void Component::bringToLife() {
    if (!entity_->live() || !entity_->activeInHierarchy())
        return;
    if (!created_) {
        created_ = true;
        World::guarded(*this, "created", [this] { onCreated(); });
    }
    if (enabled_ && !activeCalled_ && !removed_ && entity_->activeInHierarchy()) {
        activeCalled_ = true;
        World::guarded(*this, "activated", [this] { onActivated(); });
    }
}

void Component::remove() {
    if (removed_)
        return;
    if (activeCalled_) {
        activeCalled_ = false;
        World::guarded(*this, "deactivated", [this] { onDeactivated(); });
    }
    if (created_)
        World::guarded(*this, "destroyed", [this] { onDestroyed(); });
    removed_ = true;
}

void Component::startSequence(Task task) {
    entity_->world().sequences().start(std::move(task), entity_, entity_->lifeToken());
}

} // namespace platform
