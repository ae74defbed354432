#pragma once
// A volume on the car's route that blinks the touch, next-target and previous-target hints
// for a few seconds when the player's car arrives.

#include "platform/gui/legacy.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"

namespace game {

class TouchHereScriptLevel02 : public platform::Component {
  public:
    // Blinks start this often, this many times; each shows its text for a while, hides it,
    // and ends with a show and hide in one frame.
    static constexpr int kBlinkStarts = 16;
    static constexpr double kBlinkEvery = 0.2;
    static constexpr double kShownFor = 0.5;
    static constexpr double kHiddenFor = 0.4;

    platform::Ref<platform::GUIText> GuiTextTouch;
    platform::Ref<platform::GUIText> GuiTextNext;
    platform::Ref<platform::GUIText> GuiTextPrevious;

    static void describe(platform::Fields<TouchHereScriptLevel02>& f);
    void onTriggerEnter(platform::Collider& other) override;

  private:
    platform::Task blinkAll();
    static platform::Task blink(platform::Ref<platform::GUIText> text);
};

} // namespace game
