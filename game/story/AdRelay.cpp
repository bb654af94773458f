/*
 * Fetches the ad relay or throws, so callers get a reference without testing for null.
 */
#include "game/story/AdRelay.h"

#include <stdexcept>
#include <string>

#include "game/ads/AdEmpty.h"

AdEmpty& RequireAdEmpty(const char* action) {
    AdEmpty* relay = AdEmpty::Instance();
    if (!relay) throw std::logic_error(std::string(action) + ": no AdEmpty to ask for the ad");
    return *relay;
}
