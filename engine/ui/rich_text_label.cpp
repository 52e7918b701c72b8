/*
 * Cuts a label's text into plain text and inline sprites and lays them out on one line. Runs()
 * parses and measures afresh on each call. PlainText(), PreferredWidth() and CheckSpriteTags()
 * read its result, so they agree with it on what counts as a tag.
 */
#include "engine/ui/rich_text_label.h"

#include <cctype>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

constexpr std::string_view kOpen = "<sprite=";
constexpr int kMaxSpriteIndex = 9999;  // longer numbers are not tags

/// If a sprite tag starts at `pos`, its index and length.
bool ParseSpriteTag(const std::string& text, std::size_t pos, int& index, std::size_t& length) {
  if (text.compare(pos, kOpen.size(), kOpen) != 0) return false;
  std::size_t i = pos + kOpen.size();
  int value = 0;
  std::size_t digits = 0;
  // The cast matters: isdigit is undefined for negative char values, which UTF-8 bytes can be.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
    value = value * 10 + (text[i] - '0');
    // Checked for each digit, so a long number is refused before the int can overflow.
    if (value > kMaxSpriteIndex) return false;
    ++i;
    ++digits;
  }
  if (digits == 0 || i >= text.size() || text[i] != '>') return false;
  index = value;
  // For "<sprite=12>" i stands 10 past pos, at the '>', so the length is 11.
  length = i + 1 - pos;
  return true;
}

}  // namespace

std::vector<TextRun> RichTextLabel::Runs() const {
  std::vector<TextRun> runs;
  const std::string& text = Text();
  float x = 0;
  std::string pending;
  auto flush = [&] {
    // Adjacent tags leave no empty run between them.
    if (pending.empty()) return;
    TextRun run;
    run.text = std::move(pending);
    run.x = x;
    // Counts code points, not bytes, so a multi-byte character advances once.
    run.width = static_cast<float>(CodePointCount(run.text)) * kAdvance * fontSize;
    x += run.width;
    runs.push_back(std::move(run));
    // A moved-from string has unspecified contents, so it is emptied explicitly.
    pending.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    int index = 0;
    std::size_t length = 0;
    if (text[i] == '<' && ParseSpriteTag(text, i, index, length)) {
      // Text before the tag must take its x and advance the line first.
      flush();
      TextRun run;
      run.kind = TextRun::Kind::Sprite;
      run.spriteIndex = index;
      if (static_cast<std::size_t>(index) < sprites.size())
        run.sprite = sprites[static_cast<std::size_t>(index)].Get();
      const bool sized = run.sprite != nullptr && run.sprite->Height() > 0;
      // At fontSize 40 a 60x30 sprite is 80 wide; a missing one still takes a 40 wide gap.
      run.width =
          fontSize *
          (sized ? static_cast<float>(run.sprite->Width()) / static_cast<float>(run.sprite->Height()) : 1.0f);
      run.x = x;
      x += run.width;
      runs.push_back(std::move(run));
      i += length;
    } else {
      pending += text[i];
      ++i;
    }
  }
  flush();
  return runs;
}

std::string RichTextLabel::PlainText() const {
  std::string out;
  for (const TextRun& r : Runs()) {
    if (r.kind == TextRun::Kind::Text) out += r.text;
  }
  return out;
}

float RichTextLabel::PreferredWidth() const {
  float width = 0;
  // Runs touch end to end, so the last one's end is the line's width.
  for (const TextRun& r : Runs()) width = r.x + r.width;
  return width;
}

void RichTextLabel::CheckSpriteTags() const {
  for (const TextRun& r : Runs()) {
    if (r.kind == TextRun::Kind::Sprite && r.sprite == nullptr) {
      LogWarning("RichTextLabel on ", Object().Path(), ": <sprite=", r.spriteIndex,
                 "> has no sprite (the set has ", sprites.size(), ")");
    }
  }
}

void RichTextLabel::Register(TypeRegistry& r) {
  r.Register<RichTextLabel>("RichTextLabel").Base<TextLabel>().Field("sprites", &RichTextLabel::sprites);
}

}  // namespace engine
