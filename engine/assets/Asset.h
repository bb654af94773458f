#pragma once
#include <string>

namespace engine {

// Base of everything the resources store hands out. The store stamps the resource path on an
// asset once its loader has made it, so loaders never need to know where they are filed.
class Asset {
public:
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // The resource path it was loaded from ("UI/UIRoot"); empty for an asset made in memory.
    const std::string& path() const { return m_path; }
    // The last segment of the resource path ("UIRoot").
    const std::string& name() const { return m_name; }

protected:
    Asset() = default;
    // An asset filed under a path of its own rather than by the store (an engine's built-in).
    explicit Asset(std::string path) { SetPath(std::move(path)); }

private:
    friend class ResourcesStore;
    void SetPath(std::string path);

    std::string m_path;
    std::string m_name;
};

}  // namespace engine
