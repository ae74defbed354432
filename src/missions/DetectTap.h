#pragma once
// A carousel card: grows while held, centres when tapped, and a tap on an open mission's card
// launches its level.

#include "platform/gestures.h"
#include "platform/gui/legacy.h"
#include "platform/tween.h"

namespace game {

class FlowView;

class DetectTap : public platform::Component {
  public:
    float Scale = 1.1f;
    float Time = 0.333f;
    platform::Ref<platform::GUITexture> LoadingScreen;
    platform::Ref<FlowView> flowViewScript;
    platform::Ref<platform::GUIText> LoadingText;
    platform::Vec3 _origiginalScale{0};
    platform::Tweens::Id _tweenUp = 0;
    platform::Tweens::Id _tweenDown = 0;

    static void describe(platform::Fields<DetectTap>& f);
    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;

  private:
    void pressed();
    void released();
    void tapped();

    struct Subscription {
        platform::Ref<platform::Gesture> gesture;
        int id = 0;
    };
    template <class G> Subscription subscribe(void (DetectTap::*handler)());
    Subscription tap_, press_, release_;
};

} // namespace game
