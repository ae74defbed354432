#include "platform/gui/pointer.h"

#include "platform/gui/canvas.h"
#include "platform/gui/legacy.h"
#include "platform/scene/world.h"

namespace platform {

namespace {
void send(Entity* e, void (Component::*moment)(), const char* name) {
    if (!e)
        return;
    for (Component* c : e->getComponents<Component>())
        if (c->isActiveAndEnabled())
            World::guarded(*c, name, [&] { (c->*moment)(); });
}
} // namespace

Entity* PointerRouter::guiTextureAt(const World& world, Vec2 p) {
    Entity* best = nullptr;
    float bestZ = 0;
    for (const GUITexture* t : world.each<GUITexture>()) {
        Entity& e = t->entity();
        const float z = e.position().z;
        // Later in drawing order wins ties, as it draws on top; one below the best cannot win,
        // so its rectangle is not worked out.
        if (best && !(z >= bestZ))
            continue;
        // An entity's first screen texture is the one it is hit by.
        if (e.getComponent<GUITexture>() != t || !t->visible() || !t->screenRect().contains(p))
            continue;
        best = &e;
        bestZ = z;
    }
    return best;
}

CanvasButton* PointerRouter::canvasButtonAt(const World& world, Vec2 p) {
    // The buttons of active entities in tree order; the last under the point among those of
    // the highest sort order wins (of their nearest canvas: the one a rectangle belongs to).
    CanvasButton* best = nullptr;
    int bestOrder = 0;
    for (CanvasButton* button : world.each<CanvasButton>()) {
        const Entity& e = button->entity();
        if (e.getComponent<CanvasButton>() != button || !button->isActiveAndEnabled())
            continue; // an entity's first button is the one it is clicked by
        const auto* rect = e.getComponent<CanvasRect>();
        const Canvas* canvas = rect ? rect->canvas() : nullptr;
        if (!canvas || !canvas->isActiveAndEnabled() || (best && canvas->sortOrder < bestOrder))
            continue;
        if (rect->screenRect().contains(p)) {
            best = button;
            bestOrder = canvas->sortOrder;
        }
    }
    return best;
}

void PointerRouter::dispatch(World& world, const Input& input, int screenHeight) {
    if (!input.pointerKnown())
        return;
    const Vec2 up = input.pointerPosition();
    const Vec2 p{up.x, static_cast<float>(screenHeight) - up.y};
    Entity* under = guiTextureAt(world, p);
    if (!under && picker_)
        under = picker_(up);

    Entity* left = nullptr;
    if (under != hovered_.get()) {
        left = hovered_.get();
        hovered_ = Ref<Entity>(under);
        send(under, &Component::onPointerEnter, "pointer enter");
    }
    if (input.pointerPressedThisFrame()) {
        pressed_ = Ref<Entity>(under);
        send(under, &Component::onPointerPress, "pointer press");
        pressedButton_ = Ref<CanvasButton>(canvasButtonAt(world, p));
    }
    if (input.pointerReleasedThisFrame()) {
        Entity* wasPressed = pressed_.get();
        pressed_ = Ref<Entity>();
        send(wasPressed, &Component::onPointerRelease, "pointer release");
        if (wasPressed && wasPressed == under)
            send(wasPressed, &Component::onPointerReleaseOver, "pointer release over");

        CanvasButton* button = pressedButton_.get();
        pressedButton_ = Ref<CanvasButton>();
        if (button && button->interactable && button == canvasButtonAt(world, p))
            button->click();
    }
    send(left, &Component::onPointerLeave, "pointer leave");
}

} // namespace platform
