#pragma once
// A result-screen button that goes straight on to the level of the next build index when
// pressed, showing a loading picture meanwhile. No glow and no sound.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"

namespace game {

class NextLevleButton_Special : public platform::Component {
  public:
    static constexpr double kLoadingSeconds = 3;

    platform::Ref<platform::GUITexture> LoadingTexture;

    static void describe(platform::Fields<NextLevleButton_Special>& f);
    void onPointerPress() override { startSequence(loadNext()); }

  private:
    platform::Task loadNext();
};

} // namespace game
