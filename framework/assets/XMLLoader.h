#pragma once
#include <functional>
#include <string>

#include "engine/core/Task.h"
#include "framework/assets/TextLoader.h"

namespace Vesk::Basic {

// The loader of XML documents (see DocumentMap for how a class maps onto XML). It holds no
// state.
class XMLLoader final : public TextLoader {
public:
    XMLLoader() = default;

protected:
    // Starts a task on the game manager that fetches the file through a web GET of its file URI
    // and, in a later frame, reads it, calls `action` with the document and logs
    // "文档加载完成 PATH=<path>". A failed request or a faulty document ends the task with the
    // error (in the engine's log); the callback is not called then.
    void ReadFromSteamingAssetsPath(const DocumentType& type, const std::string& path,
                                    std::function<void(AnyDocument)> action) override;
    // The text asset at the part of `path` before its first "." ("Texts/SceneNodeFile.xml" is
    // "Texts/SceneNodeFile"). A path naming no text asset raises std::runtime_error naming it;
    // store and document errors pass on.
    AnyDocument ReadFromResourcesPath(const DocumentType& type, const std::string& path) override;
    // The file's errors (std::system_error naming it) and the document's pass on.
    AnyDocument ReadFromPersistentPath(const DocumentType& type, const std::string& path) override;
    // Replaces the file's content atomically (see AtomicFile); true when written, errors pass on.
    bool WriteToPersistentPath(const DocumentType& type, const std::string& path, const void* obj) override;

private:
    static engine::Task ReadFromStreamingAssets(const DocumentType& type, std::string path,
                                                std::function<void(AnyDocument)> action);
};

}  // namespace Vesk::Basic
