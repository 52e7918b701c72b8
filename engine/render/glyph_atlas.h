#pragma once
// The glyphs of printable ASCII from one TrueType font, packed once into an atlas (white, the coverage
// as alpha) with stb_truetype and drawn as textured quads. Other code points draw as '?'. Metrics are for a
// font size of 1 (multiply by the label's size). The atlas also holds a solid strip for untextured
// rectangles.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

class GlyphAtlas {
 public:
  static constexpr int kFirstChar = 32;
  static constexpr int kCharCount = 95;      ///< ' ' to '~'
  static constexpr float kBakeSize = 64.0f;  ///< px: drawn smaller with mipmaps, sharp up to about this size

  struct Glyph {
    Vec2 min{0};  ///< quad corners relative to the pen on the baseline, y up, in font sizes
    Vec2 max{0};
    Vec2 uvMin{0};  ///< atlas corner of `min` (v from the atlas top)
    Vec2 uvMax{0};
    float advance = 0;  ///< font sizes
  };

  /// Reads and packs the font; logs and stays empty (text then draws nothing) when the file cannot be used.
  explicit GlyphAtlas(const std::string& fontPath);

  [[nodiscard]] bool Valid() const { return texture_.Id() != 0; }
  [[nodiscard]] const Texture& GetTexture() const { return texture_; }
  /// The glyph for a code point ('?' for anything outside printable ASCII).
  [[nodiscard]] const Glyph& Find(char32_t codePoint) const;
  /// A texel of full coverage: plain rectangles drawn with it share the atlas's draw calls.
  [[nodiscard]] Vec2 WhiteUv() const { return whiteUv_; }
  /// Above and below the baseline, font sizes (descent is negative).
  [[nodiscard]] float Ascent() const { return ascent_; }
  [[nodiscard]] float Descent() const { return descent_; }
  /// Width of one line of UTF-8 text, font sizes.
  [[nodiscard]] float Measure(std::string_view utf8) const;
  /// The next code point of UTF-8 text at `pos`, moving `pos` past it; a malformed byte reads as U+FFFD.
  [[nodiscard]] static char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);

 private:
  static constexpr int kSolidRows = 4;
  Texture texture_;
  Vec2 whiteUv_{0};
  std::array<Glyph, kCharCount> glyphs_{};
  float ascent_ = 0.8f;
  float descent_ = -0.2f;
};

}  // namespace engine
