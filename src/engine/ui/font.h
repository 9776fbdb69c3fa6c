#pragma once
// The interface's TrueType font and the text layout built on it. Layout works
// in font units scaled by the font size, never in rendered pixels, so text
// measures the same headless and on screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/color.h"

namespace engine {

// Used on the main thread only (glyph and kerning lookups are cached).
class Font {
 public:
  // DejaVu Sans from the system's fonts; throws std::runtime_error naming the
  // package when it is not installed.
  static const Font& Default();
  // From a trusted font file: the TrueType reader does not guard against
  // malformed files, so fonts never come from outside input.
  explicit Font(std::vector<unsigned char> data);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  struct Glyph {
    int index = 0;
    int advance = 0;  // font units
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box in font units, y up
  };
  const Glyph& GlyphFor(char32_t codepoint) const;
  int Kerning(int glyphA, int glyphB) const;
  // Font units to canvas units at a font size (the em height).
  float ScaleFor(float fontSize) const;
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }  // negative
  int lineGap() const { return lineGap_; }
  // The raw font file, for a renderer's rasteriser.
  const std::vector<unsigned char>& data() const { return data_; }
  const void* info() const { return info_; }

 private:
  std::vector<unsigned char> data_;
  void* info_ = nullptr;  // stbtt_fontinfo
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
  mutable std::unordered_map<char32_t, Glyph> glyphs_;
  mutable std::unordered_map<std::uint64_t, int> kerning_;
};

// One character of a text after markup, with its colour.
struct StyledChar {
  char32_t codepoint;
  Color color;
};
// Reads the rich-text colour markup: <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name> (optionally quoted) and </color>, nestable. Anything else,
// including a tag that does not parse, is plain text.
std::vector<StyledChar> ParseRichText(std::string_view utf8, Color base, bool richText = true);
// The text with the colour markup taken out.
std::string StripRichText(std::string_view utf8);
// A named or #hex colour of the markup; false when it does not parse.
bool ParseMarkupColor(std::string_view text, Color& out);

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };

struct TextSettings {
  float fontSize = 14;
  Color color{0, 0, 0, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode wrap = HorizontalWrapMode::Wrap;
  bool richText = true;
  float lineSpacing = 1;
  // The rectangle laid out in (x, y = bottom-left, canvas units).
  float x = 0, y = 0, width = 0, height = 0;
};

// A glyph placed for drawing: its box in the element's local units (y up),
// the font's glyph index for the rasteriser, and its colour.
struct GlyphQuad {
  char32_t codepoint;
  int glyphIndex;
  float x0, y0, x1, y1;
  float penX, baseline;
  Color color;
};

struct TextLine {
  std::size_t begin, end;  // characters [begin, end) after markup
  float width;
  float baseline;
};

struct TextLayout {
  std::vector<StyledChar> chars;
  std::vector<TextLine> lines;
  std::vector<GlyphQuad> quads;
  float width = 0;   // widest line
  float height = 0;  // all lines
  float lineHeight = 0;
};

TextLayout LayoutText(std::string_view utf8, const TextSettings& settings, const Font& font = Font::Default());
// Width of one line of plain text at a size (no wrapping, markup ignored).
float MeasureText(std::string_view utf8, float fontSize, const Font& font = Font::Default());

}  // namespace engine
