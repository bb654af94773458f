#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/view/DrawCommand.h"

namespace engine {

class Document;
class GameObject;
class Transform;

// Screens of a scene not loaded yet, laid out as they would be shown at the present screen size
// but never woken: copies of documents with only the components that place and draw pictures
// (rectangles, canvases, images, layout controllers), under an inactive object of its own, so no
// game code runs and no frame of the loaded scenes shows them. It tells where the scene's
// pictures will be drawn, so they can be made before it loads. The copies go with it.
class StagedLayout {
public:
    StagedLayout();
    ~StagedLayout();
    StagedLayout(const StagedLayout&) = delete;
    StagedLayout& operator=(const StagedLayout&) = delete;

    // Copies the document under `parent` (the staging's own top when null), which must be an
    // object placed here; returns the copy's top objects. Throws as Document::Instantiate does.
    std::vector<GameObject*> Place(const Document& document, Transform* parent = nullptr);
    // The pictures of everything placed, hidden ones too, as draw commands in screen pixels
    // (engine::Platform's size), after settling the layout controllers from the top down.
    std::vector<DrawCommand> Pictures();

private:
    Ref<GameObject> m_top;
};

}  // namespace engine
