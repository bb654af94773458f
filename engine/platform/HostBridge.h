#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The app's host activity on the phone (ads, store pages, native dialogs). We never run on
// that host here, so the game talks to it through this interface, and the program picks a
// stand-in: none (every use fails), recording (tests) or simulated (playing on a desktop).
// Answers from the host come back as HostMessages.
class HostBridge {
public:
    virtual ~HostBridge();
    virtual void Call(const std::string& method) = 0;
    virtual void Call(const std::string& method, const std::string& arg) = 0;
    virtual bool GetBool(const std::string& field) = 0;
    // Called by the engine at the start of every frame with the unscaled time since start.
    virtual void Tick(double unscaledNow) { (void)unscaledNow; }
    // The unscaled time at which Tick will next have something to do; none is infinity.
    virtual double NextDue() const;
};

class Host {
public:
    // The bridge in use; the no-host bridge until another is set.
    static HostBridge& Current();
    // A null bridge brings back the no-host bridge.
    static void Set(std::unique_ptr<HostBridge> bridge);
};

// "none", "recording" or "simulated"; any other name raises std::invalid_argument naming it
// and listing the valid ones.
std::unique_ptr<HostBridge> MakeHost(std::string_view name);

}  // namespace engine
