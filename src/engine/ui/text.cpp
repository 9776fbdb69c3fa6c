/*
 * Lays out a text element and reuses the result until the string, a setting or the rectangle
 * changes.
 */
#include "engine/ui/text.h"

namespace engine {

namespace {
// Every field that Settings fills must be compared here, or changing it would leave the old layout
// in use.
bool Same(const TextSettings& a, const TextSettings& b) {
  return a.fontSize == b.fontSize && a.color == b.color && a.alignment == b.alignment && a.wrap == b.wrap &&
         a.richText == b.richText && a.lineSpacing == b.lineSpacing && a.x == b.x && a.y == b.y &&
         a.width == b.width && a.height == b.height;
}
}  // namespace

TextSettings Text::Settings() {
  TextSettings s;
  s.fontSize = fontSize;
  s.color = color;
  s.alignment = alignment;
  s.wrap = horizontalOverflow;
  s.richText = richText;
  s.lineSpacing = lineSpacing;
  // Without a RectTransform the rectangle keeps the defaults of TextSettings.
  if (auto* rt = GetComponent<RectTransform>()) {
    const Rect r = rt->rect();
    s.x = r.x;
    s.y = r.y;
    s.width = r.width;
    s.height = r.height;
  }
  return s;
}

const TextLayout& Text::layout() {
  const TextSettings s = Settings();
  if (!cached_ || cachedText_ != text || !Same(s, cachedSettings_)) {
    layout_ = LayoutText(text, s);
    cachedText_ = text;
    cachedSettings_ = s;
    cached_ = true;
  }
  return layout_;
}

float Text::preferredWidth() {
  TextSettings s = Settings();
  // Differs from the cached settings when wrapping is on, so this lays out separately on each
  // call.
  s.wrap = HorizontalWrapMode::Overflow;
  return LayoutText(text, s).width;
}

float Text::preferredHeight() { return layout().height; }

}  // namespace engine
