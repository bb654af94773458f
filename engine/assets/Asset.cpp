/*
 * Splits an asset's name off its path; without a slash, the whole path is the name.
 */
#include "engine/assets/Asset.h"

namespace engine {

void Asset::SetPath(std::string path) {
    m_path = std::move(path);
    const auto slash = m_path.rfind('/');
    m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

}  // namespace engine
