#pragma once
#include "engine/platform/HostBridge.h"

namespace engine {

// There is no host activity: every call and field read raises std::runtime_error naming the
// method or field, so a caller that forgets to expect a missing host is told so at once.
class NoHost : public HostBridge {
public:
    void Call(const std::string& method) override;
    void Call(const std::string& method, const std::string& arg) override;
    bool GetBool(const std::string& field) override;
};

}  // namespace engine
