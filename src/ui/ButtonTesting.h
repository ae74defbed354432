#pragma once
// A test fixture for control bindings: moves one cube beside another.

#include "platform/scene/registry.h"

namespace game {

class ButtonTesting : public platform::Component {
  public:
    platform::Ref<platform::Entity> Cube;
    platform::Ref<platform::Entity> Cube2;

    static void describe(platform::Fields<ButtonTesting>& f) {
        f.field("Cube", &ButtonTesting::Cube)
            .field("Cube2", &ButtonTesting::Cube2)
            .operation("ButtonPress", &ButtonTesting::ButtonPress);
    }

    // Puts Cube 5 units right of Cube2 in x, keeping Cube's own y and z.
    void ButtonPress();
};

} // namespace game
