#pragma once
// Adds the scene "Essential" (the result-actions manager) on top of the current scene when no
// manager exists yet.

#include "platform/scene/registry.h"

namespace game {

class CheckEssential : public platform::Component {
  public:
    void onCreated() override;
    // The test itself, shared with the mission status script of every level.
    static void addEssentialIfMissing();
};

} // namespace game
