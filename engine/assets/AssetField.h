#pragma once
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/assets/Asset.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Asset pointers as registered fields: `.Field("sprite", &Image::m_sprite)` with a
// std::shared_ptr<Sprite> member. Documents write the resource path; one that names nothing
// of the kind gives none, as the store has it. A kind with a static `Builtin(path)` offers
// assets of its own under names the store does not hold.
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static constexpr FieldType type = FieldType::AssetRef;
    static FieldValue To(const std::shared_ptr<T>& v) { return std::shared_ptr<Asset>(v); }
    static std::shared_ptr<T> From(const FieldValue& f) {
        return std::dynamic_pointer_cast<T>(f.as<std::shared_ptr<Asset>>());
    }
    static void Describe(FieldInfo& info) {
        info.loadAsset = [](std::string_view path) -> std::shared_ptr<Asset> {
            // A kind with built-in assets (meshes) names them before the store is asked.
            if constexpr (requires { T::Builtin(path); })
                if (auto builtin = T::Builtin(path)) return builtin;
            return ResourcesStore::Instance().Load<T>(path);
        };
    }
};

}  // namespace engine
