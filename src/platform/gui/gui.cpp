/*
 * Gathers everything the screen interface shows in a frame into one list in drawing order.
 * Immediate-mode calls add to `immediate_` after `beginImmediatePass` empties it; `buildFrame`
 * then merges those draws with the scene's textures, texts and canvases and the overlay, and fits
 * the pictures. Lookups by name and the JSON dump read that finished list, so they show the last
 * one built. The tint and layer are shared by the whole file and stamped on each immediate draw as
 * it is made.
 */
#include "platform/gui/gui.h"

#include "platform/gui/canvas.h"
#include "platform/gui/imgui.h"
#include "platform/gui/legacy.h"
#include "platform/installed.h"
#include "platform/json.h"
#include "platform/scene/world.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {
// Both outlive a single draw: once set, they apply to every later immediate draw, whichever script
// makes it, until changed or until the next pass resets them.
Color tint;
imgui::Layer layer = imgui::Layer::Top;
} // namespace

namespace gui {
void install(GuiSystem* s) {
    Installed<GuiSystem>::set(s);
}
GuiSystem& system() {
    return Installed<GuiSystem>::require("GUI system");
}
} // namespace gui

GuiSystem::GuiSystem() = default;

// The values stay until the next call, so a frame without a release has to pass false, or buttons
// would report the old click again.
void GuiSystem::setPointerClick(bool released, Vec2 pressedAt, Vec2 releasedAt) {
    released_ = released;
    pressedAt_ = pressedAt;
    releasedAt_ = releasedAt;
}

void GuiSystem::beginImmediatePass() {
    covers_.clear(); // the cameras have drawn
    // `overlay_` is not cleared with these: it stays until `setOverlay` replaces it.
    immediate_.clear();
    tint = Color{};
    layer = imgui::Layer::Top;
}

GuiElement& GuiSystem::add() {
    // Growing may move the whole vector, so a reference returned by `add()` must not be used after
    // the next call to it.
    if (used_ == frame_.size()) {
        ++used_;
        return frame_.emplace_back();
    }
    // Back to a fresh element by copying one in: a string copied from an empty one keeps its
    // room, where moving a new element in would free it.
    static const GuiElement kFresh;
    GuiElement& g = frame_[used_++];
    g = kFresh;
    return g;
}

// The screen textures and texts of active entities, by z; in tree order where z ties.
void GuiSystem::gatherLegacy(const World& world) {
    legacy_.clear();
    for (const Component* c : world.eachOfAny<GUITexture, GUIText>())
        if (c->isActiveAndEnabled()) // what both kinds' visible() asks
            legacy_.emplace_back(c->entity().position().z, c);
    std::stable_sort(legacy_.begin(), legacy_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [z, c] : legacy_) {
        const Entity& e = c->entity();
        GuiElement& g = add();
        g.name = e.name();
        if (const auto* t = dynamic_cast<const GUITexture*>(c)) {
            g.kind = "guitexture";
            g.picture = t->picture.id;
            g.rect = t->screenRect();
            g.color = t->color;
            // Laid out from its viewport point: a button at a corner keeps to that corner.
            const Vec3 p = e.position();
            // Viewport y runs up and `align` runs down, hence the flip: a texture at (1, 1), the
            // top right, gets (1, 0). The clamp keeps points outside the screen within the range
            // of `align`.
            g.align = {std::clamp(p.x, 0.0f, 1.0f), 1 - std::clamp(p.y, 0.0f, 1.0f)};
        } else {
            // The cast is unchecked and relies on the gathering loop listing only these two kinds.
            const auto& x = static_cast<const GUIText&>(*c);
            g.kind = "guitext";
            g.text = x.text;
            g.rect = x.screenRect();
            g.color = x.color;
            g.font = x.font.id;
            g.fontSize = x.effectiveFontSize();
            g.alignment = static_cast<int>(x.alignment);
        }
    }
}

