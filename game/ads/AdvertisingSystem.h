#pragma once
#include <string>

// The calls the app makes on its host activity, which shows every ad and the privacy page.
// Each writes its log line, then calls the host method; off the device there is no host, and
// the failure is dropped: no call returns anything or waits.
class AdvertisingSystem {
public:
    static void ADShowKaiPing();
    static void ADShowBanner();
    static void ADShowReward(const std::string& award);
    static void ADShowNative();
    static void ADShowNative_IntervalTime();
    static void ADShowNative_IntervalNumber();
    static void ADShowChaPing();
    static void ADShowQuit();
    static void ADShowMoreExciting();
    static void ADShowMobileType();
    static void YinSiZhengCe();

    // One call on the host: the log line (none when empty), then the method, with no argument
    // or one; whatever fails on the way is dropped.
    static void CallHost(const std::string& logLine, const std::string& method);
    static void CallHost(const std::string& logLine, const std::string& method, const std::string& arg);
};
