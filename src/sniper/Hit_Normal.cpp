/*
 * Calls AddAudio with the point of impact, then hands the hit to the base class.
 */
#include "sniper/Hit_Normal.h"

namespace game {

void Hit_Normal::OnHit(const platform::RaycastHit& hit, AS_Bullet& bullet) {
    AddAudio(hit.point);
    AS_BulletHiter::OnHit(hit, bullet);
}

} // namespace game
