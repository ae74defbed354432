#pragma once
// Touch gestures on entities: tap, press, release and pan.
//
// The gesture system follows the touches the engine samples each frame. A touch that begins
// over an entity's collider (and over no screen element that takes the pointer) belongs to the
// gestures of that entity and of its parents, so a pan on a row of cards also follows a finger
// put down on one of the cards. Each gesture tells its state changes through its
// `stateChanged` event; a discrete gesture (tap, press, release) reports Ended when it is
// recognised and is Possible again at the next frame.

#include "platform/math.h"
#include "platform/scene/registry.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace platform {

class World;
class Input;
class GuiSystem;

enum class GestureState {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3,
    Cancelled = 4,
    Failed = 5
};

// Handlers run in subscription order; one may unsubscribe itself (or another) while it runs.
class GestureEvent {
  public:
    using Handler = std::function<void(GestureState)>;
    int subscribe(Handler handler);
    void unsubscribe(int id);
    void raise(GestureState state) const;
    std::size_t size() const { return handlers_.size(); }

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

class Gesture : public Component {
  public:
    // A screen point (pixels, y up) taken into the gesture's entity: the point of the entity's
    // own plane (through its position, facing along its forward axis) under the screen point,
    // in the entity's local coordinates.
    using ToLocal = std::function<Vec3(Vec2 screen)>;

    GestureEvent stateChanged;
    GestureState state() const { return state_; }
    bool tracking(int touchId) const { return touches_.count(touchId) > 0; }
    std::size_t touchCount() const { return touches_.size(); }

    // Fed by the gesture system each frame (tests feed them directly): first the touches that
    // began, then those that moved, then `update`, then the touches that ended.
    void touchBegan(int id, Vec2 screen, double time);
    void touchMoved(int id, Vec2 screen);
    void touchEnded(int id, Vec2 screen, double time);
    virtual void update(const ToLocal&) {}
    // Drops every touch: the gesture's entity went inactive under them.
    void cancel();
    // At the start of a frame a finished gesture is Possible again.
    void settle();

  protected:
    void setState(GestureState state);
    const std::map<int, Vec2>& touches() const { return touches_; }
    Vec2 centre() const; // of the touches now, screen pixels

    virtual void began(int /*id*/, double /*time*/) {}
    virtual void moved(int /*id*/) {}
    virtual void ended(int /*id*/, double /*time*/) {}

  private:
    std::map<int, Vec2> touches_;
    GestureState state_ = GestureState::Possible;
};

// A touch put down and lifted again within a short time, without wandering off.
class TapGesture : public Gesture {
  public:
    float timeLimit = 1.0f;      // seconds from press to release (real time)
    float distanceLimit = 16.0f; // pixels the finger may move

    static void describe(Fields<TapGesture>& f);

  protected:
    void began(int id, double time) override;
    void moved(int id) override;
    void ended(int id, double time) override;

  private:
    int touch_ = -1;
    Vec2 start_{0};
    double startTime_ = 0;
};

// Recognised as the first touch lands on the entity.
class PressGesture : public Gesture {
  protected:
    void began(int id, double time) override;
};

// Recognised as the last touch that pressed the entity is lifted, wherever that happens.
class ReleaseGesture : public Gesture {
  protected:
    void ended(int id, double time) override;
};

// One or more fingers dragged across the entity: Began once they have moved `threshold`
// pixels, Changed on every update they move, Ended when the last is lifted.
class PanGesture : public Gesture {
  public:
    float threshold = 8.0f; // pixels

    static void describe(Fields<PanGesture>& f);
    void update(const ToLocal& toLocal) override;

    // In the entity's local coordinates, as of the last update.
    Vec3 localDeltaPosition() const { return localCentre_ - previousLocalCentre_; }
    Vec3 localCentre() const { return localCentre_; }
    Vec3 previousLocalCentre() const { return previousLocalCentre_; }

  protected:
    void began(int id, double time) override;
    void ended(int id, double time) override;

  private:
    void restart(); // the set of fingers changed: measure from where they are now
    bool fresh_ = true;
    Vec2 start_{0}, screenCentre_{0};
    Vec3 localCentre_{0}, previousLocalCentre_{0};
};

// Hands the sampled touches to the gestures, once a frame.
class GestureSystem {
  public:
    // Finds the entity whose collider is under a screen point (pixels, y up).
    using WorldPicker = std::function<Entity*(Vec2 pointYUp)>;
    void setWorldPicker(WorldPicker picker) { picker_ = std::move(picker); }

    // `gui` holds the last frame's screen elements: a touch that begins on a button of the
    // immediate-mode GUI or the canvas, or on a GUI texture, is theirs and no gesture's.
    void update(World& world, const Input& input, const GuiSystem& gui, int screenHeight,
                double realTime);

  private:
    bool onScreenElement(const World& world, const GuiSystem& gui, Vec2 pointYDown) const;

    WorldPicker picker_;
    std::map<int, std::vector<Ref<Gesture>>> owners_; // by touch id
    std::vector<Ref<Gesture>> touched_;               // holding touches, or finished and to settle
};

void registerGestureComponents(ComponentRegistry& registry);

} // namespace platform
