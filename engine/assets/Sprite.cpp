#include "engine/assets/Sprite.h"

#include <stdexcept>

#include "engine/assets/ResourcesStore.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture) : m_texture(std::move(texture)) {
    if (!m_texture) throw std::invalid_argument("a sprite needs a texture");
    m_rect = {0.0f, 0.0f, static_cast<float>(m_texture->width()), static_cast<float>(m_texture->height())};
}

const AssetKind& Sprite::Kind() {
    static const AssetKind kind{
        "Sprite",
        Texture::Kind().endings,
        // The texture comes through the store, resolved by the same endings and folders as this
        // sprite, so it is the very file this loader was handed and the object Load<Texture> gives.
        [](const std::filesystem::path&, std::vector<unsigned char>, const std::string& resourcePath) {
            auto texture = ResourcesStore::Instance().Load<Texture>(resourcePath);
            if (!texture) throw std::runtime_error("the image file went away while its sprite was loading");
            return std::make_shared<Sprite>(std::move(texture));
        },
    };
    return kind;
}

}  // namespace engine
