/*
 * Runs the store's load when polled and turns any std::exception into a stored, logged message.
 */
#include "engine/assets/ResourceRequest.h"

#include <exception>

#include "engine/assets/ResourcesStore.h"
#include "engine/core/Log.h"

namespace engine {

// Only the kind's address is kept, so it must outlive the request.
ResourceRequest::ResourceRequest(const AssetKind& kind, std::string resourcePath)
    : m_kind(&kind), m_path(std::move(resourcePath)) {}

void ResourceRequest::Poll() {
    try {
        m_asset = ResourcesStore::Instance().Load(*m_kind, m_path);
    } catch (const std::exception& e) {
        m_asset.reset();
        m_error = e.what();
        Log::Error(m_error);
    }
    Finish();
}

}  // namespace engine
