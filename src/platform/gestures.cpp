/*
 * Turns the frame's touches into gesture states that scripts subscribe to. GestureSystem::update
 * gives a new touch to the active gestures on the picked entity and its ancestors, and those
 * owners get its later moves and its end wherever the finger goes. Gesture keeps the held touches
 * and hands each change to the began, moved and ended hooks, where taps, presses, releases and
 * pans choose a state; setState then raises it to the subscribers. Within a frame the order is
 * settle, begins, moves, per-frame update, ends, and the pan's final movement depends on it.
 */
#include "platform/gestures.h"

#include "platform/gui/gui.h"
#include "platform/gui/pointer.h"
#include "platform/gui/screen.h"
#include "platform/input.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"

#include <algorithm>
#include <cmath>

namespace platform {

// --- Event ----------------------------------------------------------------------------------

int GestureEvent::subscribe(Handler handler) {
    handlers_.emplace_back(++lastId_, std::move(handler));
    return lastId_;
}

void GestureEvent::unsubscribe(int id) {
    // An id that is no longer subscribed matches nothing, so leaving twice does no harm.
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void GestureEvent::raise(GestureState state) const {
    // A copy: a handler may change the subscriptions, or load a scene that ends this gesture.
    const auto handlers = handlers_;
    for (const auto& [id, handler] : handlers)
        handler(state);
}

// --- Gesture --------------------------------------------------------------------------------

void Gesture::setState(GestureState state) {
    if (state == state_ && state != GestureState::Changed) // a pan reports every move
        return;
    // Stored before the raise, so a handler that asks for the state sees the new one.
    state_ = state;
    stateChanged.raise(state);
}

// The mean of the held touches: (0, 0) and (10, 20) give (5, 10). With none held it is zero rather
// than a division by zero.
Vec2 Gesture::centre() const {
    Vec2 sum{0};
    for (const auto& [id, p] : touches_)
        sum += p;
    return touches_.empty() ? sum : sum / static_cast<float>(touches_.size());
}

void Gesture::touchBegan(int id, Vec2 screen, double time) {
    if (touches_.count(id))
        return;
    touches_[id] = screen;
    // The touch is stored first, so the hook already counts it: PressGesture takes a count of 1 as
    // the first finger.
    began(id, time);
}

void Gesture::touchMoved(int id, Vec2 screen) {
    auto it = touches_.find(id);
    if (it == touches_.end() || it->second == screen)
        return;
    it->second = screen;
    moved(id);
}

void Gesture::touchEnded(int id, Vec2 screen, double time) {
    if (!touches_.count(id))
        return;
    // The last position passes through moved first, so a tap that slid too far fails before its
    // release can count.
    touchMoved(id, screen);
    // The hook runs while the lifted finger is still counted; ReleaseGesture and PanGesture read a
    // count of 1 as the last one.
    ended(id, time);
    touches_.erase(id);
}

// Only a gesture that has begun reports Cancelled; one still Possible drops its touches silently.
void Gesture::cancel() {
    touches_.clear();
    if (state_ == GestureState::Began || state_ == GestureState::Changed)
        setState(GestureState::Cancelled);
}

// Finished states last until the next update begins. The return to Possible goes through setState,
// so subscribers hear it too.
void Gesture::settle() {
    if (state_ == GestureState::Ended || state_ == GestureState::Failed ||
        state_ == GestureState::Cancelled)
        setState(GestureState::Possible);
}

// --- Tap ------------------------------------------------------------------------------------

void TapGesture::describe(Fields<TapGesture>& f) {
    f.field("time_limit", &TapGesture::timeLimit)
        .above(0)
        .field("distance_limit", &TapGesture::distanceLimit)
        .atLeast(0);
}

void TapGesture::began(int id, double time) {
    if (touch_ >= 0 || state() != GestureState::Possible)
        return; // one finger taps; the others are only held
    touch_ = id;
    start_ = touches().at(id);
    startTime_ = time;
}

// Measures the straight distance from the press, not the path travelled. With a limit of 10,
// exactly 10 is still a tap.
void TapGesture::moved(int id) {
    if (id == touch_ && glm::length(touches().at(id) - start_) > distanceLimit) {
        touch_ = -1;
        setState(GestureState::Failed);
    }
}

void TapGesture::ended(int id, double time) {
    if (id != touch_)
        return;
    touch_ = -1;
    const bool quick = time - startTime_ <= static_cast<double>(timeLimit);
    setState(quick ? GestureState::Ended : GestureState::Failed);
}

// --- Press and release ----------------------------------------------------------------------

void PressGesture::began(int /*id*/, double /*time*/) {
    if (touchCount() == 1 && state() == GestureState::Possible)
        setState(GestureState::Ended);
}

void ReleaseGesture::ended(int /*id*/, double /*time*/) {
    if (touchCount() == 1) // the last one is lifted
        setState(GestureState::Ended);
}

// --- Pan ------------------------------------------------------------------------------------

void PanGesture::describe(Fields<PanGesture>& f) {
    f.field("threshold", &PanGesture::threshold).atLeast(0);
}

void PanGesture::began(int /*id*/, double /*time*/) {
    // Another finger shifts the centre though nothing moved: one at x 0 joined by one at x 100
    // puts it at 50. Measuring afresh keeps that out of the pan.
    restart();
}

void PanGesture::ended(int /*id*/, double /*time*/) {
    if (touchCount() > 1) {
        restart();
        return;
    }
    // The last finger: the centres stay those of the last update, so the movement of the
    // final frame tells how fast the row was flung.
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else
        setState(GestureState::Failed);
    fresh_ = true;
}

void PanGesture::restart() {
    fresh_ = true;
}

void PanGesture::update(const ToLocal& toLocal) {
    if (touches().empty())
        return;
    const Vec2 now = centre();
    if (fresh_) { // the fingers changed: measure from here, without a jump
        fresh_ = false;
        // A pan already under way keeps its state when fingers change; before that, the threshold
        // is counted again from the new centre.
        if (state() == GestureState::Possible)
            start_ = now;
        screenCentre_ = now;
        localCentre_ = previousLocalCentre_ = toLocal(now);
        return;
    }
    const bool moved = now != screenCentre_;
    const Vec3 before = localCentre_;
    if (moved) {
        screenCentre_ = now;
        localCentre_ = toLocal(now);
    }
    // For a still finger both centres become equal, so holding still before lifting leaves no
    // movement to fling with.
    previousLocalCentre_ = before;
    if (state() == GestureState::Possible) {
        if (glm::length(now - start_) > threshold) {
            // With a threshold of 10 and a press at x 100, 108 reports nothing; 112 begins the
            // pan, and its first movement covers all 12, not just the last 4.
            previousLocalCentre_ = toLocal(start_); // the whole way since the press
            setState(GestureState::Began);
        }
    } else if (moved) {
        setState(GestureState::Changed);
    }
}

// --- System ---------------------------------------------------------------------------------

namespace {

// The point of the entity's own plane under a screen point, in its local coordinates; where
// the view runs along the plane, the entity's origin.
Vec3 toLocalOf(const Entity& e, const Camera* camera, Vec2 screen, int width, int height) {
    if (!camera)
        return e.inverseTransformPoint(Vec3(screen, 0));
    const Ray ray = camera->screenPointToRay(screen, width, height);
    const Vec3 normal = e.forward();
    const float along = glm::dot(ray.direction, normal);
    if (std::abs(along) < 1e-6f)
        return Vec3(0);
    // Distance along the ray to the plane: from z -10 looking along +z at a plane at z 0 facing
    // +z, it is 10 / 1 = 10.
    const float distance = glm::dot(e.position() - ray.origin, normal) / along;
    return e.inverseTransformPoint(ray.point(distance));
}

// Ordered from the hit entity up to the root, so a child's gestures hear a touch before its
// parents' do.
std::vector<Gesture*> gesturesAbove(Entity& hit) {
    std::vector<Gesture*> out;
    for (Entity* e = &hit; e; e = e->parent())
        for (Gesture* g : e->getComponents<Gesture>())
            if (g->isActiveAndEnabled())
                out.push_back(g);
    return out;
}

} // namespace

bool GestureSystem::onScreenElement(const World& world, const GuiSystem& gui,
                                    Vec2 pointYDown) const {
    // The engine updates gestures before it builds the frame's GUI, so the elements searched below
    // are those of the previous frame.
    if (PointerRouter::guiTextureAt(world, pointYDown))
        return true;
    return std::any_of(gui.frame().begin(), gui.frame().end(), [&](const GuiElement& g) {
        return (g.kind == "imgui.button" || g.kind == "button") && g.rect.contains(pointYDown);
    });
}

void GestureSystem::update(World& world, const Input& input, const GuiSystem& gui, int screenHeight,
                           double realTime) {
    // Gestures finished last frame are Possible again; those that went inactive let go.
    for (const Ref<Gesture>& ref : touched_)
        if (Gesture* g = ref.get()) {
            if (!g->isActiveAndEnabled())
                g->cancel();
            // After a cancel this follows at once, so subscribers hear Cancelled and then Possible
            // in the same frame.
            g->settle();
        }
    std::erase_if(touched_, [](const Ref<Gesture>& ref) {
        const Gesture* g = ref.get();
        return !g || (g->touchCount() == 0 && g->state() == GestureState::Possible);
    });

    const float h = static_cast<float>(screenHeight);
    for (const Touch& t : input.touches()) {
        if (t.phase != TouchPhase::Began)
            continue;
        // Finger ids can come back, so a new touch must not reach the owners of an earlier one,
        // even if a screen element takes it.
        owners_.erase(t.fingerId);
        if (onScreenElement(world, gui, {t.position.x, h - t.position.y}))
            continue;
        Entity* hit = picker_ ? picker_(t.position) : nullptr;
        if (!hit)
            continue;
        auto& owners = owners_[t.fingerId];
        for (Gesture* g : gesturesAbove(*hit)) {
            owners.emplace_back(g);
            // Listed once however many fingers it holds, so that it is updated once a frame.
            if (std::none_of(touched_.begin(), touched_.end(),
                             [g](const Ref<Gesture>& r) { return r.get() == g; }))
                touched_.emplace_back(g);
            g->touchBegan(t.fingerId, t.position, realTime);
        }
    }
    // Walks a copy and checks each gesture again just before its call, since a handler may disable
    // or destroy the next one.
    const auto owned = [this](const Touch& t, const auto& call) {
        if (auto it = owners_.find(t.fingerId); it != owners_.end())
            for (const Ref<Gesture>& ref : std::vector(it->second))
                if (Gesture* g = ref.get(); g && g->isActiveAndEnabled())
                    call(*g);
    };
    // Ending touches are moved here too, so the update below measures their last step before they
    // are lifted.
    for (const Touch& t : input.touches())
        if (t.phase != TouchPhase::Began)
            owned(t, [&](Gesture& g) { g.touchMoved(t.fingerId, t.position); });

    const Camera* camera = Camera::main(world);
    const int width = screen::width(), height = screenHeight;
    for (const Ref<Gesture>& ref : std::vector(touched_))
        if (Gesture* g = ref.get(); g && g->isActiveAndEnabled() && g->touchCount() > 0) {
            const Entity& e = g->entity();
            g->update([&](Vec2 p) { return toLocalOf(e, camera, p, width, height); });
        }

    // Must follow the update: PanGesture::ended leaves the centres as that update set them.
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            owned(t, [&](Gesture& g) { g.touchEnded(t.fingerId, t.position, realTime); });
            owners_.erase(t.fingerId);
        }
}

// The system finds gestures by their base type, so a new kind needs only its name added here.
void registerGestureComponents(ComponentRegistry& r) {
    r.add<TapGesture>("TapGesture");
    r.add<PressGesture>("PressGesture");
    r.add<ReleaseGesture>("ReleaseGesture");
    r.add<PanGesture>("PanGesture");
}

} // namespace platform
