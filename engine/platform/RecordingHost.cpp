/*
 * Appends each host call to a list in arrival order and answers boolean field reads from a lookup
 * table.
 */
#include "engine/platform/RecordingHost.h"

namespace engine {

void RecordingHost::Call(const std::string& method) { m_calls.push_back({method, std::nullopt}); }

void RecordingHost::Call(const std::string& method, const std::string& arg) { m_calls.push_back({method, arg}); }

bool RecordingHost::GetBool(const std::string& field) {
    const auto it = m_fields.find(field);
    return it != m_fields.end() && it->second;
}

}  // namespace engine
