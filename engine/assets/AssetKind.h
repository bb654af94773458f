#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// A kind of asset the resources store can load: its name, the file endings that hold it and the
// loader that turns a file's bytes into the asset. Kinds are open: the engine defines the basic
// ones, documents and game code register their own with ResourcesStore::RegisterKind.
struct AssetKind {
    // Makes the asset from the whole content of `file`. Throws (any std::exception, the message
    // saying what is wrong, e.g. "not a PNG image") when the bytes are not a valid file of the kind;
    // the store adds the file and the resource path to the message.
    using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file,
                                                        std::vector<unsigned char> bytes,
                                                        const std::string& resourcePath)>;

    std::string name;
    // With the dot (".png"); the first one present wins when one path has several files.
    std::vector<std::string> endings;
    Loader load;
};

}  // namespace engine
