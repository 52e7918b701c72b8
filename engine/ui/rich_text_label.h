#pragma once
// A text label with inline sprites: the tag <sprite=N> shows entry N of the label's own sprite set at that
// place in the line (the coin after a price: "Buy 500<sprite=0>"). Text() keeps the text exactly as the game
// set it; Runs() is what is drawn. Other tags are shown as written.

#include <string>
#include <vector>

#include "engine/scene/asset_ref.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"

namespace engine {

class TypeRegistry;

struct TextRun {
  enum class Kind { Text, Sprite };
  Kind kind = Kind::Text;
  std::string text;      ///< Text runs
  int spriteIndex = -1;  ///< Sprite runs: the entry of the sprite set
  const Sprite* sprite =
      nullptr;      ///< Sprite runs: nullptr when the entry is missing or empty (nothing drawn)
  float x = 0;      ///< canvas units from the start of the line
  float width = 0;  ///< canvas units
};

class RichTextLabel final : public TextLabel {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "RichTextLabel";

  RichTextLabel() : TextLabel(Kind::RichText) {}

  std::vector<AssetRef<Sprite>> sprites;  ///< the inline sprite set: <sprite=0> is the first entry

  /// The text cut into text and sprite runs, laid out left to right (one line; a sprite is fontSize tall and
  /// as wide as its aspect makes it).
  [[nodiscard]] std::vector<TextRun> Runs() const;
  /// The text without its sprite tags.
  [[nodiscard]] std::string PlainText() const;
  [[nodiscard]] float PreferredWidth() const override;

  void OnCreate() override { CheckSpriteTags(); }

 protected:
  void OnTextChanged() override { CheckSpriteTags(); }

 private:
  /// Warns about tags naming a sprite the set does not have.
  void CheckSpriteTags() const;
};

}  // namespace engine
