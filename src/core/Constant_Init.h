#pragma once
// Process-wide values of the waypoint vehicles and the language choice. The script itself
// holds nothing; scenes may carry it.

#include "platform/scene/registry.h"

namespace game {

class Constant_Init : public platform::Component {
  public:
    // -1: waypoint vehicles stand still; 0: they drive.
    static inline int gameState = -1;
    // Factor on the motor torque of waypoint vehicles.
    static inline float inputxacceleration = 1.0f;
    // Set when a waypoint car is brought to a stop; nothing reads it.
    static inline bool gamePaused = false;
    // Index of the active language; the game starts in French until a language is applied.
    static inline int SelectLanguage = 1;
};

} // namespace game
