/*
 * Turns each kind of co_await in a task into a wait record on its promise. The awaiter returned
 * always suspends, so the record tells when the task may go on. Each overload clears the record
 * first, so no condition or operation from an earlier wait lingers.
 */
#include "engine/core/Task.h"

#include "engine/core/Engine.h"

namespace engine {

using Awaiter = Task::promise_type::Awaiter;

Awaiter Task::promise_type::await_transform(WaitForSeconds w) {
    wait = {};
    wait.kind = TaskWait::Kind::GameTime;
    // Awaited at game time 10.0, a 0.5 second wait ends at 10.5.
    wait.until = Engine::Current().clock().time + w.seconds;
    return {};
}

Awaiter Task::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = {};
    wait.kind = TaskWait::Kind::UnscaledTime;
    wait.until = Engine::Current().clock().unscaledTime + w.seconds;
    return {};
}

Awaiter Task::promise_type::await_transform(NextFrame) {
    wait = {};
    wait.kind = TaskWait::Kind::Frame;
    wait.frame = Engine::Current().clock().frame;
    return {};
}

Awaiter Task::promise_type::await_transform(WaitUntil w) {
    wait = {};
    wait.kind = TaskWait::Kind::Condition;
    wait.condition = std::move(w.condition);
    return {};
}

Awaiter Task::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    wait = {};
    wait.kind = TaskWait::Kind::Operation;
    wait.operation = std::move(op);
    return {};
}

}  // namespace engine
