#pragma once

namespace Vesk::Basic {

// Reserved for the framework's message service; it has no members yet.
class MessageSystem {};

}  // namespace Vesk::Basic
