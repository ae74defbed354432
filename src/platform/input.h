#pragma once
// Touches, the primary pointer and keys, sampled once per frame.
//
// Touch positions are pixels with y up from the bottom edge. Events come in with y down (as
// the window and the input timeline give them) and are turned around here. The mouse is
// touch 0; it hovers when no button is held.

#include "platform/math.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};      // y up
    Vec2 deltaPosition{0}; // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Type { Down, Move, Up, Key };
    Type type = Type::Move;
    int id = 0;
    Vec2 position{0}; // top-left, y down
    std::string key = {};
    bool keyDown = false;
};

class Input {
  public:
    void queue(InputEvent event) { queue_.push_back(std::move(event)); }
    // Applies the queued events for this frame. A touch changes phase at most once a frame;
    // what would change it again waits for the next frame (a press and release that came
    // together still give one frame pressed).
    void sample(int screenHeight);

    const std::vector<Touch>& touches() const { return touches_; }
    // The primary pointer (touch 0, the mouse), y up.
    bool pointerKnown() const { return pointerKnown_; }
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return held_; }
    bool pointerPressedThisFrame() const { return pressed_; }
    bool pointerReleasedThisFrame() const { return released_; }
    Vec2 pointerPressPosition() const { return pressAt_; }

    bool key(std::string_view name) const { return keys_.count(std::string(name)) > 0; }
    bool keyDown(std::string_view name) const { return keysDown_.count(std::string(name)) > 0; }
    bool keyUp(std::string_view name) const { return keysUp_.count(std::string(name)) > 0; }

  private:
    std::deque<InputEvent> queue_;
    std::vector<Touch> touches_;
    std::map<int, Vec2> lastPosition_;
    bool pointerKnown_ = false;
    Vec2 pointer_{0};
    bool held_ = false, pressed_ = false, released_ = false;
    Vec2 pressAt_{0};
    std::set<std::string> keys_, keysDown_, keysUp_;
};

// For the game's scripts.
namespace input {
void install(Input* input); // not owned
Input& state();
inline int touchCount() {
    return static_cast<int>(state().touches().size());
}
inline const Touch& touch(int i) {
    return state().touches().at(static_cast<std::size_t>(i));
}
inline Vec2 mousePosition() {
    return state().pointerPosition();
}
inline bool mouseButton() {
    return state().pointerHeld();
}
inline bool mouseButtonDown() {
    return state().pointerPressedThisFrame();
}
inline bool mouseButtonUp() {
    return state().pointerReleasedThisFrame();
}
inline bool key(std::string_view name) {
    return state().key(name);
}
inline bool keyDown(std::string_view name) {
    return state().keyDown(name);
}
inline bool keyUp(std::string_view name) {
    return state().keyUp(name);
}
} // namespace input

} // namespace platform
