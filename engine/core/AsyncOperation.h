#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Work that finishes on a later frame: a resource load, a scene load, a web request,
// the release of unused assets. The engine polls every tracked operation once per frame,
// before it resumes the tasks that wait on them, so an operation never completes inside
// the call that started it.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return m_done; }
    float progress() const { return m_progress; }

    // Runs once when the operation finishes (at once if it already has).
    void AddCompleted(std::function<void(AsyncOperation&)> callback);

    // Puts the operation on the engine's poll list. Poll() is then called once per frame
    // until the operation is done.
    static void Track(const std::shared_ptr<AsyncOperation>& op);
    // One poll round over the tracked operations; called by the engine's frame.
    static void PollAll();
    // Whether any tracked operation is still to finish (and so wants the next frame's poll).
    static bool AnyTracked();
    // Forgets every tracked operation without finishing it (a new engine starts clean).
    static void DropAll();

protected:
    // Advances the operation; the default finishes it on its first poll.
    virtual void Poll() { Finish(); }
    void SetProgress(float p) { m_progress = p; }
    void Finish();

private:
    bool m_done = false;
    float m_progress = 0.0f;
    std::vector<std::function<void(AsyncOperation&)>> m_completed;
};

}  // namespace engine
