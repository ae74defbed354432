/*
 * Turns queued events into the state of one frame. sample first clears what lasts a single frame,
 * then applies events in arrival order until the queue is empty or a touch would change phase
 * twice. Touch 0 also drives the pointer fields, and the free functions read the installed
 * instance.
 */
#include "platform/input.h"

#include "platform/installed.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

void Input::sample(int screenHeight) {
    // held_ is left alone: it spans frames from press to release, while these two last one.
    pressed_ = released_ = false;
    keysDown_.clear();
    keysUp_.clear();
    // Touches that ended last frame are gone; the others stand still unless moved below.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
    std::set<int> changed; // touches that began or ended this frame
    const auto flip = [screenHeight](Vec2 p) {
        return Vec2(p.x, static_cast<float>(screenHeight) - p.y);
    };

    while (!queue_.empty()) {
        const InputEvent& e = queue_.front();
        if (e.type == InputEvent::Type::Key) {
            // A repeated down for a key already held is ignored, so keyDown reports it once. A key
            // tapped within one frame is in both keysDown_ and keysUp_ but no longer in keys_.
            if (e.keyDown && !keys_.count(e.key)) {
                keys_.insert(e.key);
                keysDown_.insert(e.key);
            } else if (!e.keyDown && keys_.count(e.key)) {
                keys_.erase(e.key);
                keysUp_.insert(e.key);
            }
            queue_.pop_front();
            continue;
        }
        const Vec2 p = flip(e.position);
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == e.id; });
        // The event stays at the front of the queue, and everything behind it waits too, including
        // keys and other fingers, which keeps the order. Moves are exempt as they do not begin or
        // end a touch.
        if (e.type != InputEvent::Type::Move && changed.count(e.id))
            break; // the rest waits for the next frame
        if (e.type == InputEvent::Type::Down) {
            if (it == touches_.end()) {
                touches_.push_back({e.id, p, Vec2(0), TouchPhase::Began});
                changed.insert(e.id);
                if (e.id == 0) {
                    pressed_ = held_ = true;
                    pressAt_ = p;
                }
            }
        } else if (e.type == InputEvent::Type::Up) {
            if (it != touches_.end()) {
                it->deltaPosition += p - it->position;
                it->position = p;
                it->phase = TouchPhase::Ended;
                changed.insert(e.id);
                if (e.id == 0) {
                    released_ = true;
                    held_ = false;
                }
            }
        } else if (it != touches_.end()) {
            it->deltaPosition += p - it->position;
            it->position = p;
            // Only a stationary touch becomes Moved, so one that began this frame keeps Began even
            // if it moved.
            if (it->phase == TouchPhase::Stationary && it->deltaPosition != Vec2(0))
                it->phase = TouchPhase::Moved;
        }
        if (e.id == 0) {
            pointer_ = p;
            pointerKnown_ = true;
        }
        queue_.pop_front();
    }
}

namespace input {
void install(Input* i) {
    Installed<Input>::set(i);
}
Input& state() {
    return Installed<Input>::require("input");
}
} // namespace input

} // namespace platform
