/*
 * Ties the sniper room's component classes to the names they are registered under. One function
 * makes one call per class on the registry it is given and keeps no state of its own. Each class
 * is a template argument, so its header is included above; a new script needs both its include and
 * its line here. The function's own header only forward-declares the registry, whose definition
 * comes from registry.h.
 */
#include "sniper/sniper_scripts.h"

#include "platform/scene/registry.h"
#include "sniper/AP_BulletFollowPreset.h"
#include "sniper/AP_FastHit.h"
#include "sniper/AP_HitSlowPreset.h"
#include "sniper/AP_SlowHitPreset.h"
#include "sniper/AP_Slowmotion.h"
#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_ActionPreset.h"
#include "sniper/AS_Bullet.h"
#include "sniper/AS_BulletHiter.h"
#include "sniper/AS_RagdollReplace.h"
#include "sniper/AS_SoundOnHit.h"
#include "sniper/BulletShooting.h"
#include "sniper/Crosshair.h"
#include "sniper/DamageManager.h"
#include "sniper/FPSController.h"
#include "sniper/FPSInputController.h"
#include "sniper/Gun.h"
#include "sniper/GunHanddle.h"
#include "sniper/HitBulletCar.h"
#include "sniper/Hit_Body.h"
#include "sniper/Hit_Head.h"
#include "sniper/Hit_Normal.h"
#include "sniper/MouseLooking.h"
#include "sniper/NextTargetButton.h"
#include "sniper/NextTargetTrigger.h"
#include "sniper/OnEnterChangeFOV.h"
#include "sniper/PreviousTargetButton.h"
#include "sniper/RagdollForce.h"
#include "sniper/ScopeControls.h"
#include "sniper/ShellDrop.h"
#include "sniper/SmoothLookAtTarget.h"
#include "sniper/SpawnPointLookAt.h"
#include "sniper/WallHitBullet.h"
#include "sniper/bulletFireRotate.h"
#include "sniper/gameOverScript.h"
#include "sniper/raycast.h"

namespace game {

// The compiler does not check a string against its class, so a typing slip in a name still builds.
// When a class is renamed, keep its string unless everything that refers to the script by that
// name changes with it.
void registerSniperScripts(platform::ComponentRegistry& r) {
    r.add<AP_BulletFollowPreset>("AP_BulletFollowPreset");
    r.add<AP_FastHit>("AP_FastHit");
    r.add<AP_HitSlowPreset>("AP_HitSlowPreset");
    r.add<AP_SlowHitPreset>("AP_SlowHitPreset");
    r.add<AP_Slowmotion>("AP_Slowmotion");
    r.add<AS_ActionCamera>("AS_ActionCamera");
    r.add<AS_ActionPreset>("AS_ActionPreset");
    r.add<AS_Bullet>("AS_Bullet");
    r.add<AS_BulletHiter>("AS_BulletHiter");
    r.add<AS_RagdollReplace>("AS_RagdollReplace");
    r.add<AS_SoundOnHit>("AS_SoundOnHit");
    r.add<DamageManager>("DamageManager");
    r.add<Hit_Body>("Hit_Body");
    r.add<Hit_Head>("Hit_Head");
    r.add<Hit_Normal>("Hit_Normal");
    r.add<RagdollForce>("RagdollForce");
    r.add<ScopeControls>("ScopeControls");
    r.add<ShellDrop>("ShellDrop");
    r.add<Gun>("Gun");
    // The spelling of the string is part of the name, doubled letter included; correcting it would
    // register a different name.
    r.add<GunHanddle>("GunHanddle");
    r.add<FPSController>("FPSController");
    r.add<MouseLooking>("MouseLooking");
    r.add<Crosshair>("Crosshair");
    r.add<FPSInputController>("FPSInputController");
    r.add<BulletShooting>("BulletShooting");
    r.add<SmoothLookAtTarget>("SmoothLookAtTarget");
    r.add<SpawnPointLookAt>("SpawnPointLookAt");
    // Names are written with the case of the class, so this one and raycast and gameOverScript
    // start with a small letter.
    r.add<bulletFireRotate>("bulletFireRotate");
    r.add<WallHitBullet>("WallHitBullet");
    r.add<HitBulletCar>("HitBulletCar");
    r.add<raycast>("raycast");
    r.add<NextTargetButton>("NextTargetButton");
    r.add<PreviousTargetButton>("PreviousTargetButton");
    r.add<OnEnterChangeFOV>("OnEnterChangeFOV");
    r.add<NextTargetTrigger>("NextTargetTrigger");
    r.add<gameOverScript>("gameOverScript");
}

} // namespace game
