/*
 * Drives a car round its waypoints, one physics step at a time. Creation gathers the waypoints,
 * the first frame lowers the centre of mass and gives a push, and each step then turns wheel speed
 * into engine speed, picks a gear, steers, and hands torque and steering angle to the two front
 * wheels. The choices themselves are plain functions in driving, which the component feeds with
 * its fields. Constant_Init is shared with other code: gameState -1 stops the driving and
 * inputxacceleration scales the torque.
 */
#include "actors/CarMove_Script.h"

#include "core/Constant_Init.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/entity.h"
#include "platform/time.h"

#include <cmath>

namespace game {

namespace driving {

float steerTowards(platform::Vec3 local) {
    // A point at (3, 0, 4) is 5 away and gives 3 / 5 = 0.6; a negative x gives a negative steer.
    // At distance zero the result is 0, which avoids a division by zero.
    const float distance = glm::length(local);
    return distance > 0 ? local.x / distance : 0;
}

bool snapsTurn(float steer, int gear, float engineRpm) {
    const bool lowGear = gear == 0 || gear == 1;
    // The two lowest gears snap at any engine speed. In gear 2 a steer of 0.8 snaps at 90 rpm but
    // not at 150.
    return std::abs(steer) >= kSharpTurn && (lowGear || engineRpm < kSnapTurnBelowRpm);
}

int waypointAfter(int current, float distance, int count) {
    if (distance >= kWaypointReach)
        return current;
    // On a loop of 4, waypoint 3 reached at distance 12 leads back to 0; a distance of exactly 20
    // does not count as reached.
    return current + 1 < count ? current + 1 : 0;
}

GearChoice chooseGear(float engineRpm, float wheelRpm, const std::vector<float>& ratios,
                      int current, float maxRpm, float minRpm) {
    GearChoice choice{current, false};
    const int count = static_cast<int>(ratios.size());
    // With ratios 4, 2, 1, a limit of 1200 and the wheel at 400, gear 0 would turn at 1600 and
    // gear 1 at 800, so gear 1 is taken.
    if (engineRpm >= maxRpm) {
        for (int i = 0; i < count; ++i) {
            if (wheelRpm * ratios[static_cast<std::size_t>(i)] < maxRpm) {
                choice.gear = i;
                break;
            }
        }
    }
    if (engineRpm <= minRpm) {
        // Set before the search, so the caller refreshes the angular drag even when no gear
        // passes, as with a wheel at rest.
        choice.shiftedDown = true;
        for (int j = count - 1; j >= 0; --j) {
            if (wheelRpm * ratios[static_cast<std::size_t>(j)] > minRpm) {
                choice.gear = j;
                break;
            }
        }
    }
    return choice;
}

float angularDragFor(int gear) {
    // Gear 0 would otherwise mean no angular drag at all.
    return gear != 0 ? static_cast<float>(gear) : kFirstGearAngularDrag;
}

platform::Vec3 levelled(platform::Vec3 euler) {
    // Angles read back from a rotation carry round-off: a car set at 5 degrees reads a hair
    // over, and is still within the tolerance.
    constexpr float kRoundOff = 1e-3f;
    const float limit = kLevelTolerance + kRoundOff;
    // One angle over the limit clears both: (6, 90, 2) becomes (0, 90, 0). The heading is kept.
    if (euler.x > limit || euler.z > limit)
        return {0, euler.y, 0};
    return euler;
}

} // namespace driving

void CarMove_Script::describe(platform::Fields<CarMove_Script>& f) {
    using S = CarMove_Script;
    // GearRatio has to stay above zero because the physics step divides by it. The operation is
    // bound to the wrapper that hands the task to startSequence.
    f.field("wayPointMagnitude", &S::wayPointMagnitude)
        .atLeast(0)
        .field("FrontLeftWheel", &S::FrontLeftWheel)
        .field("FrontRightWheel", &S::FrontRightWheel)
        .field("GearRatio", &S::GearRatio)
        .above(0)
        .field("CurrentGear", &S::CurrentGear)
        .field("waypointContainer", &S::waypointContainer)
        .field("EngineRPM", &S::EngineRPM)
        .field("currentWaypoint", &S::currentWaypoint)
        .field("PlayerCarColor_L", &S::PlayerCarColor_L)
        .field("PlayerCarColor_R", &S::PlayerCarColor_R)
        .field("inputSteer", &S::inputSteer)
        .field("inputTorque", &S::inputTorque)
        .field("EngineTorque", &S::EngineTorque)
        .atLeast(0)
        .field("MaxEngineRPM", &S::MaxEngineRPM)
        .atLeast(0)
        .field("MinEngineRPM", &S::MinEngineRPM)
        .atLeast(0)
        .field("CarModel", &S::CarModel)
        .field("invokeOnceForStoping", &S::invokeOnceForStoping)
        .operation("stopAfterSomeTime", &S::startStopAfterSomeTime);
}

// A new level's car ends whatever slow motion the last level left behind.
void CarMove_Script::onCreated() {
    platform::time::setTimeScale(1);
    thisTransform = &entity();
    GetWaypoints();
}

void CarMove_Script::GetWaypoints() {
    waypoints.clear();
    // Walks depth first, each parent before its children, so the order in the scene is the order
    // of driving; the container itself is not a waypoint. The lambda is passed to itself because
    // it cannot name itself.
    const auto collect = [this](const platform::Entity& parent, const auto& self) -> void {
        for (const auto& child : parent.children()) {
            waypoints.emplace_back(child.get());
            self(*child, self);
        }
    };
    collect(*waypointContainer, collect);
}

void CarMove_Script::onFirstFrame() {
    platform::Rigidbody& car = body();
    car.centerOfMass.y = kCentreOfMassHeight; // low, so that the car does not roll over
    car.AddForce(entity().forward() * kStartPush);
    Constant_Init::gameState = 0;
}

void CarMove_Script::onPhysicsStep() {
    // The check on drivable guards the unchecked indexing of GearRatio and waypoints further down.
    if (Constant_Init::gameState == -1 || !drivable())
        return;
    platform::Rigidbody& car = body();
    car.drag = glm::length(car.velocity()) * kDragPerSpeed;
    const float wheelRpm = (FrontLeftWheel->rpm() + FrontRightWheel->rpm()) / 2;
    // Has to come before ShiftGears, which judges this speed. It is not recomputed after a shift,
    // so the snap test sees the new gear with the old gear's engine speed.
    EngineRPM = wheelRpm * GearRatio[static_cast<std::size_t>(CurrentGear)];
    ShiftGears();
    NavigateTowardsWaypoint();

    // Uses the gear just chosen. With EngineTorque 100 and an input of 1, a ratio of 4 gives each
    // wheel 25 and a ratio of 2 gives 50.
    const float torque = EngineTorque / GearRatio[static_cast<std::size_t>(CurrentGear)] *
                         Constant_Init::inputxacceleration;
    FrontLeftWheel->motorTorque = torque;
    FrontRightWheel->motorTorque = torque;
    FrontLeftWheel->steerAngle = inputSteer * driving::kSteerDegrees;
    FrontRightWheel->steerAngle = inputSteer * driving::kSteerDegrees;

    // A car tipped by a bump is stood upright again, first the roll, then the pitch.
    platform::Entity& last = *thisTransform;
    const platform::Vec3 euler = last.eulerAngles();
    const platform::Vec3 upright = driving::levelled(euler);
    // Angles within the tolerance come back unchanged, so a difference means the car needs
    // levelling.
    if (upright != euler) {
        last.setEulerAngles({euler.x, euler.y, 0});
        last.setEulerAngles({0, last.eulerAngles().y, last.eulerAngles().z});
    }
}

void CarMove_Script::ShiftGears() {
    const driving::GearChoice choice = driving::chooseGear(
        EngineRPM, FrontLeftWheel->rpm(), GearRatio, CurrentGear, MaxEngineRPM, MinEngineRPM);
    CurrentGear = choice.gear;
    // An up-shift alone leaves the angular drag as it was.
    if (choice.shiftedDown)
        setAngularDrag(CurrentGear);
}

void CarMove_Script::setAngularDrag(int cGear) {
    body().angularDrag = driving::angularDragFor(cGear);
}

void CarMove_Script::NavigateTowardsWaypoint() {
    const platform::Entity& waypoint = *waypoints[static_cast<std::size_t>(currentWaypoint)];
    const platform::Vec3 target = waypoint.position();
    // The target is given the car's own height, so a waypoint far above or below the road can
    // still be reached.
    const platform::Vec3 r =
        entity().inverseTransformPoint({target.x, entity().position().y, target.z});
    inputSteer = driving::steerTowards(r);
    // The wheels still get the steer worked out before the snap, as inputSteer is not recomputed
    // here.
    if (driving::snapsTurn(inputSteer, CurrentGear, EngineRPM))
        thisTransform->lookAt(target);
    // A waypoint chosen here is first steered towards in the next step.
    currentWaypoint =
        driving::waypointAfter(currentWaypoint, glm::length(r), static_cast<int>(waypoints.size()));
}

platform::Task CarMove_Script::stopAfterSomeTime() {
    // The pause flag is raised at once, while the body is frozen only after both waits.
    Constant_Init::gamePaused = true;
    co_await platform::wait(1);
    co_await platform::wait(1);
    auto* car = thisTransform->getComponent<platform::Rigidbody>();
    if (!car)
        throw platform::MissingReference(thisTransform->path() + " has no Rigidbody to stop");
    // Replaces the constraints the body had. Height and rotation stay free, so the car can still
    // settle on its wheels.
    car->constraints = platform::RigidbodyConstraints::FreezePositionX |
                       platform::RigidbodyConstraints::FreezePositionZ;
}

platform::Rigidbody& CarMove_Script::body() const {
    auto* car = entity().getComponent<platform::Rigidbody>();
    if (!car)
        throw platform::MissingReference(entity().path() + " has CarMove_Script but no Rigidbody");
    return *car;
}

// A car needs a valid gear and a waypoint to drive; without them it stands, and says so once.
bool CarMove_Script::drivable() {
    // An empty GearRatio or waypoint list fails here too, since index 0 is not below a size of 0.
    const bool ok = CurrentGear >= 0 && CurrentGear < static_cast<int>(GearRatio.size()) &&
                    currentWaypoint >= 0 && currentWaypoint < static_cast<int>(waypoints.size());
    if (!ok && !undrivableReported_) {
        undrivableReported_ = true;
        platform::log::error("CarMove_Script on " + entity().path() +
                             " needs a gear ratio and a waypoint to drive; it stands still");
    }
    return ok;
}

} // namespace game
