#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/assets/TextLoader.h"

namespace Vesk::Basic {

// Reads documents into objects of described classes and writes them back (see DocumentMap for
// the mapping, XMLLoader for where from and what fails). Each operation forwards to the one
// loader, an XMLLoader made on first use and kept for the run. Results belong to the caller.
class TextSystem {
public:
    // `path` relative to the streaming-assets folder; `action` gets the document in a later
    // frame, never inside this call.
    template <DocumentClass T>
    static void ReadFromSteamingAssetsPath(const std::string& path, std::function<void(std::unique_ptr<T>)> action) {
        Loader().ReadFromSteamingAssetsPath<T>(path, std::move(action));
    }
    // A resource path, extension allowed: "Texts/SceneNodeFile.xml".
    template <DocumentClass T>
    static std::unique_ptr<T> ReadFromResourcesPath(const std::string& path) {
        return Loader().ReadFromResourcesPath<T>(path);
    }
    // A complete file path, used as it stands.
    template <DocumentClass T>
    static std::unique_ptr<T> ReadFromPersistentPath(const std::string& path) {
        return Loader().ReadFromPersistentPath<T>(path);
    }
    // A complete file path, used as it stands; true when written.
    template <DocumentClass T>
    static bool WriteToPersistentPath(const std::string& path, const T& obj) {
        return Loader().WriteToPersistentPath<T>(path, obj);
    }

private:
    static TextLoader& Loader();

    static std::unique_ptr<TextLoader> m_textLoader;
};

}  // namespace Vesk::Basic
