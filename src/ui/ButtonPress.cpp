/*
 * Shrinks a button's inset on press and puts the saved rest state back on release or leave.
 * onFirstFrame must run before either, since it records the rest inset and picture and works out
 * the shrink step from them.
 */
#include "ui/ButtonPress.h"

#include "platform/scene/entity.h"

namespace game {

// Only ConstantPercentage works as a setting; onFirstFrame overwrites the other fields.
void ButtonPress::describe(platform::Fields<ButtonPress>& f) {
    f.field("normalTexture", &ButtonPress::normalTexture)
        .field("ConstantPercentage", &ButtonPress::ConstantPercentage)
        .field("height", &ButtonPress::height)
        .field("width", &ButtonPress::width)
        .field("ActualHeight", &ButtonPress::ActualHeight)
        .field("ActualWidth", &ButtonPress::ActualWidth)
        .field("ActualX", &ButtonPress::ActualX)
        .field("ActualY", &ButtonPress::ActualY);
}

platform::GUITexture& ButtonPress::texture() const {
    auto* t = entity().getComponent<platform::GUITexture>();
    if (!t)
        throw platform::MissingReference(entity().path() + " has ButtonPress but no GUITexture");
    return *t;
}

// height and width hold the amount to take off, not a size: at 5.5 percent, a width of 200 gives
// 11.
void ButtonPress::onFirstFrame() {
    const platform::GUITexture& t = texture();
    const platform::Rect inset = t.pixelInset;
    normalTexture = t.texture();
    ActualHeight = inset.height;
    ActualWidth = inset.width;
    height = inset.height * ConstantPercentage / 100;
    width = inset.width * ConstantPercentage / 100;
    ActualX = inset.x;
    ActualY = inset.y;
}

void ButtonPress::onPointerPress() {
    // Shrinks from the current size, so a second press without a release shrinks again; the
    // position is always taken from the rest corner so the centre stays put.
    platform::Rect& inset = texture().pixelInset;
    // With rest x 50 and width 200, the width becomes 189 and x 55.5, leaving the centre at 150.
    inset.height -= height;
    inset.width -= width;
    inset.x = ActualX + (ActualWidth - inset.width) * 0.5f;
    inset.y = ActualY + (ActualHeight - inset.height) * 0.5f;
}

// Writes saved values instead of adding the step back, so it undoes any number of presses.
void ButtonPress::restore() {
    platform::GUITexture& t = texture();
    t.setTexture(normalTexture);
    t.pixelInset = {ActualX, ActualY, ActualWidth, ActualHeight};
}

} // namespace game
