#pragma once
#include <exception>
#include <utility>

#include "engine/core/Coroutine.h"

namespace engine {

// A script command that runs over frames, written as a coroutine: it runs when awaited, and each
// `co_await` of a frame suspends the whole chain of commands awaiting each other up to the
// runner, which steps the frame and resumes it. So a script plays one frame per call of
// ScriptRunner::Step, whoever drives the frames: a loop on the desktop, the browser's frames in
// the page. An exception thrown inside comes out of the co_await that awaited it.
//
// A command that finishes after a frame hands its caller to RunReady rather than resuming it
// itself, so callers are resumed one after the other from the runner, never from inside the
// finished command's frame (which its caller then destroys), and without the tail calls that
// handing over directly would need (not every wasm engine has them).
class ScriptTask {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        bool awaited = false;  // the caller is suspended, waiting for this to finish
        std::exception_ptr error;

        ScriptTask get_return_object() { return ScriptTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Finish {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> done) noexcept {
                if (done.promise().awaited) Ready() = done.promise().continuation;
            }
            void await_resume() noexcept {}
        };
        Finish final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    ScriptTask(ScriptTask&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    ScriptTask& operator=(ScriptTask&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ScriptTask(const ScriptTask&) = delete;
    ScriptTask& operator=(const ScriptTask&) = delete;
    ~ScriptTask() {
        if (m_handle) m_handle.destroy();
    }

    // Awaited: runs it up to its first frame; the caller goes on at once if it has finished by
    // then, else from RunReady once it has.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> awaiting) {
        m_handle.promise().continuation = awaiting;
        m_handle.resume();
        if (m_handle.done()) return false;
        m_handle.promise().awaited = true;
        return true;
    }
    void await_resume() const {
        if (m_handle.promise().error) std::rethrow_exception(m_handle.promise().error);
    }

    // For the outermost task, which nothing awaits: starts it (it runs until its first frame).
    void Start() {
        m_handle.resume();
        RunReady();
    }
    // Resumes the callers of commands that have finished, each in turn.
    static void RunReady() {
        while (std::coroutine_handle<> next = std::exchange(Ready(), {})) next.resume();
    }
    bool done() const { return m_handle.done(); }
    // Once done: rethrows what it threw, if anything.
    void Result() const { await_resume(); }

private:
    explicit ScriptTask(Handle handle) : m_handle(handle) {}
    // The caller to resume next; one at a time, as only one chain of commands runs.
    static std::coroutine_handle<>& Ready() {
        static std::coroutine_handle<> ready;
        return ready;
    }
    Handle m_handle;
};

}  // namespace engine
