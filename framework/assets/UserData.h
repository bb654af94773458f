#pragma once
#include "framework/assets/DocumentMap.h"

namespace Vesk::Basic {

// What a game on the framework remembers between runs, saved by UserSystem. Members go here,
// each listed in Describe; this app remembers nothing, so the document is a bare "UserData".
struct UserData {
    static void Describe(DocumentMap<UserData>& m) { m.Name("UserData"); }
    bool operator==(const UserData&) const = default;
};

}  // namespace Vesk::Basic
