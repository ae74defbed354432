/*
 * Ties each script class to the text name the registry knows it by. The name is a separate string,
 * so renaming a class does not change it, and odd spellings must stay as they are. Shared bases
 * such as Runner and PersonDeath get no entry, only the scripts built on them.
 */
#include "actors/actors_scripts.h"

#include "actors/AnimationController.h"
#include "actors/CarMove_Script.h"
#include "actors/DefaultIdleAnimation.h"
#include "actors/DefaultPlayAnimation.h"
#include "actors/DieAnimationPlay.h"
#include "actors/DieAnimationPoilice.h"
#include "actors/DrawWaypointGizmos_Scriptt.h"
#include "actors/Enemy.h"
#include "actors/HumanAlert.h"
#include "actors/LevelCompleteForBlasting.h"
#include "actors/OnParticleCollision.h"
#include "actors/WaypointWalker.h"
#include "actors/WheelAlignment_Script.h"
#include "actors/enablingGunShotEffects.h"
#include "actors/killMeOverTime.h"
#include "actors/killingPerson.h"
#include "actors/levelIncompleteCube.h"
#include "actors/movingPerson.h"
#include "actors/police_Shoot.h"
#include "actors/runningTowardsPoint.h"
#include "actors/runningTowardsPoint1.h"
#include "actors/runningTowardsPointForBlast.h"
#include "actors/singleAnimationPlay.h"
#include "platform/scene/registry.h"

namespace game {

void registerActorScripts(platform::ComponentRegistry& r) {
    r.add<Enemy>("Enemy");
    r.add<enablingGunShotEffects>("enablingGunShotEffects");
    r.add<HumanAlert>("HumanAlert");
    // People on foot.
    r.add<AnimationController>("AnimationController");
    r.add<movingPerson>("movingPerson");
    r.add<WaypointWalker>("WaypointWalker");
    // The two runners share Runner's behaviour but differ in when they step, so each needs its own
    // entry.
    r.add<runningTowardsPoint>("runningTowardsPoint");
    r.add<runningTowardsPoint1>("runningTowardsPoint1");
    r.add<runningTowardsPointForBlast>("runningTowardsPointForBlast");
    r.add<killingPerson>("killingPerson");
    // The registered name has a space where the class name has an underscore.
    r.add<police_Shoot>("police Shoot");
    r.add<OnParticleCollision>("OnParticleCollision");
    r.add<killMeOverTime>("killMeOverTime");
    r.add<singleAnimationPlay>("singleAnimationPlay");
    r.add<DefaultIdleAnimation>("DefaultIdleAnimation");
    r.add<DefaultPlayAnimation>("DefaultPlayAnimation");
    // Their deaths.
    r.add<DieAnimationPlay>("DieAnimationPlay");
    // A separate entry from DieAnimationPlay because each keeps its own class-wide count of
    // deaths; PersonDeath, with its pure virtual functions, could not be created itself.
    r.add<DieAnimationPoilice>("DieAnimationPoilice");
    // Waypoint driving.
    r.add<CarMove_Script>("CarMove_Script");
    r.add<WheelAlignment_Script>("WheelAlignment_Script");
    r.add<DrawWaypointGizmos_Scriptt>("DrawWaypointGizmos_Scriptt");
    // End volumes.
    r.add<levelIncompleteCube>("levelIncompleteCube");
    r.add<LevelCompleteForBlasting>("LevelCompleteForBlasting");
}

} // namespace game
