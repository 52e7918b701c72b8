#pragma once
// A plain text label. Until the renderer brings a glyph atlas, text is measured with a fixed advance per
// character (kAdvance x fontSize per UTF-8 code point), which is all the layout needs. Every change of the
// text is reported to the UI system's observers (the trace).

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/field_traits.h"
#include "engine/ui/graphic.h"

namespace engine {

class TypeRegistry;

enum class TextAlignment { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::array<std::pair<TextAlignment, const char*>, 3> kNames{
      {{TextAlignment::Left, "Left"}, {TextAlignment::Center, "Center"}, {TextAlignment::Right, "Right"}}};
};

class TextLabel : public Graphic {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "TextLabel";
  static constexpr float kAdvance = 0.55f;    ///< width of one character, in font sizes
  static constexpr float kLineHeight = 1.2f;  ///< in font sizes

  TextLabel() : Graphic(Kind::Text) {}

  float fontSize = 48;                              ///< canvas units
  TextAlignment alignment = TextAlignment::Center;  ///< horizontal; lines are centred vertically

  /// The text exactly as it was set (tags of a rich-text label included).
  [[nodiscard]] const std::string& Text() const { return text_; }
  /// Sets the text; a change (not a repeat of the same text) is reported to the UI observers.
  void SetText(std::string text);

  /// Width of the widest line as laid out, canvas units.
  [[nodiscard]] virtual float PreferredWidth() const;
  [[nodiscard]] float PreferredHeight() const;
  /// Code points of a UTF-8 string (a malformed byte counts as one).
  [[nodiscard]] static int CodePointCount(std::string_view utf8);

 protected:
  explicit TextLabel(Kind kind) : Graphic(kind) {}
  /// Runs after the text has changed, before observers hear of it.
  virtual void OnTextChanged() {}

 private:
  std::string text_;
};

}  // namespace engine
