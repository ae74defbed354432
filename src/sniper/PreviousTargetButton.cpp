/*
 * Steps the selection back by changing the index held in the next-target button, so both buttons
 * continue from the same place. A press only changes the picture and plays the sound; the
 * selection moves on release, through the shared aim helper.
 */
#include "sniper/PreviousTargetButton.h"

#include "platform/scene/entity.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

#include <algorithm>

namespace game {

void PreviousTargetButton::describe(platform::Fields<PreviousTargetButton>& f) {
    f.field("SmoothLookAtTargetScript", &PreviousTargetButton::SmoothLookAtTargetScript)
        .field("ViewLookAtScript", &PreviousTargetButton::ViewLookAtScript)
        .field("NextTargetButtonScript", &PreviousTargetButton::NextTargetButtonScript)
        .field("textureNormal", &PreviousTargetButton::textureNormal)
        .field("textureGlow", &PreviousTargetButton::textureGlow);
}

platform::GUITexture& PreviousTargetButton::texture() const {
    auto* t = entity().getComponent<platform::GUITexture>();
    if (!t)
        throw platform::MissingReference(entity().path() +
                                         " is a target button without a GUITexture");
    return *t;
}

// Remembers the starting picture, which the release puts back; a value loaded through describe is
// overwritten.
void PreviousTargetButton::onFirstFrame() {
    textureNormal = texture().picture;
}

void PreviousTargetButton::onPointerPress() {
    AudioController::play(ConstantAudio::BUTTON_PRESS);
    texture().setTexture(textureGlow);
}

void PreviousTargetButton::onPointerRelease() {
    texture().setTexture(textureNormal);
    // A reference, not a copy: the new index must reach the next-target button, or its next step
    // would start from the old entry.
    NextTargetButton& shared = *NextTargetButtonScript;
    // Index 2 becomes 1 and 0 stays 0. A negative index is left alone, and aim then ignores it.
    if (shared.TargetedPerson >= 0)
        shared.TargetedPerson = std::max(shared.TargetedPerson - 1, 0);
    // Also at the first entry: the targets are set to it again.
    NextTargetButton::aim(*SmoothLookAtTargetScript, *ViewLookAtScript, shared.PersonTargets,
                          shared.TargetedPerson);
}

} // namespace game
