/*
 * Simulates a rewarded video as a state machine that runs from Empty through Loading and Loaded to
 * Showing, then back to Empty. loadAd and show merely change the state; Ads::advance moves time
 * on, and from there loads finish, the clip plays and the callbacks go out. Ads::screen stores
 * nothing: it rebuilds the picture from the elapsed seconds and the screen size. Drawing and hit
 * testing share closeButtonRect, so the button reacts where it is drawn.
 */
#include "platform/ads.h"

#include "platform/installed.h"
#include "platform/trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace platform {
namespace {

void traceAd(std::string_view what) {
    trace::Event("ad").add("what", what).emit();
}

// The clip's pictures: targets from the briefings, the scope closing in on each, the title.
constexpr std::array<const char*, 4> kClipTargets{"portrait.05", "portrait.12", "portrait.17",
                                                  "portrait.24"};
constexpr const char* kBackdrop = "ad.backdrop";
constexpr const char* kClipScene = "bg.launch";
constexpr const char* kScope = "decor.scope";
constexpr const char* kTitle = "logo";
constexpr const char* kCloseButton = "ad.close";
constexpr const char* kFont = "DejaVuSans-Bold";

float unit(Vec2 size) {
    return std::min(size.x, size.y);
}

// The clip keeps 16:9 inside the screen, below the countdown and the close button.
Rect clipRect(Vec2 size) {
    // The same strip is kept free above and below. On 1920 x 1080, top is 172.8, which leaves
    // 734.4 in height; that limits the width to 1305.6, less than the 1804.8 allowed, so the clip
    // sits at x 307.2.
    const float top = unit(size) * 0.16f;
    const float maxW = size.x * 0.94f, maxH = size.y - 2 * top;
    const float w = std::min(maxW, maxH * 16.f / 9.f), h = w * 9.f / 16.f;
    return {(size.x - w) * 0.5f, top + (maxH - h) * 0.5f, w, h};
}

Rect centred(Vec2 centre, float w, float h) {
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

// Fast at first, then slowing: 0.5 gives 0.75. The clamp lets callers pass times before the start
// or after the end of a movement, which then rests at 0 or 1.
float easeOut(float k) {
    k = std::clamp(k, 0.f, 1.f);
    return 1 - (1 - k) * (1 - k);
}

GuiElement element(const char* kind, const char* name, Rect rect) {
    GuiElement g;
    g.kind = kind;
    g.name = name;
    g.rect = rect;
    return g;
}

GuiElement picture(const char* name, const char* id, Rect rect) {
    GuiElement g = element("image", name, rect);
    g.picture = id;
    return g;
}

} // namespace

std::optional<AdsBehaviour> adsBehaviourNamed(std::string_view name) {
    if (name == "watch")
        return AdsBehaviour::Watch;
    if (name == "close")
        return AdsBehaviour::Close;
    if (name == "fail")
        return AdsBehaviour::Fail;
    return std::nullopt;
}

// --- The rewarded-video channel ---------------------------------------------------------------

void RewardedVideo::loadAd(const AdRequest& /*request*/, std::string_view unitId) {
    if (state_ != State::Empty)
        return; // one video at a time: the one loading, loaded or showing stays
    state_ = State::Loading;
    // Even a load that is bound to fail waits this long, because the checks are made in
    // finishLoading.
    loadLeft_ = settings_.loadSeconds;
    unitId_ = std::string(unitId);
}

void RewardedVideo::show() {
    if (state_ != State::Loaded)
        return;
    state_ = State::Showing;
    opened_ = false;
    elapsed_ = 0;
}

void RewardedVideo::advance(double realSeconds, bool initialised) {
    if (state_ == State::Loading) {
        loadLeft_ -= realSeconds;
        if (loadLeft_ <= 0)
            finishLoading(initialised);
        return;
    }
    if (state_ != State::Showing)
        return;
    // The video opens in the frame after the show request, as a real one would a moment later.
    if (!opened_) {
        // This frame's time is not counted, so the clip starts at 0 seconds, and the flag keeps
        // the two callbacks to one delivery per showing.
        opened_ = true;
        traceAd("opening");
        onAdOpening.raise();
        traceAd("started");
        onAdStarted.raise();
        return;
    }
    elapsed_ += realSeconds;
    // The early close is tested first. With the default settings it comes at 2 of 5 seconds;
    // otherwise the video runs to its length, where the small tolerance keeps rounding in the
    // summed frame times from costing an extra frame.
    if (settings_.behaviour == AdsBehaviour::Close && elapsed_ >= settings_.closeEarlyAt) {
        close(false);
    } else if (elapsed_ >= settings_.videoSeconds - 1e-9) {
        close(true);
    }
}

void RewardedVideo::finishLoading(bool initialised) {
    std::string failure;
    if (!initialised)
        failure = "the advertising service is not initialised";
    else if (unitId_.empty())
        failure = "no rewarded-video unit identifier was given";
    else if (settings_.behaviour == AdsBehaviour::Fail)
        failure = "No fill: the desktop provider has no video to offer";
    if (!failure.empty()) {
        // The state changes before the callback, so a handler can call loadAd again at once; still
        // in Loading, that request would be ignored.
        state_ = State::Empty;
        trace::Event("ad").add("what", "failed").add("message", failure).emit();
        onAdFailedToLoad.raise(failure);
        return;
    }
    state_ = State::Loaded;
    traceAd("loaded");
    onAdLoaded.raise();
}

// A shown video is used up: the next one has to be loaded again.
void RewardedVideo::close(bool watchedToEnd) {
    // Emptied before the callbacks, so a handler may request the next video straight away without
    // that request being overwritten here. The reward goes out ahead of the closed callback.
    state_ = State::Empty;
    if (watchedToEnd) {
        trace::Event("ad")
            .add("what", "rewarded")
            .add("type", settings_.rewardType)
            .add("amount", settings_.rewardAmount)
            .emit();
        onAdRewarded.raise(settings_.rewardType, settings_.rewardAmount);
    }
    traceAd("closed");
    onAdClosed.raise();
}

// --- The service --------------------------------------------------------------------------------

Ads::Ads(DesktopAdsSettings settings) : settings_(std::move(settings)) {
    // The negated comparisons also reject NaN. The early close is checked for every behaviour, so
    // shortening the video to 2 seconds means lowering closeEarlyAt from its default 2.0 as well.
    if (!(settings_.loadSeconds >= 0) || !(settings_.videoSeconds > 0) ||
        !(settings_.closeEarlyAt > 0 && settings_.closeEarlyAt < settings_.videoSeconds))
        throw std::invalid_argument("the desktop advertising provider needs a load time of zero "
                                    "or more and an early close inside the video's length");
}

void Ads::initialize(std::string_view appId) {
    appId_ = std::string(appId);
}

void Ads::advance(double realSeconds, const Input& input, Vec2 size) {
    // Waiting for opened_ keeps the closed callback from preceding the opening one. The button is
    // handled before time moves on, so a release on it in the frame that would have ended the clip
    // still closes without the reward.
    if (video_.isShowing() && video_.opened_ && settings_.behaviour == AdsBehaviour::Player &&
        input.pointerReleasedThisFrame()) {
        // Input positions are y up; the button's rectangle is y down.
        const Vec2 pressed{input.pointerPressPosition().x, size.y - input.pointerPressPosition().y};
        const Vec2 released{input.pointerPosition().x, size.y - input.pointerPosition().y};
        const Rect button = closeButtonRect(size);
        // Both ends of the gesture must lie on the button: sliding onto it or off it does not
        // close the video.
        if (button.contains(pressed) && button.contains(released)) {
            video_.close(false);
            return;
        }
    }
    // Initialisation is judged when the load ends, so initialize may still follow loadAd within
    // the load time.
    video_.advance(realSeconds, initialized());
}

Rect Ads::closeButtonRect(Vec2 size) {
    // Rounded to whole pixels: on 1920 x 1080 the side is 119 and the margin 27, which puts the
    // left edge at 1774.
    const float side = std::round(unit(size) * 0.11f), margin = std::round(unit(size) * 0.025f);
    return {size.x - side - margin, margin, side, side};
}

std::vector<GuiElement> Ads::screen(Vec2 size) const {
    std::vector<GuiElement> out;
    if (!video_.isShowing())
        return out;
    out.push_back(picture("RewardVideo.Backdrop", kBackdrop, {0, 0, size.x, size.y}));
    const Rect clip = clipRect(size);
    out.push_back(picture("RewardVideo.Clip", kClipScene, clip));

    // One second per target: it slides in from the right and the scope closes in on it, then
    // the title takes the last stretch of the clip.
    const float t = static_cast<float>(video_.elapsed());
    const float titleFrom = static_cast<float>(settings_.videoSeconds) - 1.f;
    const Vec2 middle = clip.centre();
    if (t < titleFrom) {
        // In the default 5 second clip the title starts at 4, so seconds 0 to 3 show the four
        // targets once; a longer clip starts over with the first.
        const auto shot = static_cast<std::size_t>(t) % kClipTargets.size();
        const float k = t - std::floor(t);
        const float side = clip.height * 0.62f;
        const float travel = (clip.width - side) * 0.5f; // from the clip's right edge
        // The slide takes the first 0.35 of each second, starting with the target's right edge on
        // the clip's.
        const Vec2 at{middle.x + travel * (1 - easeOut(k / 0.35f)), middle.y};
        out.push_back(picture("RewardVideo.Target", kClipTargets[shot], centred(at, side, side)));
        // The ring closes from the clip's full height onto the target, never beyond the clip.
        const float ring = side * (1.1f + 0.45f * (1 - easeOut((k - 0.2f) / 0.6f)));
        // The ring shrinks from 1.55 to 1.1 target sides, about 0.96 to 0.68 of the clip's height,
        // while k goes from 0.2 to 0.8.
        GuiElement scope = picture("RewardVideo.Scope", kScope, centred(middle, ring, ring));
        // Uses t rather than k, so the quarter turn per second runs on smoothly from one target to
        // the next.
        scope.rotation = 90.f * t;
        out.push_back(std::move(scope));
    } else {
        // The title grows from 80 percent to full size within half a second.
        const float grow = 0.8f + 0.2f * easeOut((t - titleFrom) / 0.5f);
        out.push_back(
            picture("RewardVideo.Title", kTitle,
                    centred(middle, clip.width * 0.62f * grow, clip.height * 0.3f * grow)));
    }

    const Rect close = closeButtonRect(size);
    const float remaining = std::max(0.f, static_cast<float>(settings_.videoSeconds) - t);
    GuiElement countdown = element("text", "RewardVideo.Countdown",
                                   {unit(size) * 0.025f, close.y, close.width * 2.f, close.height});
    // Rounded up, so 3.8 seconds left reads 4 and 0 appears only at the end; the small subtraction
    // stops float error from turning an exact 3 into 4.
    countdown.text = std::to_string(static_cast<int>(std::ceil(remaining - 1e-6f)));
    countdown.font = kFont;
    countdown.fontSize = static_cast<int>(std::round(close.height * 0.6f));
    countdown.verticalAlignment = 1;
    out.push_back(std::move(countdown));

    GuiElement button = element("button", "RewardVideo.CloseButton", close);
    button.picture = kCloseButton;
    // Chosen on the command line, the viewer's behaviour is not the player's to change.
    button.interactive = settings_.behaviour == AdsBehaviour::Player;
    out.push_back(std::move(button));
    return out;
}

namespace ads {

void install(Ads* service) {
    Installed<Ads>::set(service);
}

Ads& service() {
    return Installed<Ads>::require("advertising service");
}

} // namespace ads
} // namespace platform
