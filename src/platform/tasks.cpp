#include "platform/tasks.h"

#include "platform/log.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {
// Waits compare summed float time; a small margin keeps an exact wait from ending a frame late.
constexpr double kTimeEpsilon = 1e-6;
Sequences* activeScheduler = nullptr;
} // namespace

// --- Task ----------------------------------------------------------------------------------

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto next = h.promise().continuation)
        return next;
    return std::noop_coroutine();
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Task::~Task() {
    if (handle_)
        handle_.destroy();
}

bool Task::await_suspend(std::coroutine_handle<> parent) {
    // Run the child inline; only if it stops at a wait does the parent wait for it. A child
    // that finishes at once returns control here without growing the stack.
    handle_.resume();
    if (handle_.done())
        return false;
    handle_.promise().continuation = parent;
    return true;
}

void Task::await_resume() const {
    if (handle_ && handle_.promise().error)
        std::rethrow_exception(handle_.promise().error);
}

// --- Sequences -----------------------------------------------------------------------------

struct Sequences::Record {
    Task root;
    const void* owner = nullptr;
    std::weak_ptr<const void> token;
    std::coroutine_handle<> waiting; // innermost suspended coroutine
    double wakeTime = 0;
    long long suspendFrame = 0;
    bool ended = false;
};

Sequences::Sequences() = default;
Sequences::~Sequences() = default;

void Sequences::setNow(double gameTime, long long frame) {
    now_ = gameTime;
    frame_ = frame;
}

void Sequences::start(Task task, const void* owner, std::weak_ptr<const void> token) {
    if (task.done())
        return;
    auto record = std::make_unique<Record>();
    record->root = std::move(task);
    record->owner = owner;
    record->token = std::move(token);
    record->waiting = record->root.handle_;
    Record& ref = *record;
    records_.push_back(std::move(record));
    run(ref);
}

void Sequences::run(Record& record) {
    Record* outer = std::exchange(current_, &record);
    Sequences* outerScheduler = std::exchange(activeScheduler, this);
    auto h = std::exchange(record.waiting, {});
    h.resume();
    current_ = outer;
    activeScheduler = outerScheduler;
    if (record.root.done()) {
        record.ended = true;
        if (auto error = record.root.handle_.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                log::error(std::string("a timed sequence stopped: ") + e.what());
            }
        }
    }
}

void Sequences::suspendCurrent(std::coroutine_handle<> h, double wakeTime) {
    if (!current_)
        throw std::logic_error("wait() outside a timed sequence");
    current_->waiting = h;
    current_->wakeTime = wakeTime;
    current_->suspendFrame = frame_;
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    if (!activeScheduler)
        throw std::logic_error("wait() outside a timed sequence");
    activeScheduler->suspendCurrent(h, activeScheduler->now_ + seconds);
}

void WaitFrame::await_suspend(std::coroutine_handle<> h) const {
    if (!activeScheduler)
        throw std::logic_error("nextFrame() outside a timed sequence");
    activeScheduler->suspendCurrent(h, activeScheduler->now_);
}

void Sequences::resumeDue() {
    // Sequences started during this pass ran already up to their first wait.
    const std::size_t count = records_.size();
    passing_ = true;
    for (std::size_t i = 0; i < count; ++i) {
        Record& r = *records_[i];
        if (r.ended || !r.waiting)
            continue;
        if (r.token.expired()) {
            r.ended = true;
            continue;
        }
        if (frame_ > r.suspendFrame && now_ >= r.wakeTime - kTimeEpsilon)
            run(r);
    }
    passing_ = false;
    sweep();
}

void Sequences::endOwnedBy(const void* owner) {
    for (auto& r : records_)
        if (r->owner == owner && r.get() != current_)
            r->ended = true;
    sweep();
}

void Sequences::sweep() {
    if (passing_)
        return; // the pass sweeps when it is done
    // Never free the record that is running right now (an entity ended from its own sequence).
    std::erase_if(records_, [this](const auto& r) { return r->ended && r.get() != current_; });
}

std::size_t Sequences::running() const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->ended; }));
}

} // namespace platform
