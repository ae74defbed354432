#include "platform/render/renderer.h"

#include "platform/gui/gui.h"
#include "platform/render/window.h"
#include "platform/scene/world.h"

#include <epoxy/gl.h>

namespace platform {

Renderer::Renderer(const Window& window, ContentLibrary& content, const FontLibrary& fonts)
    : window_(window), gui_(content, fonts),
      scene_([this](const std::string& id) { return gui_.picture(id); }) {}

Renderer::~Renderer() = default;

std::string Renderer::describeDriver() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
}

void Renderer::drawCameras(const World& world, const GuiSystem& gui) {
    const int width = window_.width(), height = window_.height();
    // The cover letting through the least, if any hides all round a box.
    drawnPart_.reset();
    const GuiElement* least = nullptr;
    for (const GuiElement& cover : gui.covers())
        if (const std::optional<PixelBox> seen = gui_.seenThrough(cover, width, height);
            seen && (!drawnPart_ || drawnPart_->box.contains(*seen))) {
            drawnPart_ = DrawnPart{*seen, {}};
            least = &cover;
        }
    if (least)
        drawnPart_->hidden = gui_.hiddenWithin(*least, drawnPart_->box, width, height);
    drawnWorld_ = &world;
    // Black when there is no camera.
    scene_.draw(world, width, height, drawnPart_ ? &*drawnPart_ : nullptr);
}

void Renderer::prepareScene(const World& world) {
    // A level's first scope-in draws the GUI in states the menus never need.
    if (scene_.prepare(world, window_.width(), window_.height()))
        gui_.prepareStates(window_.width(), window_.height());
}

void Renderer::drawGui(const GuiSystem& gui) {
    const int width = window_.width(), height = window_.height();
    // A cover declared and then not drawn (the pass decided otherwise): the screen it was
    // to hide would show what was there before, so the scene is drawn whole after all.
    if (drawnPart_ && drawnWorld_ && !gui_.hideOutside(gui.frame(), *drawnPart_, width, height))
        scene_.redraw(*drawnWorld_, width, height);
    drawnPart_.reset();
    drawnWorld_ = nullptr;
    glViewport(0, 0, width, height);
    gui_.draw(gui.frame(), width, height);
}

Image Renderer::readPixels(int width, int height) const {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's rows run bottom to top; a picture's run top to bottom. The frame is opaque.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

} // namespace platform
