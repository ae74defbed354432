/*
 * Filters entering colliders by tag and passes its own list and index to NextTargetButton::aim.
 * The index is not changed here, so entering again selects the same entry, and the button's own
 * index is left as it was.
 */
#include "sniper/NextTargetTrigger.h"

#include "platform/scene/entity.h"
#include "sniper/NextTargetButton.h"

namespace game {

void NextTargetTrigger::describe(platform::Fields<NextTargetTrigger>& f) {
    f.field("SmoothLookAtTargetScript", &NextTargetTrigger::SmoothLookAtTargetScript)
        .field("ViewLookAtScript", &NextTargetTrigger::ViewLookAtScript)
        .field("PersonTargets", &NextTargetTrigger::PersonTargets)
        .field("TargetedPerson", &NextTargetTrigger::TargetedPerson)
        .atLeast(0);
}

void NextTargetTrigger::onTriggerEnter(platform::Collider& other) {
    if (!other.entity().compareTag("ChangeFOV"))
        return;
    // Both scripts are dereferenced before aim checks the index, so they must be set even for an
    // empty list.
    NextTargetButton::aim(*SmoothLookAtTargetScript, *ViewLookAtScript, PersonTargets,
                          TargetedPerson);
}

} // namespace game
