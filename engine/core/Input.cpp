/*
 * Forwards key queries and posted keys to the current engine's keyboard; a posted key shows in the
 * queries only once Keyboard::BeginFrame has applied it.
 */
#include "engine/core/Input.h"

#include "engine/core/Engine.h"

namespace engine {

bool Input::GetKey(std::string_view name) { return Engine::Current().keyboard().held(name); }
bool Input::GetKeyDown(std::string_view name) { return Engine::Current().keyboard().wentDown(name); }
bool Input::GetKeyUp(std::string_view name) { return Engine::Current().keyboard().wentUp(name); }
bool Input::GetBackDown() { return Engine::Current().keyboard().backDown(); }
void Input::PostKey(std::string_view name, bool down) { Engine::Current().keyboard().Post(name, down); }

}  // namespace engine
