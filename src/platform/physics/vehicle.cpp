// Wheels on Bullet's raycast vehicle: the wheels' fields turned into Bullet's terms before
// each step, and the wheels' state read back after it.

#include "platform/physics/vehicle.h"
#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
// Bullet damps every wheel's spin by this much after each step, contact or not.
constexpr float kSpinDamping = 0.99f;
// Tyre side forces act this fraction of the way from the centre of mass up to the contact,
// as in Bullet's own vehicles, so hard cornering does not roll the car over.
constexpr float kRollInfluence = 0.1f;
// A free-rolling tyre loses this fraction of its load as rolling resistance: a car with no
// torque and no brake coasts to a stop rather than for ever.
constexpr float kRollingResistance = 0.015f;
// Bullet caps the spring's force; the spring's own stiffness and travel are the limit here.
constexpr float kNoForceCap = 1e9f;

bool within(const Entity& e, const Entity& ancestor) {
    for (const Entity* p = &e; p; p = p->parent())
        if (p == &ancestor)
            return true;
    return false;
}

// The entity a Bullet object stands for.
const Entity* ownerOf(const btCollisionObject& o) {
    if (o.getUserIndex() == kOwnerPart || o.getUserIndex() == kOwnerCharacter)
        return static_cast<const PhysicsPart*>(o.getUserPointer())->entity;
    if (o.getUserIndex() == kOwnerBody) {
        const auto* g = static_cast<const PhysicsGroup*>(o.getUserPointer());
        return g->rootAlive() ? g->root : nullptr;
    }
    return nullptr;
}

// The nearest solid below a wheel that is not part of its own car: triggers and the car's own
// body (and whatever rides in it) are passed through.
struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsGroup& car;
    GroundRay(const btVector3& from, const btVector3& to, const PhysicsGroup& g)
        : ClosestRayResultCallback(from, to), car(g) {
        // Bullet's default ray against a box is centimetres off on a large floor, and the
        // springs would feel that as a bumpy road.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o == car.rigid.get() || !o->hasContactResponse())
            return false;
        const Entity* owner = ownerOf(*o);
        return !(owner && car.rootAlive() && within(*owner, *car.root));
    }
};

} // namespace

class Vehicle::Raycaster : public btVehicleRaycaster {
  public:
    Raycaster(btCollisionWorld& world, const PhysicsGroup& car) : world_(world), car_(car) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        GroundRay ray(from, to, car_);
        world_.rayTest(from, to, ray);
        if (!ray.hasHit())
            return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        // Bullet only asks whether something was hit; the ground counts as fixed.
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

  private:
    btCollisionWorld& world_;
    const PhysicsGroup& car_;
};

class Vehicle::Action : public btRaycastVehicle {
  public:
    using btRaycastVehicle::btRaycastVehicle;

    void updateVehicle(btScalar step) override {
        // A kinematic car (frozen by a result) is held where its entity is; Bullet's vehicle
        // would divide by its zero mass.
        if (getRigidBody()->getInvMass() == 0)
            return;
        btRaycastVehicle::updateVehicle(step);
    }
};

Vehicle::Vehicle(btDynamicsWorld& world, PhysicsGroup& group,
                 const std::vector<WheelCollider*>& wheels)
    : world_(world), group_(group), raycaster_(std::make_unique<Raycaster>(world, group)) {
    btRaycastVehicle::btVehicleTuning tuning;
    action_ = std::make_unique<Action>(tuning, group.rigid.get(), raycaster_.get());
    // Our axes: +x right, +y up, +z forward.
    action_->setCoordinateSystem(0, 1, 2);
    for (WheelCollider* w : wheels) {
        wheels_.emplace_back(w);
        btWheelInfo& info =
            action_->addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                              w->suspensionDistance, w->radius, tuning, false);
        placeWheel(info, *w);
        // Bullet leaves these to its first step; the rolling resistance reads the load before.
        info.m_wheelsSuspensionForce = 0;
        info.m_skidInfo = 1;
        info.m_rotation = w->spin_;
        info.m_deltaRotation = w->deltaRotation_;
    }
    world_.addAction(action_.get());
}