// `above` is the place of e's parent: each element is placed from it once, instead of by
// climbing to the canvas for its rectangle and again for its turn.
void GuiSystem::gatherCanvas(const Entity& e, const CanvasPlacement& above) {
    // The entity's own flag is enough, since the walk comes down from an active canvas and an
    // inactive parent has already cut off its subtree.
    if (!e.activeSelf())
        return;
    const CanvasPlacement here = above.below(e);
    const auto* rect = e.getComponent<CanvasRect>();
    // A missing or disabled rectangle hides this element alone; its children are still visited
    // below.
    if (rect && rect->isActiveAndEnabled()) {
        const Rect r = here.rect();
        const float turn = here.rotation();
        const auto* button = e.getComponent<CanvasButton>();
        // A button is listed through its image: without an active one it adds no element, and when
        // the button component is disabled the element is a plain "image".
        if (const auto* image = e.getComponent<CanvasImage>();
            image && image->isActiveAndEnabled()) {
            GuiElement& g = add();
            g.kind = button && button->isActiveAndEnabled() ? "button" : "image";
            g.name = e.name();
            g.picture = image->picture.id;
            g.rect = r;
            g.color = image->color;
            g.rotation = turn;
            g.interactive = !button || button->interactable;
        }
        // Added after the image, so a text on the same entity is drawn over it.
        if (const auto* text = e.getComponent<CanvasText>(); text && text->isActiveAndEnabled()) {
            GuiElement& g = add();
            g.kind = "text";
            g.name = e.name();
            g.text = text->text;
            g.rect = r;
            g.color = text->color;
            g.font = text->font.id;
            g.fontSize = text->fontSize;
            // The anchor's value counts along rows of three: 5 gives column 2, right, and row 1,
            // middle.
            g.alignment = static_cast<int>(text->alignment) % 3;
            g.verticalAlignment = static_cast<int>(text->alignment) / 3;
            g.rotation = turn;
        }
    }
    // Children follow their parent in the list and so are drawn over it, later siblings over
    // earlier ones.
    for (const auto& child : e.children())
        gatherCanvas(*child, here);
}

namespace {
bool drawingCanvas(const Entity& e) {
    const auto* c = e.getComponent<Canvas>();
    return c && c->isActiveAndEnabled();
}

// The canvases that draw, in tree order: a canvas inside a canvas draws as part of it.
void findCanvases(const World& world, std::vector<const Canvas*>& out) {
    out.clear();
    for (const Canvas* c : world.each<Canvas>()) {
        const Entity& e = c->entity();
        if (e.getComponent<Canvas>() != c || !c->isActiveAndEnabled())
            continue; // an entity's first canvas speaks for it
        // An inner canvas is reached by the walk of the outer one, so listing it as well would
        // gather its elements twice. Ancestors whose canvas is disabled do not count.
        bool inner = false;
        for (const Entity* above = e.parent(); above && !inner; above = above->parent())
            inner = drawingCanvas(*above);
        if (!inner)
            out.push_back(c);
    }
}
} // namespace

void GuiSystem::buildFrame(const World& world) {
    // Only the count restarts; the old elements stay in `frame_` for `add()` to reuse.
    used_ = 0;
    // Going over `immediate_` once for each layer keeps the order of the calls within each.
    for (const auto& g : immediate_)
        if (g.atBottom)
            add() = g;
    gatherLegacy(world);

    findCanvases(world, canvases_);
    // Stable, so canvases of equal sort order keep their tree order.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (const Canvas* c : canvases_)
        gatherCanvas(c->entity(), CanvasPlacement::screen());

    for (const auto& g : immediate_)
        if (!g.atBottom)
            add() = g;
    for (const auto& g : overlay_)
        add() = g;
    // Cuts what is left of a longer previous frame: after 12 elements, a frame of 10 drops the
    // last two. This has to come before anything reads `frame_`.
    frame_.resize(used_);
    fitPictures();
}

void GuiSystem::declareCover(const Picture& picture, const Rect& rect) {
    GuiElement g;
    g.kind = "cover";
    g.picture = picture.id;
    g.rect = rect;
    g.color = Color{};
    // Fitted at once, because `fitPictures` goes over `frame_` only.
    fit(g);
    covers_.push_back(std::move(g));
}

void GuiSystem::fitPictures() {
    for (GuiElement& g : frame_)
        fit(g);
}

