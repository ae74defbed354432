#pragma once
// A button that shows a loading picture and loads a named scene two seconds after release.

#include "core/GlowButton.h"

namespace game {

class To_Load_Scene : public GlowButton {
  public:
    platform::Ref<platform::GUITexture> loadingScreen;
    platform::Ref<platform::Entity> loadingCanvas;
    std::string levelName;

    static void describe(platform::Fields<To_Load_Scene>& f);
    void onPointerPress() override { showGlow(); }
    void onPointerRelease() override { startSequence(load()); }

  private:
    platform::Task load();
};

} // namespace game
