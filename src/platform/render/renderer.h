#pragma once
// Draws a frame into the window's GL context: the cameras by depth (the 3D scene), then the
// screen GUI; and reads the frame back for screenshots.

#include "platform/render/gui_renderer.h"
#include "platform/render/image.h"

#include <memory>

namespace platform {

class World;
class GuiSystem;
class ContentLibrary;

class Renderer {
public:
    // Needs the window's GL context to be current.
    Renderer(ContentLibrary& content, const FontLibrary& fonts);
    ~Renderer();

    void draw(const World& world, const GuiSystem& gui, int width, int height);
    // The frame just drawn (before the swap), rows top to bottom.
    Image readPixels(int width, int height) const;
    // What the GL driver calls itself, for the log.
    static std::string describeDriver();

private:
    GuiRenderer gui_;
};

} // namespace platform
