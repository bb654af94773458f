#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/HostBridge.h"

namespace engine {

struct HostCall {
    std::string method;
    std::optional<std::string> arg;
    bool operator==(const HostCall&) const = default;
};

// Keeps every call in order and answers field reads from a table the test fills.
class RecordingHost : public HostBridge {
public:
    void Call(const std::string& method) override;
    void Call(const std::string& method, const std::string& arg) override;
    // A field that was never set reads as false.
    bool GetBool(const std::string& field) override;

    void SetField(const std::string& name, bool value) { m_fields[name] = value; }
    const std::vector<HostCall>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    std::vector<HostCall> m_calls;
    std::map<std::string, bool> m_fields;
};

}  // namespace engine
