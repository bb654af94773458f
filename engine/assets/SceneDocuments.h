#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Document.h"

namespace engine {

// Scenes as documents: "<assets>/Scenes/BuildList.xml" names the scenes of the build, in build
// index order, and "<assets>/Scenes/<name>.scene" holds each one (docs/documents.md).
class SceneDocuments {
public:
    // Reads the build list and installs it with SceneManager::SetBuildList. Each scene's
    // document is read on its first load and kept; a faulty one raises DocumentError from the
    // scene's builder, every time it is loaded. A malformed build list, or one naming a scene
    // whose file is missing, raises DocumentError here and leaves the installed list as it was.
    static void InstallBuildList(const std::filesystem::path& assetsFolder);

    // Reads one scene document from its file; `shownAs` names it in messages.
    static Document ReadScene(const std::filesystem::path& file, const std::string& shownAs);
};

}  // namespace engine
