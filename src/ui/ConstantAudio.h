/*
 * Each value is an index into the keySounds table of AudioController.cpp, so a change here needs
 * the same change in the row order there.
 */
#pragma once
// The sound player's keys, by name (AudioController::ControllingAudio).

namespace game {

struct ConstantAudio {
    static constexpr int BULLET = 0;
    static constexpr int MAN_DIE = 1;
    static constexpr int COME_OUT = 2;
    static constexpr int BUTTON_PRESS = 3;
    static constexpr int MISSION_BUTTON = 4;
    static constexpr int MISSION_ACCOMPLISHED = 5;
    static constexpr int CAR_BLAST = 6;
    static constexpr int WODDEN_LOGS = 7;
    static constexpr int GLASS_BREAK = 8;
};

} // namespace game
