#pragma once
// A text element: the string (with the colour markup), size, colour and
// alignment, laid out inside its rectangle with the interface font.
#include <string>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }

  std::string text;
  float fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  bool richText = true;
  float lineSpacing = 1;

  // Laid out in the element's local rectangle; glyph quads are in the same
  // units. Recomputed only when an input changes.
  const TextLayout& layout();
  // The size the text needs without wrapping (width) and at its width (height).
  float preferredWidth();
  float preferredHeight();

  static void Describe(Schema<Text>& s) {
    s.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("richText", &Text::richText)
        .Field("lineSpacing", &Text::lineSpacing)
        .Base<Graphic>();
  }

 private:
  TextSettings Settings();
  bool cached_ = false;
  std::string cachedText_;
  TextSettings cachedSettings_;
  TextLayout layout_;
};

}  // namespace engine
