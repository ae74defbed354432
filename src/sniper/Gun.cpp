/*
 * Runs one rifle as a state machine. Shoot and Reload only act in kReady and set gunState, and
 * stateStep, called from onFrame, moves it through cooldown, bolt and reload by clip progress and
 * game time. AmmoIn is the round in the chamber, Clip the magazine and AmmoPack the reserve;
 * bolting moves a round from Clip to AmmoIn. Zooming and IndexZoom steer the camera's field of
 * view, the look sensitivity and which sights onGui draws. onCreated must store the resting pose
 * before anything moves the model, because the sway and SetActive both work from it.
 */
#include "sniper/Gun.h"

#include "actors/Enemy.h"
#include "platform/animation/animation.h"
#include "platform/gui/gui.h"
#include "platform/gui/imgui.h"
#include "platform/gui/screen.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"
#include "sniper/FPSController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace game {

using platform::Vec3;

namespace {
constexpr float kBoltDone = 0.9f;   // play fraction of the bolt clip that chambers the round
constexpr float kReloadDone = 0.8f; // play fraction of the reload clip that fills the magazine
constexpr float kPoseFade = 0.5f;
constexpr float kIdleFade = 0.3f;
constexpr double kShellLifeTime = 5;

// Shortest form that reads back to the same number: 0, 0.5, 12, -3.25.
std::string shortest(float value) {
    if (value == 0)
        value = 0; // no "-0"
    // The shortest form of a float fits easily in 32 characters, so the "0" fallback is only a
    // guard.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Uniform over all rotations (Shoemake's method).
platform::Quat randomRotation() {
    // u1 shares the unit length between two pairs of components: a² + b² = (1 - u1) + u1 = 1. The
    // result is already a unit quaternion, and normalize only removes rounding error.
    const float u1 = platform::random::value();
    const float u2 = platform::random::value() * 2 * std::numbers::pi_v<float>;
    const float u3 = platform::random::value() * 2 * std::numbers::pi_v<float>;
    const float a = std::sqrt(1 - u1);
    const float b = std::sqrt(u1);
    return glm::normalize(
        platform::Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}
} // namespace

// A limit such as atLeast or within follows the field it belongs to, so keep the two together when
// inserting a field. IndexZoom and gunState have no limit here: updateZoom clamps the index when
// it reads it, and stateStep ignores an unknown state.
void Gun::describe(platform::Fields<Gun>& f) {
    f.field("Active", &Gun::Active)
        .field("Bullets", &Gun::Bullets)
        .field("LifeTimeBullet", &Gun::LifeTimeBullet)
        .atLeast(0)
        .field("Shell", &Gun::Shell)
        .field("ShellSpawn", &Gun::ShellSpawn)
        .field("NormalCamera", &Gun::NormalCamera)
        .field("FireRate", &Gun::FireRate)
        .atLeast(0)
        .field("KickPower", &Gun::KickPower)
        .field("ZoomFOVLists", &Gun::ZoomFOVLists)
        .above(0)
        .below(180)
        .field("IndexZoom", &Gun::IndexZoom)
        .field("Offset", &Gun::Offset)
        .field("CooldownTime", &Gun::CooldownTime)
        .atLeast(0)
        .field("BoltTime", &Gun::BoltTime)
        .within(0, 1)
        .field("CrosshairImg", &Gun::CrosshairImg)
        .field("CrosshairZoom", &Gun::CrosshairZoom)
        .field("HideGunWhileZooming", &Gun::HideGunWhileZooming)
        .field("SoundGunFire", &Gun::SoundGunFire)
        .field("SoundBoltEnd", &Gun::SoundBoltEnd)
        .field("SoundBoltStart", &Gun::SoundBoltStart)
        .field("SoundReloadStart", &Gun::SoundReloadStart)
        .field("SoundReloadEnd", &Gun::SoundReloadEnd)
        .field("MouseSensitive", &Gun::MouseSensitive)
        .field("Zooming", &Gun::Zooming)
        .field("SemiAuto", &Gun::SemiAuto)
        .field("InfinityAmmo", &Gun::InfinityAmmo)
        .field("BulletNum", &Gun::BulletNum)
        .atLeast(0)
        .field("Spread", &Gun::Spread)
        .field("Clip", &Gun::Clip)
        .atLeast(0)
        .field("ClipSize", &Gun::ClipSize)
        .atLeast(0)
        .field("AmmoIn", &Gun::AmmoIn)
        .field("AmmoPack", &Gun::AmmoPack)
        .atLeast(0)
        .field("MouseSensitiveZoom", &Gun::MouseSensitiveZoom)
        .field("gunState", &Gun::gunState)
        .field("IdlePose", &Gun::IdlePose)
        .field("ShootPose", &Gun::ShootPose)
        .field("ReloadPose", &Gun::ReloadPose)
        .field("BoltPose", &Gun::BoltPose)
        .field("CheckAnimationFlag", &Gun::CheckAnimationFlag)
        .operation("Reload", &Gun::Reload)
        .operation("Zoom", &Gun::Zoom)
        .operation("Shoot", &Gun::Shoot);
}

// Null when the rifle has no Animation component, so callers test it before use.
platform::Animation* Gun::animation() const {
    return entity().getComponent<platform::Animation>();
}

void Gun::onCreated() {
    thisInstance = this;
    // The resting pose is read before the model is lowered below. Sway and turn lag are measured
    // from these two values, so they do not build up from step to step.
    rotationTemp = entity().localRotation();
    positionTemp = entity().localPosition();
    // Starts low and rises into place through the sway.
    entity().setLocalPosition(positionTemp - platform::kWorldUp);
}

void Gun::onFirstFrame() {
    EnemyAlert = true;
    platform::log::dev(std::string("CheckAnimationFlag== ") +
                       (CheckAnimationFlag ? "True" : "False"));
    // The bolt and reload states advance by clip progress, so the clips have to keep running even
    // when the model is not drawn, as when it is hidden behind the scope.
    if (platform::Animation* anim = animation())
        anim->cullingType = platform::AnimationCulling::AlwaysAnimate;
    // Looks up the hierarchy first, then through the whole rig. If neither has a controller, the
    // recoil, sensitivity and sway code is skipped.
    FPSmotor = entity().getComponentInParent<FPSController>();
    if (!FPSmotor)
        FPSmotor = entity().root().getComponentInChildren<FPSController>();
    Zooming = false;
    audiosource = entity().getComponent<platform::AudioSource>();
    // The hip field of view, to which updateZoom and SetActive return, so it has to be read while
    // the camera is not zoomed.
    if (const platform::Camera* camera = NormalCamera.get())
        fovTemp = camera->fieldOfView;
    // The chamber holds one round at most: a scene value of 5 becomes 1, while 0 stays and makes
    // the first ready frame work the bolt.
    AmmoIn = std::min(AmmoIn, 1);
}

// Used both to take the rifle out and to put it away. The field of view jumps straight back to the
// hip value instead of easing, since an inactive rifle no longer runs updateZoom. gunState is left
// alone, so a rifle put away in mid reload is still in that state when it comes back.
void Gun::SetActive(bool active) {
    Active = active;
    entity().setActive(active);
    Zooming = false;
    IndexZoom = 0;
    entity().setLocalPosition(positionTemp - platform::kWorldUp);
    if (platform::Camera* camera = NormalCamera.get())
        camera->fieldOfView = fovTemp;
}

void Gun::ZoomDelta(int plus) {
    if (!Active)
        return;
    // Signed on purpose: an empty list gives -1, so no step up is possible. With three levels the
    // index stays within 0 to 2.
    const int last = static_cast<int>(ZoomFOVLists.size()) - 1;
    if (plus >= 1) {
        if (IndexZoom < last)
            ++IndexZoom;
    } else if (IndexZoom >= 1) {
        --IndexZoom;
    }
}

void Gun::Reload() {
    if (gunState != kReady)
        return;
    // Rounds left in the chamber and magazine are lost, not returned to AmmoPack. With 12 of 30
    // left, a reload from a pack of 90 ends at Clip 30 and AmmoPack 60.
    AmmoIn = 0;
    Clip = 0;
    gunState = kReloadRequested;
}

void Gun::playOnce(const platform::SoundClip& sound) const {
    if (const platform::AudioSource* source = audiosource.get(); source && !sound.empty())
        source->playOneShot(sound);
}

float Gun::playFraction(platform::Animation& anim, const std::string& clip) const {
    const platform::AnimationState* state = anim.state(clip);
    // Reading a missing clip as finished keeps the bolt state from waiting for ever on a rifle
    // without that animation.
    return state ? state->normalizedTime() : 1.0f;
}

void Gun::Shoot() {
    // FireRate is the least number of seconds between shots, not shots per second. With 0.2 and a
    // shot at 10.0, a call at 10.1 is ignored and one at 10.3 can fire.
    if (!Active || !(platform::time::gameTime() > timefire + FireRate) || gunState != kReady)
        return;
    platform::Animation* anim = animation();
    // Checked before any ammunition, sound or recoil is spent, so a refused shot changes nothing.
    const platform::Camera* camera = NormalCamera.get();
    // The rig always supplies both; a rifle without them cannot aim or cycle.
    if (!anim || !camera)
        return;
    if (AmmoIn >= 1) {
        if (FPSController* motor = FPSmotor.get())
            motor->Stun(KickPower);
        playOnce(SoundGunFire);
        // One shot can launch several bullets, each with its own spread, yet it uses a single
        // round.
        if (!Bullets.empty())
            for (int i = 0; i < BulletNum; ++i)
                spawnBullet(*camera);
        // Lets the coming bolt cycle throw out one case. After it has done so the flag stays set
        // until the next shot, so the bolt stroke that follows a plain reload does not eject
        // another.
        boltout = false;
        anim->Stop();
        anim->Play(ShootPose, platform::PlayMode::StopAll);
        timefire = cooldowntime = platform::time::gameTime();
        // A bolt rifle empties its chamber and waits out CooldownTime; once it is ready again, the
        // empty chamber makes stateStep work the bolt.
        if (!SemiAuto) {
            gunState = kCooldown;
            AmmoIn -= 1;
        } else {
            // A semi-automatic has no bolt cycle, so the case leaves at once and the next round
            // comes straight from the magazine. gunState stays kReady, and only FireRate spaces
            // the shots.
            ejectShell();
            if (Clip < 1) {
                gunState = kReloadRequested;
            } else {
                AmmoIn = 1;
                Clip -= 1;
            }
        }
    }
    // Overrides the cooldown set above: after the last round the rifle goes directly to reloading.
    // It is also reached with an empty chamber, when no shot was fired.
    if (Clip <= 0)
        gunState = kReloadRequested;
}

void Gun::spawnBullet(const platform::Camera& camera) {
    const int w = platform::screen::width();
    const int h = platform::screen::height();
    // Bullets start from the middle of the screen, where the crosshair and the scope are drawn.
    const Vec3 centre{static_cast<float>(w / 2), static_cast<float>(h / 2), 0};
    platform::Entity& bullet = platform::scenes::instantiate(
        Bullets, camera.screenToWorldPoint(centre, w, h), camera.entity().rotation());
    const float rx = static_cast<float>(platform::random::range(-Spread, Spread));
    const float ry = static_cast<float>(platform::random::range(-Spread, Spread));
    const float rz = static_cast<float>(platform::random::range(-Spread, Spread));
    // Spread and Offset count in thousandths of the unit forward vector. An Offset.x of 5 adds
    // 0.005, about half a unit of shift over a distance of 100.
    const Vec3 forward =
        camera.entity().forward() + 0.001f * Vec3(rx + Offset.x, ry + Offset.y, rz);
    // Looking at a point just ahead of itself turns the bullet's own forward axis onto the
    // adjusted direction.
    bullet.lookAt(bullet.position() + forward);
    // Only the first such shot of a level wakes the guards.
    if (CheckAnimationFlag && EnemyAlert) {
        Enemy::isAlert = 1;
        EnemyAlert = false;
    }
    platform::scenes::destroy(bullet, LifeTimeBullet);
}

void Gun::ejectShell() {
    const platform::Entity* port = ShellSpawn.get();
    if (Shell.empty() || !port)
        return;
    platform::Entity& shell =
        platform::scenes::instantiate(Shell, port->position(), port->rotation());
    // The push and the random spin need a Rigidbody; a case without one is still spawned and
    // removed on time.
    if (auto* body = shell.getComponent<platform::Rigidbody>()) {
        body->AddForce(2.0f * port->right());
        body->AddTorque(10.0f * platform::toEuler(randomRotation()));
    }
    platform::scenes::destroy(shell, kShellLifeTime);
}

void Gun::onFrame() {
    FPSController* motor = FPSmotor.get();
    // Stands before the Active test, so it does not depend on this rifle being the one in use.
    if (const platform::Camera* camera = NormalCamera.get();
        HideGunWhileZooming && motor && camera && camera->enabled())
        motor->HideGun(!Zooming);
    platform::Animation* anim = animation();
    if (!anim || !Active)
        return;
    // Goes first because starting a reload clears Zooming; the sensitivity, noise and zoom below
    // then already follow the hip view in the same frame.
    stateStep(*anim);
    if (motor) {
        const float mult = Zooming ? MouseSensitiveZoom : MouseSensitive;
        motor->sensitivityXMult = mult;
        motor->sensitivityYMult = mult;
        motor->Noise = Zooming;
    }
    updateZoom();
    // Sounds deepen in slow motion but never below half pitch: a time scale of 0.8 gives 0.8, and
    // 0.2 gives 0.5.
    if (platform::AudioSource* source = audiosource.get())
        source->pitch = std::max(platform::time::timeScale(), 0.5f);
}

// A tenth of the gap per frame, whatever the frame time.
void Gun::updateZoom() {
    platform::Camera* camera = NormalCamera.get();
    if (!camera)
        return;
    if (!Zooming) {
        // From 20 back to a hip view of 60 the first frame gives 24, the next 27.6, so the value
        // closes in without a jump.
        camera->fieldOfView += (fovTemp - camera->fieldOfView) / 10;
        return;
    }
    if (ZoomFOVLists.empty())
        return;
    // A scene index outside the list reads its nearest end.
    const auto index = static_cast<std::size_t>(
        std::clamp(IndexZoom, 0, static_cast<int>(ZoomFOVLists.size()) - 1));
    const float target = ZoomFOVLists[index];
    // Narrower views turn more slowly: with MouseSensitive 1, a 20 degree level gives 0.32 and a 5
    // degree level 0.08. This overwrites any scene value, and onFrame applies it from the next
    // frame because it reads the field before calling here.
    MouseSensitiveZoom = MouseSensitive * 0.16f / 10 * target;
    camera->fieldOfView += (target - camera->fieldOfView) / 10;
}

void Gun::stateStep(platform::Animation& anim) {
    FPSController* motor = FPSmotor.get();
    switch (gunState) {
    case kReady:
        // A loaded chamber means nothing to do. An empty one takes a round from the magazine
        // through the bolt, or asks for a reload when the magazine is empty too.
        if (AmmoIn > 0)
            break;
        if (Clip < 1) {
            gunState = kReloadRequested;
            break;
        }
        anim.clip = BoltPose;
        anim.CrossFade(BoltPose, kPoseFade, platform::PlayMode::StopAll);
        gunState = kBolting;
        // Working the bolt in the scope jolts the view; from the hip there is no such kick.
        if (Zooming && motor) {
            motor->CameraForceRotation({0, 0, 20});
            motor->Stun(0.2f);
        }
        playOnce(SoundBoltStart);
        // The round leaves the magazine now but reaches AmmoIn only at the end of the stroke, so a
        // fresh magazine of 30 shows 29 with one chambered.
        Clip -= 1;
        break;
    case kCooldown:
        if (platform::time::gameTime() >= cooldowntime + CooldownTime)
            gunState = kReady;
        break;
    case kBolting: {
        anim.Play();
        const float fraction = playFraction(anim, BoltPose);
        // The first frame past BoltTime ejects the case, and boltout stops later frames of the
        // stroke from doing it again. This has to happen before kBoltDone, where the state ends.
        if (fraction > BoltTime && !boltout && !Shell.empty() && ShellSpawn) {
            boltout = true;
            ejectShell();
            if (Zooming && motor) {
                motor->CameraForceRotation({0, 0, -5});
                motor->Stun(0.1f);
            }
        }
        if (fraction > kBoltDone) {
            AmmoIn = 1;
            gunState = kReady;
            anim.CrossFade(IdlePose, kIdleFade, platform::PlayMode::StopSameLayer);
            playOnce(SoundBoltEnd);
        }
        break;
    }
    case kReloadRequested:
        // A reload needs both the clip and rounds to draw on. It also leaves the scope, so the
        // player has to zoom in again afterwards.
        if (anim.hasClip(ReloadPose) && (AmmoPack > 0 || InfinityAmmo)) {
            anim.clip = ReloadPose;
            anim.CrossFade(ReloadPose, kPoseFade, platform::PlayMode::StopAll);
            Zooming = false;
            gunState = kReloading;
            playOnce(SoundReloadStart);
        } else {
            gunState = kReady;
        }
        break;
    case kReloading:
        if (!anim.hasClip(ReloadPose)) {
            gunState = kReady;
            break;
        }
        // Starts the clip when the state was entered some other way, for example with gunState set
        // to kReloading by the scene.
        if (anim.clip != ReloadPose) {
            anim.clip = ReloadPose;
            anim.CrossFade(ReloadPose, kPoseFade, platform::PlayMode::StopAll);
        }
        // The magazine fills at this point, not at the start. A pack of 20 with ClipSize 30 gives
        // Clip 20 and AmmoPack 0; a pack of 90 gives 30 and 60. InfinityAmmo leaves the pack
        // untouched.
        if (playFraction(anim, ReloadPose) > kReloadDone) {
            gunState = kReady;
            if (InfinityAmmo) {
                Clip = ClipSize;
            } else if (AmmoPack < ClipSize) {
                Clip = AmmoPack;
                AmmoPack = 0;
            } else {
                Clip = ClipSize;
                AmmoPack -= ClipSize;
            }
            if (Clip > 0) {
                anim.CrossFade(IdlePose, kIdleFade, platform::PlayMode::StopSameLayer);
                playOnce(SoundReloadEnd);
            }
        }
        break;
    default:
        break;
    }
}

void Gun::onPhysicsStep() {
    const FPSController* motor = FPSmotor.get();
    if (!motor || !Active)
        return;
    const float step = platform::time::fixedDeltaTime();
    // Half the speed picks the sway: above 4 the wide, fast one, from 2 to 4 the middle one. Below
    // 2, f is 0, so the sine is 0 and the cosine 1, and the model rests 0.015 above positionTemp.
    const float s = std::clamp(motor->characterSpeed() * 0.5f, 0.0f, 10.0f);
    float f = 0;
    float a = 0.05f;
    if (s > 2) {
        f = 1.4f;
        a = 0.2f;
    } else if (s >= 1) {
        f = 1;
        a = 0.1f;
    }
    const float t = static_cast<float>(platform::time::gameTime());
    const Vec3 sway{a * 0.2f * std::sin(f * 5 * t), a * 0.3f * std::cos(f * 10 * t), 0};
    platform::Entity& model = entity();
    // Moves a fraction of the gap each step, 8% at a step of 0.02 s. The same line lifts the rifle
    // after onCreated or SetActive has lowered it.
    model.setLocalPosition(lerpClamped(model.localPosition(), positionTemp + sway, 4 * step));
    // The rifle lags behind fast turns and rolls with the rig's sideways motion.
    const Vec3 e = platform::toEuler(rotationTemp);
    const Vec3 target{e.x + motor->rotationDif.x, e.y + motor->rotationDif.y,
                      e.z + 7 * motor->direction.x};
    model.setLocalRotation(
        lerpRotation(model.localRotation(), platform::fromEuler(target), 3 * step));
}

std::string Gun::offsetLabel() const {
    return "H " + shortest(Offset.x) + " : V " + shortest(Offset.y);
}

bool Gun::drawsSights() const {
    // onLateFrame and onGui share this test, so the area declared as covered and the scope really
    // drawn follow the same conditions.
    const platform::Camera* camera = NormalCamera.get();
    // The pause menu is drawn among the screen textures, under the GUI pass: while paused the
    // crosshair and the scope would cover it, and there is nothing to aim at anyway.
    return Active && camera && camera->enabled() && !platform::time::paused();
}

platform::Rect Gun::scopeRect() const {
    const float w = static_cast<float>(platform::screen::width());
    const float h = static_cast<float>(platform::screen::height());
    // A square larger than the screen height, centred. At 1920 by 1080 the side is 1944 and the
    // corner lies at (-12, -432), so the picture runs past every edge.
    const float side = 1.8f * h;
    return {(w - side) * 0.5f, (h - side) * 0.5f, side, side};
}

void Gun::onLateFrame() {
    // Most of a wide screen is the surround's black: the cameras need not draw under it.
    if (drawsSights() && Zooming && !CrosshairZoom.empty())
        platform::gui::system().declareCover(CrosshairZoom, scopeRect());
}

void Gun::onGui() {
    if (!drawsSights())
        return;
    if (!Zooming) {
        if (!CrosshairImg.empty())
            drawCentred(CrosshairImg, crosshairSize_.of(CrosshairImg), "Gun.CrosshairImg");
        return;
    }
    const float w = static_cast<float>(platform::screen::width());
    const float h = static_cast<float>(platform::screen::height());
    // The scope darkens the whole screen but the lens, under everything else on it: the touch
    // widgets and the level's own screen (its clock, pause button, result) stay drawn over
    // it, so the player can still fire, leave the scope, pause and read the time.
    const platform::imgui::Layer layerBefore = platform::imgui::currentLayer();
    // Layer and colour are shared drawing state. Both are put back at the end, or whatever is
    // drawn next would inherit the bottom layer and black.
    platform::imgui::setLayer(platform::imgui::Layer::Bottom);
    if (!CrosshairZoom.empty())
        platform::imgui::drawTexture(scopeRect(), CrosshairZoom, "Gun.CrosshairZoom");
    // The label sits by the reticle, placed by the hip crosshair's size.
    const platform::Vec2 mark = crosshairSize_.of(CrosshairImg);
    const platform::Color before = platform::imgui::color();
    platform::imgui::setColor({0, 0, 0, 1});
    // With a 100 by 100 crosshair on a 1920 by 1080 screen the label starts at (970, 520), just
    // right of the centre.
    platform::imgui::label({w * 0.5f - mark.x * 0.2f + 30, h * 0.5f - mark.y * 0.2f, 200, 30},
                           offsetLabel(), "Gun.OffsetLabel", 24);
    platform::imgui::setColor(before);
    platform::imgui::setLayer(layerBefore);
}

} // namespace game
