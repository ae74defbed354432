#pragma once
// A person who keeps out of sight for a while, then walks a fixed path of way points at a
// steady pace (the court door, the steps, the car at the kerb) and leaves the scene at the
// last one, or stays there in his waiting clip (the bench where two meet). The rifle's first
// shot only changes the clip: the walk keeps its pace, so where he is at any moment does not
// depend on the shooting.

#include "platform/scene/registry.h"

#include <string>

namespace game {

class WaypointWalker : public platform::Component {
  public:
    platform::Ref<platform::Entity> Waypoints; // its children, in order, are the path's points
    float StartDelay = 0;                      // seconds of game time before he sets off
    float Speed = 1.4f;                        // metres per second of game time
    std::string standAnimation = "Idle";       // while waiting
    std::string walkAnimation = "Walk";
    std::string alertAnimation; // once the first shot is heard; empty: keeps walkAnimation
    bool VanishAtEnd = true;    // leaves the scene at the last point (gets into the car); false:
                                // stands there in standAnimation (alertAnimation once alerted)
    int currentWaypoint = 0;    // index of the point he heads for
    float waited = 0;           // seconds spent waiting so far

    static void describe(platform::Fields<WaypointWalker>& f);
    void onFirstFrame() override;
    void onFrame() override;

    // Whether he has set off and not yet reached the last point.
    bool walking() const;
    bool arrived() const;

  private:
    void Walk(float distance);
    void Play(const std::string& clip);
    bool alerted() const; // the first shot was heard and he has a clip for it
    std::size_t pointCount() const;
};

} // namespace game
