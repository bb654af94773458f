/*
 * Gets the text of a document from a web request, a text asset or a plain file and hands it to the
 * `read` function of the DocumentType, which builds the object. Writing runs the other way:
 * `write` makes the text, then AtomicFile puts it in place. Streaming reads run as a coroutine and
 * deliver through a callback, while the other operations finish before they return. Errors leave
 * as exceptions.
 */
#include "framework/assets/XMLLoader.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "engine/assets/ResourcePath.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WebRequest.h"
#include "engine/platform/AtomicFile.h"
#include "framework/core/GameManager.h"

namespace Vesk::Basic {

namespace {

// The directory test comes first because some platforms let a stream open a folder and fail only
// on reading. It uses the `ec` overload, so a missing file does not throw here but at the open
// below.
std::string ReadWholeFile(const std::string& path) {
    const std::filesystem::path file = engine::ResourcePath::ToFileSystem(path);
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw std::system_error(EISDIR, std::generic_category(), "cannot read the file \"" + path + "\"");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::system_error(errno, std::generic_category(), "cannot open the file \"" + path + "\"");
    std::string bytes;
    // The last, short read fails the stream yet still has bytes in gcount(), hence the second half
    // of the loop condition. A file of 70000 bytes arrives as 65536, then 4464, and the next read
    // gets 0 and ends the loop.
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Reaching the end sets only the eof and fail bits; the bad bit means the read itself broke
    // off.
    if (in.bad()) throw std::system_error(errno, std::generic_category(), "cannot read the file \"" + path + "\"");
    return bytes;
}

}  // namespace

void XMLLoader::ReadFromSteamingAssetsPath(const DocumentType& type, const std::string& path,
                                           std::function<void(AnyDocument)> action) {
    GameManager::Instance()->StartTask(ReadFromStreamingAssets(type, path, std::move(action)));
}

// `path` and `action` are taken by value so that the coroutine frame owns them across the wait.
engine::Task XMLLoader::ReadFromStreamingAssets(const DocumentType& type, std::string path,
                                                std::function<void(AnyDocument)> action) {
    // The same location form on every platform, and no check that the file is there: the
    // request finds out.
    const std::string location = engine::Platform::streamingAssetsPath() + "/" + path;
    const std::shared_ptr<engine::WebRequest> request =
        engine::WebRequest::Get(engine::FileUri(engine::ResourcePath::ToFileSystem(location)));
    co_await request;
    // Reading the text of a failed request would only say that it is no document.
    if (!request->error().empty())
        throw std::runtime_error("ReadFromSteamingAssetsPath: the request for \"" + request->url() +
                                 "\" failed: " + request->error());
    AnyDocument document = type.read(request->text(), path);
    // With an empty `action` the document is still read, so its faults still surface.
    if (action) action(std::move(document));
    engine::Log::Info("文档加载完成 PATH=" + path);
}

AnyDocument XMLLoader::ReadFromResourcesPath(const DocumentType& type, const std::string& path) {
    // Without a "." find gives npos and the whole path is kept; "Texts/a.b.xml" becomes "Texts/a".
    const std::string resourcePath = path.substr(0, path.find('.'));
    const std::shared_ptr<engine::TextAsset> asset = engine::ResourcesStore::Instance().Load<engine::TextAsset>(resourcePath);
    if (!asset)
        throw std::runtime_error("ReadFromResourcesPath: no text asset at the resource path \"" + resourcePath + "\"");
    return type.read(asset->text(), resourcePath);
}

AnyDocument XMLLoader::ReadFromPersistentPath(const DocumentType& type, const std::string& path) {
    return type.read(ReadWholeFile(path), path);
}

bool XMLLoader::WriteToPersistentPath(const DocumentType& type, const std::string& path, const void* obj) {
    // Written out in full before the file is touched, so a faulty object leaves it as it was.
    engine::AtomicFile::Replace(path, type.write(obj));
    // Reached only when neither making the text nor replacing the file threw.
    return true;
}

}  // namespace Vesk::Basic
