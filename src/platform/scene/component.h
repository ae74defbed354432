#pragma once
// A component gives an entity data and behaviour. Platform components (GUI texts, audio
// sources, ...) and the game's scripts share this base; the engine calls the lifecycle
// moments below in the frame order written down in engine.cpp, by the rules of lifecycle.h.

#include "platform/scene/object.h"
#include "platform/tasks.h"

#include <cstddef>
#include <string>

namespace platform {

class Entity;
class Collider;
struct Collision;
struct ComponentType;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    Entity& entity() const { return *entity_; }
    // The name it is registered under ("GUIText", "police Shoot").
    const std::string& typeName() const;
    const ComponentType* type() const { return type_; }

    // A disabled component keeps its data but gets no frame calls.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an active entity.
    bool isActiveAndEnabled() const;

    // Removes this component from its entity: it gets no further calls and is no longer
    // found, but its data stays readable for references held elsewhere until the entity goes.
    void remove();
    bool removed() const { return removed_; }

    // Starts a timed sequence owned by this component's entity.
    void startSequence(Task task);

    // --- Lifecycle moments ---------------------------------------------------------------------
    virtual void onCreated() {}     // once, when first active
    virtual void onActivated() {}   // each time it becomes active and enabled
    virtual void onDeactivated() {} // each time it stops being active and enabled
    virtual void onFirstFrame() {}  // once, before its first "every frame"
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerLeave(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionLeave(const Collision&) {}
    virtual void onParticleHit(Entity&) {}
    virtual void onPointerPress() {}
    virtual void onPointerRelease() {}     // for a press that began here, wherever it ends
    virtual void onPointerReleaseOver() {} // released over this element after pressing it
    virtual void onPointerEnter() {}
    virtual void onPointerLeave() {}
    virtual void onGui() {}
    virtual void onSceneLoaded() {}
    virtual void onVisible() {}
    virtual void onInvisible() {}
    virtual void onDestroyed() {}

  private:
    friend class Entity;
    friend class World;
    friend class ComponentRegistry;
    friend class Lifecycle;

    Entity* entity_ = nullptr;
    const ComponentType* type_ = nullptr;
    std::size_t indexInEntity_ = 0; // its place among its entity's components
    bool enabled_ = true;
    bool removed_ = false;
    bool created_ = false;
    bool started_ = false;
    bool activeCalled_ = false; // onActivated was the last of the pair to run
    // Its world's passes: whether it is one of their members now, and whether it still has
    // entries in their lists (members that left are dropped before the next pass).
    bool listed_ = false;
    bool inPasses_ = false;
    bool inStarting_ = false;
    // Its class's list in its world, and whether it is leaving it (its entity goes).
    std::size_t kind_ = 0;
    bool leavingKind_ = false;
};

} // namespace platform
