#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "framework/assets/DocumentType.h"

namespace Vesk::Basic {

// Where documents are read from and written to; TextSystem uses one loader for everything.
// The public templates take the document class; each forwards to the virtual operation of the
// same name, which sees the class through its DocumentType, and which a loader class overrides.
// The defaults here only check what can be checked without a document format.
class TextLoader {
public:
    virtual ~TextLoader() = default;
    TextLoader(const TextLoader&) = delete;
    TextLoader& operator=(const TextLoader&) = delete;

    // `path` is relative to the streaming-assets folder; the document arrives later through
    // `action` (which may be empty).
    template <DocumentClass T>
    void ReadFromSteamingAssetsPath(const std::string& path, std::function<void(std::unique_ptr<T>)> action) {
        std::function<void(AnyDocument)> typeless;
        if (action)
            typeless = [action = std::move(action)](AnyDocument document) {
                action(DocumentType::Take<T>(std::move(document)));
            };
        ReadFromSteamingAssetsPath(DocumentType::Of<T>(), path, std::move(typeless));
    }
    // `path` is a resource path; an extension is allowed.
    template <DocumentClass T>
    std::unique_ptr<T> ReadFromResourcesPath(const std::string& path) {
        return DocumentType::Take<T>(ReadFromResourcesPath(DocumentType::Of<T>(), path));
    }
    // `path` is a complete file path, used as it stands.
    template <DocumentClass T>
    std::unique_ptr<T> ReadFromPersistentPath(const std::string& path) {
        return DocumentType::Take<T>(ReadFromPersistentPath(DocumentType::Of<T>(), path));
    }
    // `path` is a complete file path, used as it stands. True when written.
    template <DocumentClass T>
    bool WriteToPersistentPath(const std::string& path, const T& obj) {
        return WriteToPersistentPath(DocumentType::Of<T>(), path, &obj);
    }

    // Copies a file of the streaming-assets folder to the same relative path in the
    // persistent-data folder, replacing what is there. A missing source ends the task quietly,
    // a failed request ends it with the request's error in the log, and an empty download
    // writes nothing.
    static engine::Task CopyToPersistentDataPath(std::string path);

protected:
    TextLoader() = default;

    // Raises "ReadFromSteamingAssetsPath() is error! path=<path>" when the file is not in the
    // streaming-assets folder; otherwise does nothing (the callback is not called).
    virtual void ReadFromSteamingAssetsPath(const DocumentType& type, const std::string& path,
                                            std::function<void(AnyDocument)> action);
    // None.
    virtual AnyDocument ReadFromResourcesPath(const DocumentType& type, const std::string& path);
    // Raises "ReadFromPersistentPath() is error! path=<path>" when the file is not in the
    // persistent-data folder; otherwise none.
    virtual AnyDocument ReadFromPersistentPath(const DocumentType& type, const std::string& path);
    // False.
    virtual bool WriteToPersistentPath(const DocumentType& type, const std::string& path, const void* obj);
};

}  // namespace Vesk::Basic
