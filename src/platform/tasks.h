#pragma once
// Timed sequences: C++20 coroutines owned by an entity.
//
//     Task Blink(GUIText& text) {
//         text.setEnabled(true);
//         co_await wait(0.5);       // seconds of game time (scaled)
//         text.setEnabled(false);
//         co_await nextFrame();
//     }
//     startSequence(Blink(text)); // from a component: runs at once up to the first wait
//
// A sequence resumes after the frame's "every frame" calls, in the order sequences were
// started. Destroying the owning entity ends it. A task may co_await another task, which then
// runs to its end before the awaiting one goes on.

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Task {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a task runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return done(); }
    bool await_suspend(std::coroutine_handle<> parent);
    void await_resume() const;

  private:
    friend class Sequences;
    explicit Task(Handle h) : handle_(h) {}
    Handle handle_;
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time; a wait never ends in the frame it began.
inline WaitSeconds wait(double seconds) {
    return {seconds};
}
// Waits until the next frame's sequence pass.
inline WaitFrame nextFrame() {
    return {};
}

// The running sequences of a world, in start order.
class Sequences {
  public:
    Sequences();
    ~Sequences();
    Sequences(const Sequences&) = delete;
    Sequences& operator=(const Sequences&) = delete;

    // The engine tells the time before anything of the frame runs.
    void setNow(double gameTime, long long frame);
    // Starts `task` for `owner` (compared by address, alive while `token` is) and runs it at
    // once up to its first wait.
    void start(Task task, const void* owner, std::weak_ptr<const void> token);
    // Resumes every sequence whose wait is over, in start order.
    void resumeDue();
    // Ends every sequence of `owner` now.
    void endOwnedBy(const void* owner);
    std::size_t running() const;

  private:
    struct Record;
    friend struct WaitSeconds;
    friend struct WaitFrame;
    void run(Record& record);
    void suspendCurrent(std::coroutine_handle<> h, double wakeTime);
    void sweep();

    std::vector<std::unique_ptr<Record>> records_;
    double now_ = 0;
    long long frame_ = 0;
    Record* current_ = nullptr;
    bool passing_ = false;
};

} // namespace platform
