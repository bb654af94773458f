/*
 * Replays a frame description through the virtual calls a backend implements: Present brackets the
 * commands, in list order, between BeginFrame and EndFrame, and Draw picks the call by the shape a
 * command holds.
 */
#include "engine/render/Presenter.h"

#include <type_traits>

namespace engine {

void Presenter::Present(const FrameDescription& frame) {
    BeginFrame(frame.clear);
    for (const DrawCommand& c : frame.commands) Draw(c);
    EndFrame();
}

void Presenter::Draw(const DrawCommand& command) {
    std::visit(
        [&](const auto& shape) {
            using Shape = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<Shape, QuadDraw>) {
                DrawTexture(shape.texture, shape.source, shape.dest, command.color, command.clip);
            } else if constexpr (std::is_same_v<Shape, FillDraw>) {
                FillRect(shape.dest, command.color, command.clip);
            } else if constexpr (std::is_same_v<Shape, MeshDraw>) {
                DrawMesh(shape.texture, shape.vertices, command.color, command.clip);
            } else if constexpr (std::is_same_v<Shape, GeometryDraw>) {
                // The command's colour is not passed on: geometry carries its own tint.
                DrawGeometry(shape, command.clip);
            } else {
                // TextDraw is what remains; a shape added to the variant without its own branch
                // would land here.
                DrawText(shape.run, shape.box, command.color, command.clip);
            }
        },
        command.shape);
}

}  // namespace engine
