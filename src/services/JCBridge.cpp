/*
 * Resets the shared leaderboard and achievement requests when a bridge is created.
 */
#include "services/JCBridge.h"

namespace game {

void JCBridge::onCreated() {
    lbNumber = 0;
    lbScore = 0;
    lbLaunch = false;
    achLaunch = false;
}

} // namespace game
