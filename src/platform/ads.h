#pragma once
// The advertising service, rewarded videos only, with the desktop provider: no network at
// all. A load takes a moment of real time and then reports loaded (or failed); a shown video
// covers the whole screen with a clip drawn from the game's own pictures, a countdown and a
// close button. Watching to the end grants the reward, closing before it does not. How the
// viewer behaves is chosen when the game starts (--ads), so every path can be played and
// tested.
//
// The service runs on the main thread inside the frame (Engine::runFrame): loads finish and
// a shown video plays by real time, and every callback is delivered there, traced as an "ad"
// event. While a video covers the screen the game beneath gets no pointer reports.

#include "platform/events.h"
#include "platform/gui/gui.h"
#include "platform/input.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How the viewer of the desktop provider's videos behaves.
enum class AdsBehaviour {
    Player, // the person at the screen decides: waiting to the end earns, the close button not
    Watch,  // every video is watched to the end
    Close,  // every video is closed before its end
    Fail,   // no video ever loads
};

// "watch", "close" or "fail", as the command line gives them.
std::optional<AdsBehaviour> adsBehaviourNamed(std::string_view name);

struct DesktopAdsSettings {
    AdsBehaviour behaviour = AdsBehaviour::Player;
    double loadSeconds = 1.5;  // real seconds a load takes before it reports
    double videoSeconds = 5.0; // length of the clip
    double closeEarlyAt = 2.0; // AdsBehaviour::Close: when the viewer closes it
    std::string rewardType = "skip";
    double rewardAmount = 1;
};

// A request for an ad; the desktop provider has nothing to target.
struct AdRequest {};

// The service's one rewarded-video channel.
class RewardedVideo {
  public:
    explicit RewardedVideo(const DesktopAdsSettings& settings) : settings_(settings) {}

    bool isLoaded() const { return state_ == State::Loaded; }
    bool isShowing() const { return state_ == State::Showing; }
    // Starts loading unless a video is loading, loaded or showing; the outcome is reported
    // after the loading moment.
    void loadAd(const AdRequest& request, std::string_view unitId);
    // Shows the loaded video; does nothing when none is loaded.
    void show();

    // The callbacks, delivered on the main thread while the frame runs.
    StaticEvent<> onAdLoaded;
    StaticEvent<std::string> onAdFailedToLoad; // the message
    StaticEvent<> onAdOpening;
    StaticEvent<> onAdStarted;
    StaticEvent<std::string, double> onAdRewarded; // reward type, amount
    StaticEvent<> onAdClosed;
    StaticEvent<> onAdLeavingApplication;

    // Seconds the shown video has played, and its whole length.
    double elapsed() const { return elapsed_; }
    double length() const { return settings_.videoSeconds; }

  private:
    friend class Ads;
    enum class State { Empty, Loading, Loaded, Showing };

    void advance(double realSeconds, bool initialised);
    void finishLoading(bool initialised);
    // The viewer leaves the video: with the reward when it played to the end.
    void close(bool watchedToEnd);

    const DesktopAdsSettings& settings_;
    State state_ = State::Empty;
    double loadLeft_ = 0;
    std::string unitId_;
    bool opened_ = false; // the opening and started callbacks went out
    double elapsed_ = 0;
};

class Ads {
  public:
    explicit Ads(DesktopAdsSettings settings = {});
    Ads(const Ads&) = delete;
    Ads& operator=(const Ads&) = delete;

    // Sets the service up for the application `appId`; loads fail until it is.
    void initialize(std::string_view appId);
    bool initialized() const { return !appId_.empty(); }
    const std::string& appId() const { return appId_; }
    RewardedVideo& rewardBasedVideo() { return video_; }
    const DesktopAdsSettings& settings() const { return settings_; }

    // One frame of `realSeconds`: a load in progress finishes, a shown video plays, and in
    // AdsBehaviour::Player a press and release on the close button closes it. `input` is the
    // frame's sampled input (y up), `screen` the screen size in pixels.
    void advance(double realSeconds, const Input& input, Vec2 screen);
    bool coversScreen() const { return video_.isShowing(); }
    // The video screen as it looks now, drawn over everything; empty while none is shown.
    std::vector<GuiElement> screen(Vec2 size) const;
    // Where the close button sits (top-left, y down) on a screen of `size`.
    static Rect closeButtonRect(Vec2 size);

  private:
    DesktopAdsSettings settings_;
    RewardedVideo video_{settings_};
    std::string appId_;
};

// The service the game's scripts use; the engine installs it at start-up.
namespace ads {
void install(Ads* service); // not owned; nullptr uninstalls
Ads& service();             // throws std::logic_error when none is installed
} // namespace ads

} // namespace platform
