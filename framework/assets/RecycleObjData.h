#pragma once
#include <optional>
#include <string>

#include "framework/assets/DocumentMap.h"

namespace Vesk::Basic {

// One entry of the recycle-pool configuration: which template may be pooled and how its objects
// live. Absent attributes read as 0 and none.
struct RecycleObjData {
    // Seconds a handed-out object stays active before it is taken back by itself.
    float LiveTime = 0.0f;
    // The template's resource path; also the pool's key.
    std::optional<std::string> PrefabPath;
    // How many switched-off objects the pool has room for from the start; not a limit.
    int CacheMaxCount = 0;

    static void Describe(DocumentMap<RecycleObjData>& m) {
        m.Name("RecycleObjData");
        m.Attribute("LiveTime", &RecycleObjData::LiveTime);
        m.Attribute("PrefabPath", &RecycleObjData::PrefabPath);
        m.Attribute("CacheMaxCount", &RecycleObjData::CacheMaxCount);
    }
    bool operator==(const RecycleObjData&) const = default;
};

}  // namespace Vesk::Basic
