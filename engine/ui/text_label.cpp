/*
 * Measures text without glyph data, taking the width from the code points of the longest line and
 * the height from the number of lines. When the text really changes, the subclass hook runs before
 * the UI system is told, so observers see a label that is already up to date.
 */
#include "engine/ui/text_label.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

void TextLabel::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  OnTextChanged();
  if (UiSystem* ui = GetWorld().FindSystem<UiSystem>()) ui->NotifyTextChanged(*this);
}

int TextLabel::CodePointCount(std::string_view utf8) {
  int n = 0;
  for (const char ch : utf8) {
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;  // continuation bytes do not start a code point
  }
  return n;
}

float TextLabel::PreferredWidth() const {
  int widest = 0;
  std::size_t start = 0;
  // The bound is inclusive, so an empty text still passes once, as one empty line. With fontSize
  // 10, "ab\nabcd" counts 2, then 4, and measures 4 * 0.55 * 10 = 22.
  while (start <= text_.size()) {
    std::size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    widest = std::max(widest, CodePointCount(std::string_view(text_).substr(start, end - start)));
    start = end + 1;
  }
  return static_cast<float>(widest) * kAdvance * fontSize;
}

float TextLabel::PreferredHeight() const {
  const auto lines = 1 + std::count(text_.begin(), text_.end(), '\n');
  return static_cast<float>(lines) * kLineHeight * fontSize;
}

void TextLabel::Register(TypeRegistry& r) {
  r.Register<TextLabel>("TextLabel")
      .Base<Graphic>()
      .Field("text", &TextLabel::text_)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("alignment", &TextLabel::alignment);
}

}  // namespace engine
