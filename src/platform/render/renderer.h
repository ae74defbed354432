#pragma once
// Draws a frame into the window's GL context: the cameras by depth (the 3D scene), then the
// screen GUI; and reads the frame back for screenshots.

#include "platform/engine.h"
#include "platform/render/gui_renderer.h"
#include "platform/render/image.h"
#include "platform/render/scene_renderer.h"

#include <memory>

namespace platform {

class Window;

class Renderer final : public FrameDrawer {
  public:
    // Needs the window's GL context to be current; draws at the window's size.
    Renderer(const Window& window, ContentLibrary& content, const FontLibrary& fonts);
    ~Renderer() override;

    // Through a declared cover the cameras draw only what it leaves to be seen.
    void drawCameras(const World& world, const GuiSystem& gui) override;
    void drawGui(const GuiSystem& gui) override;
    void preparePictures(const std::vector<std::string>& ids) override { gui_.prepare(ids); }
    // Takes over pictures whose painting began before the window was open.
    void adoptPaintings(Paintings paintings) { gui_.adopt(std::move(paintings)); }
    void prepareScene(const World& world) override;
    // The frame just drawn (before the swap), rows top to bottom.
    Image readPixels(int width, int height) const;
    // What the GL driver calls itself, for the log.
    static std::string describeDriver();

  private:
    const Window& window_;
    GuiRenderer gui_;
    SceneRenderer scene_;
    // The frame's world and the part of the screen its cameras drew, when they left the
    // rest to a cover; checked against the GUI pass's elements before they are drawn.
    const World* drawnWorld_ = nullptr;
    std::optional<DrawnPart> drawnPart_;
};

} // namespace platform
