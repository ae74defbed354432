#pragma once
// The pause menu's resume button: on release it clears the pause word, puts back the time
// scale that was in force when the pause began, and a moment later closes the menu and shows
// the pause button again. On the desktop, Escape presses it while it is shown.

#include "core/pauseScript.h"
#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"

#include <vector>

namespace game {

class resumeButtonMain : public platform::Component {
  public:
    platform::Ref<platform::GUITexture> pauseScreen;
    platform::Ref<platform::GUITexture> RestartButton;
    platform::Ref<platform::GUITexture> HomeButton;
    // [0] shows while pressed, [1] at rest.
    std::vector<platform::Picture> GUITextureGlow;
    platform::Ref<game::pauseScript> pauseScript;

    static void describe(platform::Fields<resumeButtonMain>& f);
    void onFrame() override;
    void onPointerPress() override;
    void onPointerRelease() override;

  private:
    platform::Task Resume();
    platform::GUITexture& texture() const;
    void showPicture(std::size_t index) const;
    // A release while the menu is about to close is not a second resume.
    bool resuming_ = false;
};

} // namespace game
