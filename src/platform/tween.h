#pragma once
// Tweens: move an entity's position or local position, scale it, or run a value from a to b,
// over a time in game seconds with an ease, with per-update and completion callbacks. They
// advance once a frame, after the timed sequences, and stop by themselves when their entity
// is destroyed.

#include "platform/math.h"
#include "platform/scene/entity.h"

#include <functional>
#include <vector>

namespace platform {

enum class Ease { Linear, EaseOutSine, EaseInExpo, Spring };

// The eased fraction of `t` in [0, 1]; 0 gives 0 and 1 gives 1 for every ease.
float ease(Ease kind, float t);

class Tweens {
  public:
    using Id = int;

    Id move(Entity& entity, Vec3 to, float seconds, Ease kind, std::function<void()> done = {});
    Id moveLocal(Entity& entity, Vec3 to, float seconds, Ease kind,
                 std::function<void()> done = {});
    Id scale(Entity& entity, Vec3 to, float seconds, Ease kind, std::function<void()> done = {});
    Id value(float from, float to, float seconds, Ease kind, std::function<void(float)> update,
             std::function<void()> done = {});
    // Stops a tween where it is; its completion is not called.
    void cancel(Id id);
    void cancelAll(const Entity& entity);

    // Advances every tween by `deltaTime` game seconds.
    void update(float deltaTime);
    std::size_t running() const { return tweens_.size(); }

  private:
    struct Tween {
        Id id;
        Ref<Entity> entity; // none for a value tween
        bool hasEntity;
        float elapsed = 0, seconds;
        Ease kind;
        std::function<void(float eased)> apply;
        std::function<void()> done;
    };
    Id add(Tween t);

    std::vector<Tween> tweens_;
    Id lastId_ = 0;
};

// For the game's scripts.
namespace tween {
void install(Tweens* tweens); // not owned
Tweens& tweens();
} // namespace tween

} // namespace platform
