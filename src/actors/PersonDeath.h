#pragma once
// What the two person death scripts share: a "bullet" entering the person's trigger volume
// turns the person into its ragdoll, throws it, leaves blood, points the view at the victim
// and runs a short slow-motion zoom; required kills count down to success, an innocent's death
// fails the mission. Not a script: DieAnimationPlay and DieAnimationPoilice each keep their own
// class-wide count and differ in the death sound and the success test.

#include "actors/AnimationController.h"
#include "actors/LevelResultDisplay.h"
#include "core/HomeNextButtonsEnabling.h"
#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "platform/smooth_look_at.h"
#include "platform/tasks.h"
#include "ui/EnablingGUITextsReason.h"

#include <string>

namespace platform {
class Collider;
}

namespace game {

class PersonDeath : public platform::Component {
  public:
    static constexpr float kRagdollPush = 3000;
    static constexpr float kSlowMotionScale = 0.3f;
    static constexpr float kZoomRate = 8;
    static constexpr double kZoomDelaySeconds = 0.5;
    static constexpr double kZoomSeconds = 0.5;
    static constexpr double kSuccessDelaySeconds = 1.5;
    static constexpr double kFailureDelaySeconds = 1;

    platform::Ref<platform::Entity> CarEntity;
    platform::Ref<platform::GUITexture> DieLevelComplete;
    platform::Ref<platform::GUITexture> DieLevelIncomplete;
    platform::Ref<platform::GUIText> GUITextMissionComplete; // scene data only
    std::string MissionComplete;
    std::string MissionFail;
    int tempPersonDie = 0;   // required deaths of the level
    int fieldofview = 10;    // degrees the main camera zooms to
    bool tempDieFlag = true; // alive
    bool MakingCameraLerp = false;
    bool AccidentLevel = true;        // the bullet goes with the hit
    bool MarkingInnocentFlag = false; // set: a required kill; clear: an innocent
    platform::Ref<game::AnimationController> AnimationControllerScript; // scene data only
    platform::Ref<platform::SmoothLookAt> ViewLookAt;
    platform::Ref<game::EnablingGUITextsReason> EnablingGUITextsReasonScript;
    platform::Ref<game::EnablingGUITextsReason> ReasonForKilledGUIText;
    platform::Ref<game::HomeNextButtonsEnabling> HomeNextButtonsEnabling;
    platform::Ref<platform::Entity> cameraZooming; // scene data only
    platform::Template blood;
    platform::Ref<platform::Entity> RagdollActivate; // inactive until the death

    // The fields in the order both scripts declare them, the two texts placed by the script.
    template <class T> static void describeDeath(platform::Fields<T>& f, bool textsLast);

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;

  protected:
    // The class-wide state of the concrete script.
    virtual int& remainingKills() = 0;
    virtual bool& collecting() = 0;
    virtual bool playsDeathSound() const = 0;
    // Whether a success may show now, and with the jingle.
    virtual bool showsSuccess() const = 0;
    virtual bool playsSuccessSound() const = 0;

  private:
    platform::Task Hit(platform::Ref<platform::Entity> bullet);
    platform::Task ZoomEnd();
    void BecomeRagdoll();
    void StopAnimation();
    void Show(bool success);
};

template <class T> void PersonDeath::describeDeath(platform::Fields<T>& f, bool textsLast) {
    f.field("CarEntity", &PersonDeath::CarEntity)
        .field("DieLevelComplete", &PersonDeath::DieLevelComplete)
        .field("DieLevelIncomplete", &PersonDeath::DieLevelIncomplete)
        .field("GUITextMissionComplete", &PersonDeath::GUITextMissionComplete);
    if (!textsLast)
        f.field("MissionComplete", &PersonDeath::MissionComplete)
            .field("MissionFail", &PersonDeath::MissionFail);
    f.field("tempPersonDie", &PersonDeath::tempPersonDie)
        .atLeast(0)
        .field("fieldofview", &PersonDeath::fieldofview)
        .above(0)
        .below(180)
        .field("tempDieFlag", &PersonDeath::tempDieFlag)
        .field("MakingCameraLerp", &PersonDeath::MakingCameraLerp)
        .field("AccidentLevel", &PersonDeath::AccidentLevel)
        .field("MarkingInnocentFlag", &PersonDeath::MarkingInnocentFlag)
        .field("AnimationControllerScript", &PersonDeath::AnimationControllerScript)
        .field("ViewLookAt", &PersonDeath::ViewLookAt)
        .field("EnablingGUITextsReasonScript", &PersonDeath::EnablingGUITextsReasonScript)
        .field("ReasonForKilledGUIText", &PersonDeath::ReasonForKilledGUIText)
        .field("HomeNextButtonsEnabling", &PersonDeath::HomeNextButtonsEnabling)
        .field("cameraZooming", &PersonDeath::cameraZooming)
        .field("blood", &PersonDeath::blood)
        .field("RagdollActivate", &PersonDeath::RagdollActivate);
    if (textsLast)
        f.field("MissionComplete", &PersonDeath::MissionComplete)
            .field("MissionFail", &PersonDeath::MissionFail);
}

} // namespace game
