#pragma once
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"
#include "engine/core/AsyncOperation.h"

namespace engine {

// A load from the resources store that finishes on the next poll of the async operations, never
// inside the call that asked for it.
//
// A corrupt or unreadable file does not throw out of the poll: the request completes with
// error() holding the store's message (which names the file), no asset, and the message is
// written to the engine log as an error. A path that names nothing completes with no asset and
// no error, as Load gives none.
class ResourceRequest : public AsyncOperation {
public:
    ResourceRequest(const AssetKind& kind, std::string resourcePath);

    const std::string& resourcePath() const { return m_path; }
    // None until the request is done, and when nothing was found or loading failed.
    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    template <class T>
    std::shared_ptr<T> assetAs() const {
        return std::dynamic_pointer_cast<T>(m_asset);
    }
    // Empty unless loading failed.
    const std::string& error() const { return m_error; }

protected:
    void Poll() override;

private:
    const AssetKind* m_kind;
    std::string m_path;
    std::shared_ptr<Asset> m_asset;
    std::string m_error;
};

}  // namespace engine
