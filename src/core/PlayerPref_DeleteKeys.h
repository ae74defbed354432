#pragma once
// Erases every stored setting when its scene is created, if the scene switches it on.

#include "platform/scene/registry.h"

namespace game {

class PlayerPref_DeleteKeys : public platform::Component {
  public:
    bool DeleteKeys = false;

    static void describe(platform::Fields<PlayerPref_DeleteKeys>& f) {
        f.field("DeleteKeys", &PlayerPref_DeleteKeys::DeleteKeys);
    }
    void onCreated() override;
};

} // namespace game
