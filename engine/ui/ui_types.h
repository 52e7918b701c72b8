#pragma once

namespace engine {
class TypeRegistry;
/// Registers the UI component types (Canvas, RectTransform, Image, TextLabel, RichTextLabel, Button,
/// Joystick, OffScreenIndicator) and the "sprite" asset kind.
void RegisterUiTypes(TypeRegistry& registry);
}  // namespace engine
