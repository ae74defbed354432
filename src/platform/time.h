#pragma once
// Time as the game sees it.
//
// frame time = min(real frame time, 1/3 s) x time scale; game time sums frame times; real
// time is unscaled seconds since start-up; fixed steps run while the scaled accumulator holds
// a whole step (0.02 s unless changed).

namespace platform {

class Clock {
  public:
    static constexpr double kMaxFrameTime = 1.0 / 3.0;

    // Advances to the next frame that took `realSeconds`.
    void beginFrame(double realSeconds);
    // How many fixed steps are due now; consumes them from the accumulator.
    int takeFixedSteps();
    // A new scene was loaded. A pause does not outlive its scene: one left paused (its
    // restart button reloads it) starts at normal speed.
    void markLevelLoaded();

    float deltaTime() const { return static_cast<float>(deltaTime_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }
    float timeScale() const { return timeScale_; }
    // Reports the change to the trace.
    void setTimeScale(float scale);
    // The pause menu is open. Scripts that steer the time scale on their own (the bullet
    // camera) leave it alone meanwhile, and their real-time clocks stand still.
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    // Real time less the time spent paused.
    double playingTime() const { return playingTime_; }
    float fixedDeltaTime() const { return fixedDelta_; }
    void setFixedDeltaTime(float seconds) { fixedDelta_ = seconds; }
    double timeSinceLevelLoad() const { return gameTime_ - levelLoadTime_; }
    long long frameCount() const { return frame_; }
    // Frames per second the window should not exceed; 0: as fast as it can (or the display's
    // refresh). Headless runs keep their fixed frame time whatever it says.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 0; }

  private:
    double deltaTime_ = 0;
    double unscaledDelta_ = 0;
    double gameTime_ = 0;
    double realTime_ = 0;
    double playingTime_ = 0;
    double levelLoadTime_ = 0;
    double accumulator_ = 0;
    float timeScale_ = 1;
    float fixedDelta_ = 0.02f;
    long long frame_ = 0;
    int targetFrameRate_ = 0;
    bool paused_ = false;
};

// The clock of the running engine, for the game's scripts.
namespace time {
void install(Clock* clock); // not owned
Clock& clock();
inline float deltaTime() {
    return clock().deltaTime();
}
inline double gameTime() {
    return clock().gameTime();
}
inline double realTime() {
    return clock().realTime();
}
inline double playingTime() {
    return clock().playingTime();
}
inline bool paused() {
    return clock().paused();
}
inline float timeScale() {
    return clock().timeScale();
}
inline void setTimeScale(float scale) {
    clock().setTimeScale(scale);
}
inline float fixedDeltaTime() {
    return clock().fixedDeltaTime();
}
inline double timeSinceLevelLoad() {
    return clock().timeSinceLevelLoad();
}
inline long long frameCount() {
    return clock().frameCount();
}
inline void setTargetFrameRate(int fps) {
    clock().setTargetFrameRate(fps);
}
} // namespace time

} // namespace platform
