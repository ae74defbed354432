/*
 * Turns changes in a component's situation, and a frame's passes, into calls of its moments. The
 * component's own flags hold the state: created_ and started_ are only ever set here, while
 * activeCalled_ goes back and forth so that "activated" and "deactivated" alternate. Each flag
 * changes before the call it stands for, so a moment that leads back into apply finds the new
 * state and is not called twice. The calls themselves go through World::guarded.
 */
#include "platform/scene/lifecycle.h"

#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace platform {

namespace {
void run(Component& c, const char* momentName, void (Component::*moment)()) {
    World::guarded(c, momentName, [&c, moment] { (c.*moment)(); });
}
} // namespace

bool Lifecycle::awake(const Component& c) {
    return c.created_ && !c.removed_ && c.entity_->live() && c.entity_->activeInHierarchy();
}

void Lifecycle::apply(Component& c, Change change) {
    Entity& e = *c.entity_;
    switch (change) {
    case Change::Awake:
        if (c.removed_ || !e.live() || !e.activeInHierarchy())
            return;
        // After Asleep, a second Awake skips this but still gives "activated", as activeCalled_
        // was cleared.
        if (!c.created_) {
            c.created_ = true;
            run(c, "created", &Component::onCreated);
        }
        // "created" may have disabled, removed or switched off what it belongs to.
        if (c.enabled_ && !c.activeCalled_ && !c.removed_ && e.activeInHierarchy()) {
            c.activeCalled_ = true;
            run(c, "activated", &Component::onActivated);
        }
        // Asked afresh, since either call above may have removed the component or put its entity
        // to sleep. enabled_ has no part in it: a disabled component is listened for too.
        if (awake(c))
            e.world().listen(c);
        return;
    case Change::Enabled:
    case Change::Disabled:
        // Not created yet: its entity's activation will see to it.
        if (!c.created_ || c.removed_ || !e.live() || !e.activeInHierarchy())
            return;
        if (change == Change::Enabled && !c.activeCalled_) {
            c.activeCalled_ = true;
            run(c, "activated", &Component::onActivated);
        } else if (change == Change::Disabled && c.activeCalled_) {
            c.activeCalled_ = false;
            run(c, "deactivated", &Component::onDeactivated);
        }
        return;
    case Change::Asleep:
    case Change::Leaving:
        // Not tied to activeCalled_, because a disabled component was listened for as well.
        e.world().unlisten(c);
        if (c.activeCalled_) {
            c.activeCalled_ = false;
            run(c, "deactivated", &Component::onDeactivated);
        }
        return;
    case Change::Start:
        // Returns before started_ is set, so a component that is not ready yet can still get its
        // first frame from a later Start.
        if (c.started_ || !c.created_ || !c.isActiveAndEnabled())
            return;
        c.started_ = true;
        run(c, "first frame", &Component::onFirstFrame);
        return;
    case Change::Gone:
        if (c.created_ && !c.removed_)
            run(c, "destroyed", &Component::onDestroyed);
        return;
    }
}

bool Lifecycle::takesFrameMoments(const Component& c) {
    return c.isActiveAndEnabled() && c.created_ && c.started_;
}

void Lifecycle::call(Component& c, FrameMoment moment) {
    if (!takesFrameMoments(c))
        return;
    switch (moment) {
    case FrameMoment::PhysicsStep:
        return run(c, name(moment), &Component::onPhysicsStep);
    case FrameMoment::Frame:
        return run(c, name(moment), &Component::onFrame);
    case FrameMoment::LateFrame:
        return run(c, name(moment), &Component::onLateFrame);
    case FrameMoment::Gui:
        return run(c, name(moment), &Component::onGui);
    }
}

const char* Lifecycle::name(FrameMoment moment) {
    switch (moment) {
    case FrameMoment::PhysicsStep:
        return "physics step";
    case FrameMoment::Frame:
        return "every frame";
    case FrameMoment::LateFrame:
        return "late frame";
    case FrameMoment::Gui:
        return "GUI pass";
    }
    // Reached only by a value outside the enum.
    return "frame moment";
}

} // namespace platform
