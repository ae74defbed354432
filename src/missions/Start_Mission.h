#pragma once
// The briefing's launch button: shows the loading overlay and loads the briefed mission's
// level two seconds after release.

#include "core/GlowButton.h"

namespace game {

class Start_Mission : public GlowButton {
  public:
    platform::Ref<platform::GUITexture> LoadingScreen;
    platform::Ref<platform::Entity> loadingCanvas;

    static void describe(platform::Fields<Start_Mission>& f);
    void onPointerPress() override;
    void onPointerRelease() override { startSequence(launch()); }

  private:
    platform::Task launch();
};

} // namespace game
