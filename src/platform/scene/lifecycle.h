#pragma once
// The rules of a component's life, in one place: which moment a change in its situation calls,
// in which order, and when it calls nothing. The tree decides whom a change reaches and in what
// order (an entity's components in turn, then its children); each component then goes here.
//
//     attached to a live, active entity, or its entity becomes active  -> Awake
//         "created" (only the first time), then "activated" if enabled
//     its own flag turned on / off                                     -> Enabled / Disabled
//         "activated" / "deactivated", if it was created and its entity is active
//     its entity stops being active                                    -> Asleep
//         "deactivated" if "activated" was the last of the pair
//     the first-frame pass reaches it                                  -> Start
//         "first frame", once, when created, active and enabled
//     it or its entity goes                                            -> Leaving, then Gone
//         "deactivated" if due, then "destroyed" if it was ever created
//
// Frame moments (physics step, every frame, late frame, GUI pass) go only to components that
// are active, enabled, created and started.

#include "platform/scene/component.h"

#include <bitset>
#include <type_traits>

namespace platform {

// The moments a frame calls in passes over the world's components.
enum class FrameMoment { PhysicsStep, Frame, LateFrame, Gui };
inline constexpr int kFrameMoments = 4;
using FrameMoments = std::bitset<kFrameMoments>;

// The frame moments that T overrides; a pass calls only components that have its moment.
template <class T> FrameMoments frameMomentsOf() {
    FrameMoments m;
    m[static_cast<int>(FrameMoment::PhysicsStep)] =
        !std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>;
    m[static_cast<int>(FrameMoment::Frame)] =
        !std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>;
    m[static_cast<int>(FrameMoment::LateFrame)] =
        !std::is_same_v<decltype(&T::onLateFrame), decltype(&Component::onLateFrame)>;
    m[static_cast<int>(FrameMoment::Gui)] =
        !std::is_same_v<decltype(&T::onGui), decltype(&Component::onGui)>;
    return m;
}

class Lifecycle {
  public:
    enum class Change { Awake, Enabled, Disabled, Asleep, Start, Leaving, Gone };

    // Moves `c` on after `change`, calling what the rules above call for.
    static void apply(Component& c, Change change);

    // Whether `c` takes frame moments now: active, enabled, created and started.
    static bool takesFrameMoments(const Component& c);
    // Calls frame moment `moment` on `c` if it takes frame moments now.
    static void call(Component& c, FrameMoment moment);
    static const char* name(FrameMoment moment);

  private:
    // Alive for its world's passes: created, not removed, on a live, active entity.
    static bool awake(const Component& c);
};

} // namespace platform
