/*
 * Constructing the struct fills a given world with linked entities and keeps raw pointers to the
 * components that tests drive or inspect. The small query methods read live state back through
 * those pointers, so a test can step the engine and ask again without looking anything up. Nothing
 * here owns or frees what was created, so the world has to outlive any use of these pointers.
 */
#pragma once
// The pieces of a car-ride level that the people, death and end-volume tests share: the
// player's car, the result pictures and texts, the result buttons, the view's look-at on the
// main camera, a sound player, and a capture of the trace's sound requests and log lines.

#include "core/HomeNextButtonsEnabling.h"
#include "platform/gui/legacy.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "platform/smooth_look_at.h"
#include "platform/trace.h"
#include "test_engine.h"
#include "trace_capture.h"
#include "ui/AdjustGUI.h"
#include "ui/AudioController.h"
#include "ui/EnablingGUITextsReason.h"

#include <string>
#include <vector>

namespace testing_support {

// Built in the engine's world, all live.
struct CarRide {
    explicit CarRide(platform::World& world) {
        auto& sound = world.createEntity("SoundPlayer");
        sound.addComponent<game::AudioController>();

        // No ground is created here, so gravity is switched off to keep the car from falling while
        // a test runs.
        car = &world.createEntity("PlayerCar");
        car->setTag("ChangeFOV");
        car->addComponent<platform::Rigidbody>().useGravity = false;
        car->addComponent<platform::BoxCollider>().size = {2, 1, 4};

        auto& view = world.createEntity("View");
        view.setTag("MainCamera");
        camera = &view.addComponent<platform::Camera>();
        camera->fieldOfView = 60;
        lookAt = &view.addComponent<platform::SmoothLookAt>();

        complete = &hidden(world, "LevelComplete");
        incomplete = &hidden(world, "LevelIncomplete");
        headline = &caption(world, "Headline");
        reason = &caption(world, "Reason");

        // The layout component is created before the buttons script because its address is
        // assigned to that script below.
        auto& layout = world.createEntity("Layout");
        auto& adjust = layout.addComponent<game::AdjustGUI>();
        auto& buttonsEntity = world.createEntity("ResultButtons");
        buttons = &buttonsEntity.addComponent<game::HomeNextButtonsEnabling>();
        buttons->AdjustGUI = &adjust;
        buttons->HomeGUI = &hidden(world, "HomeGUI");
        buttons->NextGUI = &hidden(world, "NextGUI");
        buttons->RetryGUI = &hidden(world, "RetryGUI");
        buttons->Restart = &hidden(world, "RestartGUI");
        buttons->bulletTemplate = {"prefabs/bullet.yaml"};
    }

    // Only the component is disabled, not its entity, so a later enabled() of true means something
    // switched the picture on after setup.
    static platform::GUITexture& hidden(platform::World& world, const std::string& name) {
        auto& texture = world.createEntity(name).addComponent<platform::GUITexture>();
        texture.setEnabled(false);
        return texture;
    }
    // The text and the script share one entity, which is how textOf gets from the script to its
    // text.
    static game::EnablingGUITextsReason& caption(platform::World& world, const std::string& name) {
        auto& e = world.createEntity(name);
        e.addComponent<platform::GUIText>().setEnabled(false);
        return e.addComponent<game::EnablingGUITextsReason>();
    }

    std::string headlineText() const { return textOf(*headline); }
    std::string reasonText() const { return textOf(*reason); }
    // Needs a GUIText on the script's entity, as caption provides. A hidden text gives "(hidden)"
    // whatever string it holds, while a visible empty one gives "", so a test can tell the two
    // apart.
    static std::string textOf(const game::EnablingGUITextsReason& script) {
        const auto* text = script.entity().getComponent<platform::GUIText>();
        return text->visible() ? text->text : "(hidden)";
    }
    // Reads the body's kinematic flag, not its speed: a car that merely stands still does not
    // count as frozen.
    bool frozen() const { return car->getComponent<platform::Rigidbody>()->isKinematic; }
    // HomeGUI alone stands for the group; the state of the next, retry and restart pictures has to
    // be checked separately.
    bool buttonsShown() const { return buttons->HomeGUI->enabled(); }

    platform::Entity* car = nullptr;
    platform::Camera* camera = nullptr;
    platform::SmoothLookAt* lookAt = nullptr;
    platform::GUITexture* complete = nullptr;
    platform::GUITexture* incomplete = nullptr;
    game::EnablingGUITextsReason* headline = nullptr;
    game::EnablingGUITextsReason* reason = nullptr;
    game::HomeNextButtonsEnabling* buttons = nullptr;
};

} // namespace testing_support
