/*
 * Supplies loader operations that ignore the document type and neither parse nor write a document.
 * The two reads from the streaming and persistent folders only check that the file exists and
 * throw when it does not. CopyToPersistentDataPath does real work, as a task that fetches a file
 * from the streaming folder and stores it under the same relative path in the persistent one.
 */
#include "framework/assets/TextLoader.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/assets/ResourcePath.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WebRequest.h"
#include "engine/platform/AtomicFile.h"

namespace Vesk::Basic {

namespace {

// The error_code overload makes a failed file query count as false instead of throwing; a
// directory gives false too.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(engine::ResourcePath::ToFileSystem(path), ec);
}

}  // namespace

// The callback is not called, even when the file exists.
void TextLoader::ReadFromSteamingAssetsPath(const DocumentType&, const std::string& path,
                                            std::function<void(AnyDocument)>) {
    if (!FileExists(engine::Platform::streamingAssetsPath() + "/" + path))
        throw std::runtime_error("ReadFromSteamingAssetsPath() is error! path=" + path);
}

AnyDocument TextLoader::ReadFromResourcesPath(const DocumentType&, const std::string&) { return DocumentType::None(); }

AnyDocument TextLoader::ReadFromPersistentPath(const DocumentType&, const std::string& path) {
    if (!FileExists(engine::Platform::persistentDataPath() + "/" + path))
        throw std::runtime_error("ReadFromPersistentPath() is error! path=" + path);
    return DocumentType::None();
}

bool TextLoader::WriteToPersistentPath(const DocumentType&, const std::string&, const void*) { return false; }

// The path is taken by value because the coroutine outlives the call that started it. A missing
// source ends the task quietly, unlike the reads above.
engine::Task TextLoader::CopyToPersistentDataPath(std::string path) {
    const std::string source = engine::Platform::streamingAssetsPath() + "/" + path;
    if (!FileExists(source)) co_return;
    const std::shared_ptr<engine::WebRequest> request =
        engine::WebRequest::Get(engine::FileUri(engine::ResourcePath::ToFileSystem(source)));
    co_await request;
    if (!request->error().empty()) {
        engine::Log::Error(request->error());
        co_return;
    }
    const std::vector<unsigned char>& bytes = request->bytes();
    // An empty source leaves whatever the target already holds.
    if (bytes.empty()) co_return;
    // The view points into the request's buffer, which the local shared pointer keeps alive, and
    // its explicit length lets zero bytes through.
    engine::AtomicFile::Replace(engine::Platform::persistentDataPath() + "/" + path,
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace Vesk::Basic
