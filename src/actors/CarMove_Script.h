#pragma once
// A physics car on wheel colliders that drives a closed loop of waypoints with automatic gear
// changes: the player's car of the car-ride levels.

#include "platform/physics/wheel_collider.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"

#include <vector>

namespace game {

// The car's decisions, free of physics.
namespace driving {

inline constexpr float kWaypointReach = 20;     // horizontal distance that counts as reached
inline constexpr float kSharpTurn = 0.7f;       // steering input of a sharp turn
inline constexpr float kSnapTurnBelowRpm = 100; // engine speed under which a sharp turn snaps
inline constexpr float kSteerDegrees = 20;      // full steering input
inline constexpr float kLevelTolerance = 5;     // degrees of pitch or roll left alone
inline constexpr float kFirstGearAngularDrag = 0.5f;

// Steering input towards a point in the car's own space: its sideways share.
float steerTowards(platform::Vec3 local);
// Whether a turn is sharp enough, and the car slow enough, to face the waypoint at once.
bool snapsTurn(float steer, int gear, float engineRpm);
// The waypoint to head for once the current one is `distance` away, on a loop of `count`.
int waypointAfter(int current, float distance, int count);

struct GearChoice {
    int gear;
    bool shiftedDown; // the down-shift test ran: the angular drag follows the gear
};
// Up at or above maxRpm: the lowest gear that keeps the wheel below it; then down at or below
// minRpm (same engine speed): the highest gear that keeps the wheel above it. A test that no
// gear passes keeps the gear.
GearChoice chooseGear(float engineRpm, float wheelRpm, const std::vector<float>& ratios,
                      int current, float maxRpm, float minRpm);
float angularDragFor(int gear);
// The upright angles for Euler angles in [0, 360), or the angles themselves when the pitch and
// roll are both within the tolerance.
platform::Vec3 levelled(platform::Vec3 euler);

} // namespace driving

class CarMove_Script : public platform::Component {
  public:
    static constexpr float kCentreOfMassHeight = -1.35f;
    static constexpr float kStartPush = 10;
    static constexpr float kDragPerSpeed = 1.0f / 250;

    int wayPointMagnitude = 40; // scene data only
    platform::Ref<platform::WheelCollider> FrontLeftWheel;
    platform::Ref<platform::WheelCollider> FrontRightWheel;
    std::vector<float> GearRatio; // lowest gear first
    int CurrentGear = 0;
    platform::Ref<platform::Entity> waypointContainer;
    std::vector<platform::Ref<platform::Entity>> waypoints;
    float EngineRPM = 0;
    int currentWaypoint = 0;
    // The last car created: the snap turn and the tilt correction act on it.
    static inline platform::Ref<platform::Entity> thisTransform;
    std::vector<platform::Picture> PlayerCarColor_L; // scene data only
    std::vector<platform::Picture> PlayerCarColor_R; // scene data only
    float inputSteer = 0;
    float inputTorque = 0;
    float EngineTorque = 100;
    float MaxEngineRPM = 1200;
    float MinEngineRPM = 300;
    platform::Ref<platform::Entity> CarModel; // scene data only
    bool invokeOnceForStoping = true;         // scene data only

    static void describe(platform::Fields<CarMove_Script>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onPhysicsStep() override;

    void GetWaypoints();
    void ShiftGears();
    void setAngularDrag(int cGear);
    void NavigateTowardsWaypoint();
    platform::Task stopAfterSomeTime();

  private:
    platform::Rigidbody& body() const;
    bool drivable();
    void startStopAfterSomeTime() { startSequence(stopAfterSomeTime()); }

    bool undrivableReported_ = false;
};

} // namespace game
