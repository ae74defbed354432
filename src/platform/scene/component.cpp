/*
 * Keeps a component's enabled and removed flags, passes each real change of them to Lifecycle, and
 * starts timed sequences in its entity's world.
 */
#include "platform/scene/component.h"

#include "platform/scene/entity.h"
#include "platform/scene/lifecycle.h"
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
    // Set first, so isActiveAndEnabled() already goes by the new value while Lifecycle applies the
    // change.
    enabled_ = enabled;
    Lifecycle::apply(*this, enabled ? Lifecycle::Change::Enabled : Lifecycle::Change::Disabled);
}

void Component::remove() {
    if (removed_)
        return;
    Lifecycle::apply(*this, Lifecycle::Change::Leaving);
    Lifecycle::apply(*this, Lifecycle::Change::Gone);
    // Set last: both changes are applied while the component does not yet count as removed.
    removed_ = true;
}

void Component::startSequence(Task task) {
    entity_->world().sequences().start(std::move(task), entity_, entity_->lifeToken());
}

} // namespace platform
