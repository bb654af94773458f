/*
 * Maps the repeated SceneNodeList elements to the list of owned nodes.
 */
#include "game/story/SceneNodeFile.h"

using Vesk::Basic::DocumentMap;

void SceneNodeFile::Describe(DocumentMap<SceneNodeFile>& m) {
    m.Name("SceneNodeFile");
    m.ElementList("SceneNodeList", &SceneNodeFile::SceneNodeList);
}
