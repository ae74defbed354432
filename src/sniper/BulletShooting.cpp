/*
 * Turns each press into a sequence that runs across frames: sound and pressed picture, a pushed
 * bullet copy, then a brief muzzle flash. The alerts come last, and bulletShootFlag lets only the
 * button's first finished sequence raise them. Releasing the button restores the rest picture but
 * does not stop a running sequence.
 */
#include "sniper/BulletShooting.h"

#include "platform/physics/physics.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

namespace game {

namespace {
constexpr std::size_t kPressedPicture = 0;
constexpr std::size_t kRestPicture = 1;
} // namespace

void BulletShooting::describe(platform::Fields<BulletShooting>& f) {
    f.field("bulletShootingPoint", &BulletShooting::bulletShootingPoint)
        .field("bulletTemplate", &BulletShooting::bulletTemplate)
        .field("bulletFireTexture", &BulletShooting::bulletFireTexture)
        .field("bulletShootAlert2", &BulletShooting::bulletShootAlert2)
        .field("bulletShootFlag", &BulletShooting::bulletShootFlag)
        .field("texturGlowNormal", &BulletShooting::texturGlowNormal);
}

void BulletShooting::onFirstFrame() {
    // Static, so it is shared by all buttons and outlives them; without this reset an alert left
    // over from an earlier level would still stand.
    bulletShootAlert = false;
    bulletShootAlert2 = false;
}

void BulletShooting::onPointerPress() {
    // Every press fires: shots may overlap, there is no cool-down.
    startSequence(Shoot());
}

void BulletShooting::onPointerRelease() {
    showPicture(kRestPicture);
}

void BulletShooting::showPicture(std::size_t index) const {
    auto* texture = entity().getComponent<platform::GUITexture>();
    if (!texture)
        throw platform::MissingReference(entity().path() +
                                         " is a fire button without a GUITexture");
    if (index >= texturGlowNormal.size())
        throw platform::MissingReference(entity().path() +
                                         ": texturGlowNormal needs a pressed and a rest picture");
    texture->setTexture(texturGlowNormal[index]);
}

platform::Task BulletShooting::Shoot() {
    AudioController::play(ConstantAudio::BULLET);
    // Throws before any bullet exists if the button lacks its texture or pictures.
    showPicture(kPressedPicture);

    platform::Entity& point = *bulletShootingPoint;
    // The model keeps the spawn point's local rotation; the flight follows its world forward.
    platform::Entity& bullet =
        platform::scenes::instantiate(bulletTemplate, point.position(), point.localRotation());
    auto* body = bullet.getComponent<platform::Rigidbody>();
    if (!body)
        throw platform::MissingReference(bulletTemplate.path + " is a bullet without a Rigidbody");
    // The speed gained is force times step over mass: with a mass of 1 and a step of 0.02 s, 50000
    // * 0.02 = 1000 units per second.
    body->AddForce(point.forward() * kShotForce);

    bulletFireTexture->setEnabled(true);
    co_await platform::wait(kFlashSeconds);
    bulletFireTexture->setEnabled(false);
    // Of two overlapping shots, the first to get here clears the flag and the second skips the
    // alerts.
    if (bulletShootFlag) {
        bulletShootFlag = false;
        bulletShootAlert = true;
        bulletShootAlert2 = true;
    }
}

} // namespace game
