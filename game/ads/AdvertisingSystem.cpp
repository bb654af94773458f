/*
 * Passes requests to the host activity by method name, with the named functions as thin wrappers
 * over the two CallHost overloads. Callers get no sign of success; the answer to a reward request
 * is handled separately, by AdEmpty::ReceiveRewardFromAndroid.
 */
#include "game/ads/AdvertisingSystem.h"

#include "engine/core/Log.h"
#include "engine/platform/HostBridge.h"

void AdvertisingSystem::CallHost(const std::string& logLine, const std::string& method) {
    if (!logLine.empty()) engine::Log::Info(logLine);
    try {
        // Finding the host and calling it are both inside the try, so a failure of either is
        // dropped.
        engine::Host::Current().Call(method);
    } catch (...) {
        // No host activity here (or it refused): the call simply does not happen.
    }
}

void AdvertisingSystem::CallHost(const std::string& logLine, const std::string& method, const std::string& arg) {
    if (!logLine.empty()) engine::Log::Info(logLine);
    try {
        engine::Host::Current().Call(method, arg);
    } catch (...) {
        // As above: dropped.
    }
}

void AdvertisingSystem::ADShowKaiPing() { CallHost("ADShowKaiPing", "ADShowKaiPing"); }
void AdvertisingSystem::ADShowBanner() { CallHost("ADShowBanner", "ADShowBanner"); }
// The award text goes to the host as the argument and is also added to the log line.
void AdvertisingSystem::ADShowReward(const std::string& award) { CallHost("ADShowReward:" + award, "ADShowReward", award); }
void AdvertisingSystem::ADShowNative() { CallHost("ADShowNative", "ADShowNative"); }
void AdvertisingSystem::ADShowNative_IntervalTime() { CallHost("ADShowNative_IntervalTime", "ADShowNative_IntervalTime"); }
void AdvertisingSystem::ADShowNative_IntervalNumber() {
    CallHost("ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber");
}
void AdvertisingSystem::ADShowChaPing() { CallHost("ADShowChaPing", "ADShowChaPing"); }
// The empty first argument means this call writes no log line.
void AdvertisingSystem::ADShowQuit() { CallHost("", "ADShowQuit"); }
// The log name and the host method differ here; the second string is the one called.
void AdvertisingSystem::ADShowMoreExciting() { CallHost("ADShowMoreExciting", "MoreExciting"); }
void AdvertisingSystem::ADShowMobileType() { CallHost("ADShowMobileType", "ADShowMobileType"); }
void AdvertisingSystem::YinSiZhengCe() { CallHost("YinSiZhengCe", "YinSiZhengCe"); }
