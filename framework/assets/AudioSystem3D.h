#pragma once

namespace Vesk::Basic {

// Reserved for positional audio beside AudioSystem2D; it has no members yet.
class AudioSystem3D {};

}  // namespace Vesk::Basic
