#pragma once
// Pointer reports for screen elements: press, release (for a press that began on the element,
// wherever it ends), release-over, enter and leave on GUI textures; clicks on canvas buttons.

#include "platform/input.h"
#include "platform/scene/object.h"

#include <functional>

namespace platform {

class World;
class Entity;
class CanvasButton;

class PointerRouter {
  public:
    // Sends this frame's reports for the primary pointer. Enter comes before press, release
    // before release-over, and leave after both.
    void dispatch(World& world, const Input& input, int screenHeight);
    // The GUI texture entity under a point (top-left, y down), topmost first.
    static Entity* guiTextureAt(const World& world, Vec2 pointYDown);
    static CanvasButton* canvasButtonAt(const World& world, Vec2 pointYDown);

    // Finds the entity whose 3D collider is under a screen point (pixels, y up), for the
    // reports on colliders; screen elements come first. None: only screen elements report.
    using WorldPicker = std::function<Entity*(Vec2 pointYUp)>;
    void setWorldPicker(WorldPicker picker) { picker_ = std::move(picker); }

  private:
    WorldPicker picker_;
    Ref<Entity> hovered_;
    Ref<Entity> pressed_;
    Ref<CanvasButton> pressedButton_;
};

} // namespace platform
