#include "engine/render/glyph_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/base/log.h"

namespace engine {

GlyphAtlas::GlyphAtlas(const std::string& fontPath) {
  std::ifstream in(fontPath, std::ios::binary);
  const std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (font.empty() || stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0)) == 0) {
    LogError("font ", fontPath, " cannot be read: text will not show");
    return;
  }
  // Grow the atlas until every glyph fits (stbtt_PackFontRange returns 0 when they do not).
  for (int side = 512; side <= 4096; side *= 2) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * side);
    std::array<stbtt_packedchar, kCharCount> packed{};
    stbtt_pack_context pack;
    // The last rows stay out of the packing: a solid strip that plain rectangles sample, so they batch with
    // text.
    if (stbtt_PackBegin(&pack, pixels.data(), side, side - kSolidRows, side, 2, nullptr) == 0) continue;
    const int ok =
        stbtt_PackFontRange(&pack, font.data(), 0, kBakeSize, kFirstChar, kCharCount, packed.data());
    stbtt_PackEnd(&pack);
    if (ok == 0) continue;
    std::fill(pixels.end() - static_cast<std::ptrdiff_t>(side) * kSolidRows, pixels.end(), 255);
    whiteUv_ = {2.0f / side, (side - kSolidRows * 0.5f) / side};
    const float inv = 1.0f / kBakeSize;
    for (int i = 0; i < kCharCount; ++i) {
      const stbtt_packedchar& p = packed[static_cast<std::size_t>(i)];
      Glyph& g = glyphs_[static_cast<std::size_t>(i)];
      g.min = {p.xoff * inv, -p.yoff2 * inv};
      g.max = {p.xoff2 * inv, -p.yoff * inv};
      g.uvMin = {static_cast<float>(p.x0) / side, static_cast<float>(p.y1) / side};
      g.uvMax = {static_cast<float>(p.x1) / side, static_cast<float>(p.y0) / side};
      g.advance = p.xadvance * inv;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize) * inv;
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(descent) * scale;
    // White with the coverage as alpha: the same texture format, size class and filter as the sprites, so
    // text, plain rectangles and sprites draw with one compiled shader state (a software GL compiles one
    // for each, a tenth of a second on the first frame).
    std::vector<unsigned char> rgba(pixels.size() * 4, 255);
    for (std::size_t i = 0; i < pixels.size(); ++i) rgba[i * 4 + 3] = pixels[i];
    texture_ = Texture(side, side, Texture::Format::Rgba8, rgba.data(), true);
    return;
  }
  LogError("font ", fontPath, " does not fit a glyph atlas: text will not show");
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(char32_t codePoint) const {
  if (codePoint < static_cast<char32_t>(kFirstChar) ||
      codePoint >= static_cast<char32_t>(kFirstChar + kCharCount)) {
    codePoint = U'?';
  }
  return glyphs_[codePoint - kFirstChar];
}

float GlyphAtlas::Measure(std::string_view utf8) const {
  float width = 0;
  for (std::size_t pos = 0; pos < utf8.size();) width += Find(NextCodePoint(utf8, pos)).advance;
  return width;
}

char32_t GlyphAtlas::NextCodePoint(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || pos + static_cast<std::size_t>(extra) >= s.size()) {
    ++pos;
    return U'\uFFFD';
  }
  char32_t cp = c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(pos + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace engine
