#pragma once
// A ragdoll joint: a ball joint with a swing cone and a twist limit that holds its entity's
// Rigidbody to a parent bone's body (or to the world). The constraint exists while both
// bodies are in the physics world, is rebuilt when one of them is rebuilt, and goes with
// either of them (a bone whose parent bone is gone hangs loose, not from the world).
//
// The twist axis runs from the anchor to the middle of the bone's colliders; the limits are
// about the pose the bones have when the constraint is built, or when a script last moved a
// bone (a corpse taking the living pose before its first step keeps that pose). Changes to the
// fields take effect when the constraint is next built. A bone swings by its weight about the
// joint only if its Rigidbody's center_of_mass is away from the joint, so bones whose entity
// sits at the joint want a center_of_mass at their collider's middle.

#include "platform/physics/physics.h"

#include <memory>

namespace platform {

class CharacterJoint : public Component {
  public:
    Ref<Rigidbody> connectedBody; // the parent bone's body; none: joined to the world
    Vec3 anchor{0};               // in the entity's own space
    float swingLimit = 45;        // degrees, either way from the rest direction
    float twistLimit = 30;        // degrees, either way about the bone

    CharacterJoint();
    ~CharacterJoint() override;

    static void describe(Fields<CharacterJoint>& f);
    void onActivated() override;
    void onDeactivated() override;

    // Whether Bullet holds a constraint for this joint now.
    bool isBuilt() const;

  private:
    struct Link;
    std::unique_ptr<Link> link_;
};

} // namespace platform