Vehicle::~Vehicle() {
    world_.removeAction(action_.get());
}

bool Vehicle::carries(const std::vector<WheelCollider*>& wheels) const {
    return std::equal(wheels_.begin(), wheels_.end(), wheels.begin(), wheels.end(),
                      [](const Ref<WheelCollider>& mine, const WheelCollider* wanted) {
                          return mine.get() == wanted;
                      });
}

// Where the wheel hangs in the body's frame, from the entities as they are now: its centre,
// its entity's down and its axle. Bullet rolls a wheel towards down x axle, so the axle is
// given as the entity's -x for the wheel to drive along the entity's +z.
void Vehicle::placeWheel(btWheelInfo& info, const WheelCollider& w) const {
    const Entity& e = w.entity();
    const btTransform toBody = group_.rigid->getWorldTransform().inverse();
    const btMatrix3x3 turn = toBody.getBasis();
    info.m_chassisConnectionPointCS = toBody * toBt(e.transformPoint(w.center));
    info.m_wheelDirectionCS = turn * toBt(-e.up());
    info.m_wheelAxleCS = turn * toBt(-e.right());

    const float rest = std::max(w.suspensionDistance, 0.0f);
    info.m_suspensionRestLength1 = rest;
    info.m_maxSuspensionTravelCm = rest * 100;
    info.m_wheelsRadius = std::max(w.radius, 1e-3f);
    // Bullet's spring and damper are per kilogram of the whole car.
    const float mass = group_.body ? std::max(group_.body->mass, 1e-4f) : 1.0f;
    info.m_suspensionStiffness = std::max(w.suspensionSpring, 0.0f) / mass;
    info.m_wheelsDampingCompression = std::max(w.suspensionDamper, 0.0f) / mass;
    info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
    info.m_frictionSlip = std::max(w.forwardFriction, 0.0f);
    info.m_maxSuspensionForce = kNoForceCap;
    info.m_rollInfluence = kRollInfluence;
}

void Vehicle::beforeStep(float dt) {
    btRigidBody& chassis = *group_.rigid;
    const bool frozen = !group_.body || group_.body->isKinematic;
    // A parked car must not fall asleep under its springs: the springs push it every step.
    if (!frozen && chassis.getActivationState() != DISABLE_DEACTIVATION)
        chassis.forceActivationState(DISABLE_DEACTIVATION);
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        btWheelInfo& info = action_->getWheelInfo(static_cast<int>(i));
        WheelCollider* w = wheels_[i].get();
        if (!w)
            continue;
        if (frozen) {
            // Standing still: the wheels stop turning at once too.
            info.m_deltaRotation = 0;
            w->deltaRotation_ = 0;
            w->rpm_ = 0;
            continue;
        }
        placeWheel(info, *w);
        const float radius = info.m_wheelsRadius;
        action_->applyEngineForce(w->motorTorque / radius, static_cast<int>(i));
        // Bullet brakes by an impulse per step, and only while the wheel has no engine force.
        float brake = std::max(w->brakeTorque, 0.0f) / radius;
        if (w->motorTorque == 0)
            brake += kRollingResistance * info.m_wheelsSuspensionForce;
        action_->setBrake(brake * dt, static_cast<int>(i));
        action_->setSteeringValue(glm::radians(w->steerAngle), static_cast<int>(i));
    }
}

void Vehicle::afterStep(float dt) {
    if (!group_.body || group_.body->isKinematic || !(dt > 0))
        return;
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        btWheelInfo& info = action_->getWheelInfo(static_cast<int>(i));
        WheelCollider* w = wheels_[i].get();
        if (!w)
            continue;
        info.m_rotation = std::remainder(info.m_rotation, kTwoPi);
        w->grounded_ = info.m_raycastInfo.m_isInContact;
        w->suspensionLength_ = info.m_raycastInfo.m_suspensionLength;
        w->spin_ = info.m_rotation;
        w->deltaRotation_ = info.m_deltaRotation;
        w->rpm_ = info.m_deltaRotation / kSpinDamping / dt * 60 / kTwoPi;
    }
}

} // namespace platform
