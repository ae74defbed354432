#pragma once
// The MeshRenderer component: shows one of the unit primitives (platform/geometry.h) on its
// entity.

#include "platform/geometry.h"
#include "platform/scene/registry.h"

namespace platform {

class MeshRenderer : public Component {
  public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Color color;     // white
    Picture picture; // optional texture, tinted by the colour

    static void describe(Fields<MeshRenderer>& f);

    // The colour drawn: every channel clamped to [0, 1], so an overbright tint such as
    // (0.2, 0.2, 0.2, 1.5) draws dark and opaque.
    Color drawnColor() const;
    bool transparent() const { return drawnColor().a < 1; }

    // Draw marks, for animation culling: the scene renderer numbers its passes and stamps
    // every renderer a camera drew with the pass. The count never restarts, so a mark from
    // an earlier engine is never taken for a recent one.
    static inline long long drawPasses = 0;
    mutable long long drawnInPass = 0;

    // Whether a camera would draw it, as of this frame's visibility pass (render/visibility.h);
    // kept for the renderers whose entity hears the visible / invisible reports.
    bool isVisible() const { return visible_; }

  private:
    friend class VisibilityPass;
    bool visible_ = false;
};

} // namespace platform
