#pragma once

namespace engine {

// Registers the navigation surface and agent with the type registry.
void RegisterNavigationKinds();

}  // namespace engine
