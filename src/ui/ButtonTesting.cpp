/*
 * Replaces only the x of Cube's position: with Cube2 at x 3, Cube lands at x 8.
 */
#include "ui/ButtonTesting.h"

#include "platform/scene/entity.h"

namespace game {

void ButtonTesting::ButtonPress() {
    const platform::Vec3 own = Cube->position();
    Cube->setPosition({Cube2->position().x + 5, own.y, own.z});
}

} // namespace game
