#pragma once
#include <optional>
#include <vector>

#include "framework/assets/DocumentMap.h"
#include "framework/assets/RecycleObjData.h"

namespace Vesk::Basic {

// The recycle-pool configuration document:
//   <RecycleObjDataFile>
//     <RecycleObjArray>
//       <RecycleObjData LiveTime="1.5" PrefabPath="Effects/Spark" CacheMaxCount="8" />
//     </RecycleObjArray>
//   </RecycleObjDataFile>
struct RecycleObjDataFile {
    // None when the document has no "RecycleObjArray" element.
    std::optional<std::vector<RecycleObjData>> RecycleObjArray;

    static void Describe(DocumentMap<RecycleObjDataFile>& m) {
        m.Name("RecycleObjDataFile");
        m.WrappedList("RecycleObjArray", &RecycleObjDataFile::RecycleObjArray);
    }
    bool operator==(const RecycleObjDataFile&) const = default;
};

}  // namespace Vesk::Basic
