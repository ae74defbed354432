/*
 * Stores the texture's size and a shrink step on the first frame, takes the step off when the
 * pointer enters and writes the stored size back when it leaves. The first frame has to come
 * before the pointer calls, because they read those stored numbers.
 */
#include "ui/ZoomingGUIButtons.h"

#include "platform/scene/entity.h"

namespace game {

void ZoomingGUIButtons::describe(platform::Fields<ZoomingGUIButtons>& f) {
    f.field("ConstantPercentage", &ZoomingGUIButtons::ConstantPercentage)
        .field("height", &ZoomingGUIButtons::height)
        .field("width", &ZoomingGUIButtons::width)
        .field("ActualHeight", &ZoomingGUIButtons::ActualHeight)
        .field("ActualWidth", &ZoomingGUIButtons::ActualWidth);
}

platform::GUITexture& ZoomingGUIButtons::texture() const {
    auto* t = entity().getComponent<platform::GUITexture>();
    if (!t)
        throw platform::MissingReference(entity().path() +
                                         " has ZoomingGUIButtons but no GUITexture");
    return *t;
}

void ZoomingGUIButtons::onFirstFrame() {
    const platform::Rect inset = texture().pixelInset;
    // static_cast truncates toward zero, as the whole-pixel fields require.
    ActualHeight = static_cast<int>(inset.height);
    ActualWidth = static_cast<int>(inset.width);
    // At 4 percent a height of 120 gives 4.8, kept as 4, so hovering leaves 116; a height of 24
    // gives 0.96, kept as 0, and does not shrink.
    height = static_cast<int>(inset.height * ConstantPercentage / 100);
    width = static_cast<int>(inset.width * ConstantPercentage / 100);
}

void ZoomingGUIButtons::onPointerEnter() {
    platform::Rect& inset = texture().pixelInset;
    // Subtracts from the current size, so two enters without a leave between them shrink it twice.
    inset.height -= static_cast<float>(height);
    inset.width -= static_cast<float>(width);
}

void ZoomingGUIButtons::onPointerLeave() {
    platform::Rect& inset = texture().pixelInset;
    inset.height = static_cast<float>(ActualHeight);
    inset.width = static_cast<float>(ActualWidth);
}

} // namespace game
