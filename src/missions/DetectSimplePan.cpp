/*
 * Translates the pan gesture's states into calls on the world's FlowView, through a subscription
 * held from onActivated to onDeactivated.
 */
#include "missions/DetectSimplePan.h"

#include "missions/FlowView.h"

#include <cmath>

namespace game {

void DetectSimplePan::onActivated() {
    auto* pan = entity().getComponent<platform::PanGesture>();
    if (!pan)
        throw platform::MissingReference(entity().path() + " is a drag area without a pan gesture");
    pan_ = platform::Ref<platform::PanGesture>(pan);
    subscription_ =
        pan->stateChanged.subscribe([this](platform::GestureState s) { stateChanged(s); });
}

void DetectSimplePan::onDeactivated() {
    // The gesture may already be gone at this point, and then there is nothing to unsubscribe
    // from.
    if (platform::PanGesture* pan = pan_.get())
        pan->stateChanged.unsubscribe(subscription_);
    pan_ = {};
}

void DetectSimplePan::stateChanged(platform::GestureState state) {
    using S = platform::GestureState;
    if (state != S::Began && state != S::Changed && state != S::Ended)
        return;
    FlowView* row = FlowView::Instance(entity().world());
    if (!row)
        return;
    const platform::PanGesture& pan = *pan_;
    if (state == S::Ended) {
        // Half of the last horizontal step. With Threshold 0.1, a final step of 0.4 gives 0.2 and
        // flings the row, while 0.1 gives 0.05 and snaps it.
        const float v = (pan.localCentre().x - pan.previousLocalCentre().x) * 0.5f;
        if (Threshold < std::abs(v))
            row->Inertia(v);
        else
            row->Flow(); // the nearest card
        return;
    }
    const platform::Vec3 delta = pan.localDeltaPosition();
    if (delta != platform::Vec3(0))
        row->Flow(delta.x);
}

} // namespace game
