#pragma once

// Registers the AI component and the world sample's own kinds (samples/world).
void RegisterWorldSample();