void GuiSystem::fit(GuiElement& g) {
    // Elements without a picture keep this value, which also makes the dump leave out "drawn" for
    // them.
    g.drawn = g.rect;
    if (g.picture.empty())
        return;
    // A shape is worked out once per picture id and kept for the life of the system, so a later
    // change of the picture under the same id is not noticed.
    auto it = shapes_.find(g.picture);
    if (it == shapes_.end())
        it = shapes_.emplace(g.picture, shapeOf(Picture{g.picture})).first;
    g.fit = it->second.fit;
    g.drawn = fitPicture(g.rect, it->second.natural, g.fit, g.align);
}

const GuiElement* GuiSystem::findByName(std::string_view name) const {
    // Searches from the end, where the topmost elements are. The pointer returned leads into
    // `frame_` and holds only until the next `buildFrame`.
    for (auto it = frame_.rbegin(); it != frame_.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

namespace {
std::string jsonRect(const Rect& r) {
    return "[" + formatJsonNumber(r.x) + "," + formatJsonNumber(r.y) + "," +
           formatJsonNumber(r.width) + "," + formatJsonNumber(r.height) + "]";
}
} // namespace

std::string GuiSystem::dumpJson() const {
    std::string out = "[";
    for (const GuiElement& g : frame_) {
        JsonObject o;
        o.add("kind", g.kind).add("name", g.name);
        if (g.kind == "guitext" || g.kind == "text" || g.kind == "imgui.label")
            o.add("text", g.text);
        if (!g.picture.empty())
            o.add("picture", g.picture);
        o.addRaw("rect", jsonRect(g.rect));
        // A picture kept in proportion inside its rectangle: where it shows.
        if (g.drawn != g.rect)
            o.addRaw("drawn", jsonRect(g.drawn));
        if (g.kind == "button" || g.kind == "imgui.button")
            o.add("interactive", g.interactive);
        // Fields at their default are left out, so a reader of the dump takes a missing "rotation"
        // as 0.
        if (g.fontSize > 0)
            o.add("font_size", g.fontSize);
        if (g.rotation != 0)
            o.add("rotation", g.rotation);
        // Before the first element `out` holds just the opening bracket, so its length tells
        // whether a comma is due.
        out += (out.size() > 1 ? "," : "") + o.str();
    }
    return out + "]";
}

// --- Immediate-mode GUI --------------------------------------------------------------------

namespace imgui {
namespace {
// Copies the tint and layer of this moment, so changing them later leaves draws already made as
// they were.
GuiElement element(const char* kind, const Rect& rect, std::string_view name) {
    GuiElement g;
    g.kind = kind;
    g.name = std::string(name);
    g.rect = rect;
    g.color = tint;
    g.atBottom = layer == Layer::Bottom;
    return g;
}
} // namespace

void drawTexture(const Rect& rect, const Picture& picture, std::string_view name) {
    GuiElement g = element("imgui.picture", rect, name);
    g.picture = picture.id;
    gui::system().addImmediate(std::move(g));
}

void label(const Rect& rect, std::string_view text, std::string_view name, int fontSize,
           TextAnchor alignment) {
    GuiElement g = element("imgui.label", rect, name);
    g.text = std::string(text);
    // Zero or a negative size asks for the library's default.
    g.fontSize = fontSize > 0 ? fontSize : FontLibrary::kDefaultSize;
    g.alignment = static_cast<int>(alignment) % 3;
    g.verticalAlignment = static_cast<int>(alignment) / 3;
    gui::system().addImmediate(std::move(g));
}

bool button(const Rect& rect, const Picture& picture, std::string_view name) {
    GuiElement g = element("imgui.button", rect, name);
    g.picture = picture.id;
    gui::system().addImmediate(std::move(g));
    // The answer comes from the pointer state set before the pass, not from the element just
    // added: a press inside the rectangle that is lifted outside it returns false.
    return gui::system().clickedInRect(rect);
}

void setColor(Color c) {
    tint = c;
}
Color color() {
    return tint;
}
void setLayer(Layer l) {
    layer = l;
}
Layer currentLayer() {
    return layer;
}
} // namespace imgui

} // namespace platform
