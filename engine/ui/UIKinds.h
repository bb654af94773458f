#pragma once

namespace engine {

// Registers the UI component kinds (RectTransform, Canvas, CanvasGroup, Graphic, Image, Text,
// ContentSizeFitter, Button, Scrollbar, ScrollRect, RectMask2D, Camera, AudioListener) with
// their fields and methods, and the names of their enums. Calling it again re-registers them.
void RegisterUIKinds();

}  // namespace engine
