#include "engine/core/Keyboard.h"

namespace engine {
namespace {

std::string Fold(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// Desktop Escape and the phone's back button do the same job; SDL names the latter "AC Back".
constexpr std::string_view kBackKeys[] = {"escape", "ac back"};

}  // namespace

void Keyboard::Post(std::string_view name, bool down) { m_queue.push_back({Fold(name), down}); }

void Keyboard::BeginFrame() {
    m_down.clear();
    m_up.clear();
    const std::vector<Event> events = std::move(m_queue);
    m_queue.clear();
    for (const Event& e : events) {
        if (e.down) {
            // Auto-repeat and a press seen twice are no new press.
            if (m_held.insert(e.key).second) m_down.insert(e.key);
        } else if (m_held.erase(e.key) > 0) {
            m_up.insert(e.key);
        }
    }
}

bool Keyboard::held(std::string_view name) const { return m_held.count(Fold(name)) > 0; }
bool Keyboard::wentDown(std::string_view name) const { return m_down.count(Fold(name)) > 0; }
bool Keyboard::wentUp(std::string_view name) const { return m_up.count(Fold(name)) > 0; }

bool Keyboard::backDown() const {
    for (std::string_view key : kBackKeys)
        if (m_down.count(std::string(key)) > 0) return true;
    return false;
}

}  // namespace engine
