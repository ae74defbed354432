#pragma once
// The screen GUI of one frame: every visible element in drawing order (the immediate-mode
// draws asked to go at the bottom, GUI textures and texts by z, canvases by sort order, then
// the rest of the immediate-mode GUI, then the overlay), as the renderer draws it, the "ui"
// dump lists it and the input timeline's `click NAME` finds it.

#include "platform/gui/picture_fit.h"
#include "platform/gui/text.h"
#include "platform/math.h"

#include <map>
#include <string>
#include <vector>

namespace platform {

class World;
class Entity;
class Component;
class Canvas;
class CanvasPlacement;

struct GuiElement {
    std::string kind; // "guitexture", "guitext", "image", "text", "button", "imgui.picture", ...
    std::string name; // entity name, or "Script.Role" for immediate-mode draws
    std::string text;
    std::string picture;
    Rect rect;  // top-left, y down: the element's own rectangle, which the pointer hits
    Rect drawn; // where its picture is drawn: `rect` fitted as the picture's kind asks
    PictureFit fit = PictureFit::Stretch;
    // Where in `rect` a picture in proportion sits: 0 left / top, 0.5 centred, 1 right / bottom.
    Vec2 align{0.5f};
    Color color;
    std::string font;
    int fontSize = 0;
    int alignment = 0;         // 0 left, 1 centre, 2 right
    int verticalAlignment = 0; // 0 top, 1 middle, 2 bottom (texts in a rectangle)
    bool interactive = true;
    float rotation = 0;    // degrees about the screen normal, counter-clockwise
    bool atBottom = false; // an immediate-mode draw placed under every other element
};

class GuiSystem {
  public:
    GuiSystem();
    FontLibrary& fonts() { return fonts_; }

    // The immediate-mode draws of the pass now running are collected here.
    void beginImmediatePass();
    void addImmediate(GuiElement element) { immediate_.push_back(std::move(element)); }
    // Drawn over everything else from the next gathering on (a full-screen video, say).
    void setOverlay(std::vector<GuiElement> elements) { overlay_ = std::move(elements); }
    // The primary pointer's press and release positions (top-left, y down) when it was
    // released this frame; immediate-mode buttons read it.
    void setPointerClick(bool released, Vec2 pressedAt, Vec2 releasedAt);
    bool clickedInRect(const Rect& rect) const {
        return released_ && rect.contains(pressedAt_) && rect.contains(releasedAt_);
    }
    // A picture the coming GUI pass will draw (a scope's surround), told before the cameras
    // draw so that they can leave out the screen it hides. Made by the script that draws it,
    // from the same layout, in "late frame"; it holds until the GUI pass starts. The renderer
    // checks the pass's elements against it and draws the scene whole again if it is missing.
    void declareCover(const Picture& picture, const Rect& rect);
    // The covers declared for the frame being drawn, fitted as the pass would draw them.
    const std::vector<GuiElement>& covers() const { return covers_; }
    // Gathers the frame's elements after the GUI pass.
    void buildFrame(const World& world);
    const std::vector<GuiElement>& frame() const { return frame_; }
    // The topmost element of this frame named `name`, or nullptr.
    const GuiElement* findByName(std::string_view name) const;
    // The "ui" dump: a JSON array of every visible element.
    std::string dumpJson() const;

  private:
    void fitPictures();
    void fit(GuiElement& element);
    // The next element of the frame being gathered: last frame's in that place, emptied but
    // keeping its strings' storage, so that a steady screen gathers without allocating.
    GuiElement& add();
    void gatherLegacy(const World& world);
    void gatherCanvas(const Entity& e, const CanvasPlacement& above);

    FontLibrary fonts_;
    std::map<std::string, PictureShape, std::less<>> shapes_; // by picture id
    std::vector<GuiElement> immediate_;
    std::vector<GuiElement> overlay_;
    std::vector<GuiElement> covers_;
    std::vector<GuiElement> frame_;
    std::size_t used_ = 0; // elements of frame_ gathered so far
    // Kept between frames for their storage: the screen textures and texts by z, the canvases.
    std::vector<std::pair<float, const Component*>> legacy_;
    std::vector<const Canvas*> canvases_;
    bool released_ = false;
    Vec2 pressedAt_{0}, releasedAt_{0};
};

namespace gui {
void install(GuiSystem* system); // not owned
GuiSystem& system();
inline FontLibrary& fonts() {
    return system().fonts();
}
} // namespace gui

} // namespace platform
