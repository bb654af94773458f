#pragma once

namespace Vesk::Basic {

// Reserved for the framework's input service; it has no members yet.
class InputSystem {};

}  // namespace Vesk::Basic
