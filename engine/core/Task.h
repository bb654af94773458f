#pragma once
#include "engine/core/Coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/AsyncOperation.h"

namespace engine {

// What a suspended task waits for.
struct TaskWait {
    enum class Kind { None, Frame, GameTime, UnscaledTime, Operation, Condition };
    Kind kind = Kind::None;
    double until = 0.0;      // GameTime / UnscaledTime: the clock value to reach
    long long frame = 0;     // Frame: the frame in which it was asked for
    std::shared_ptr<AsyncOperation> operation;
    std::function<bool()> condition;
};

// Wait objects. Each may be made once and awaited again and again: the wait starts when it
// is awaited.
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

// A resumable task: a coroutine returning Task, started with Component::StartTask.
//   Task Blink() { for (;;) { Toggle(); co_await WaitForSeconds{0.5f}; } }
class Task {
public:
    struct promise_type {
        TaskWait wait;
        std::exception_ptr error;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(std::shared_ptr<AsyncOperation> op);
        template <class Op>
        Awaiter await_transform(const std::shared_ptr<Op>& op) {
            return await_transform(std::static_pointer_cast<AsyncOperation>(op));
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_handle(h) {}
    Task(Task&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Task() {
        if (m_handle) m_handle.destroy();
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    Handle Release() { return std::exchange(m_handle, {}); }

private:
    Handle m_handle;
};

// Names a started task, for stopping it; stays valid (and harmless) after the task ended.
struct TaskHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
