#include "engine/ui/ButtonClickedEvent.h"

#include <stdexcept>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"

namespace engine {

void ButtonClickedEvent::Invoke() const {
    // Copies, so a handler that rebinds the calls or the listeners changes the next click only.
    const std::vector<PersistentCall> calls = m_calls;
    for (const PersistentCall& call : calls)
        Guard("button click", [&] {
            if (call.Invoke()) return;
            const GameObject* target = call.target.get();
            if (!target) throw std::runtime_error("the target of \"" + call.method + "\" is gone");
            throw std::runtime_error("no component of \"" + target->name() + "\" has a method \"" +
                                     call.method + "\"");
        });
    m_listeners.Invoke();
}

}  // namespace engine
