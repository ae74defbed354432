/*
 * Swaps the button's picture while it is pressed and, on release, moves the index one entry on and
 * hands that entry to the camera and the view. The index is changed in place, so whatever else
 * holds this button sees the new selection. The static aim keeps no state of its own and serves
 * other scripts with their own lists.
 */
#include "sniper/NextTargetButton.h"

#include "platform/scene/entity.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

namespace game {

void NextTargetButton::describe(platform::Fields<NextTargetButton>& f) {
    f.field("SmoothLookAtTargetScript", &NextTargetButton::SmoothLookAtTargetScript)
        .field("ViewLookAtScript", &NextTargetButton::ViewLookAtScript)
        .field("PersonTargets", &NextTargetButton::PersonTargets)
        .field("TargetedPerson", &NextTargetButton::TargetedPerson)
        .atLeast(0)
        .field("textureNormal", &NextTargetButton::textureNormal)
        .field("textureGlow", &NextTargetButton::textureGlow);
}

// Both targets are written together, after the range check, so the camera and the view cannot be
// left on different entries by a bad index.
void NextTargetButton::aim(SmoothLookAtTarget& camera, platform::SmoothLookAt& view,
                           const std::vector<platform::Ref<platform::Entity>>& targets, int index) {
    if (index < 0 || index >= static_cast<int>(targets.size()))
        return;
    const platform::Ref<platform::Entity>& chosen = targets[static_cast<std::size_t>(index)];
    camera.target = chosen;
    view.target = chosen;
}

platform::GUITexture& NextTargetButton::texture() const {
    auto* t = entity().getComponent<platform::GUITexture>();
    if (!t)
        throw platform::MissingReference(entity().path() +
                                         " is a target button without a GUITexture");
    return *t;
}

void NextTargetButton::onFirstFrame() {
    // The picture shown at the start becomes the normal one, replacing a value loaded through
    // describe.
    textureNormal = texture().picture;
}

void NextTargetButton::onPointerPress() {
    AudioController::play(ConstantAudio::BUTTON_PRESS);
    texture().setTexture(textureGlow);
}

void NextTargetButton::onPointerRelease() {
    // The size is cast to int before 1 is taken off, so an empty list gives -1 and returns instead
    // of wrapping round. With three entries, index 1 moves to 2, and index 2 stays.
    texture().setTexture(textureNormal);
    // At the last entry it stays there, and the targets are not set again.
    if (TargetedPerson >= static_cast<int>(PersonTargets.size()) - 1)
        return;
    ++TargetedPerson;
    aim(*SmoothLookAtTargetScript, *ViewLookAtScript, PersonTargets, TargetedPerson);
}

} // namespace game
