/*
 * Reads the DejaVu font through stb_truetype and turns UTF-8 text into coloured, positioned glyph
 * boxes. LayoutText first has ParseRichText decode the text and resolve its colour tags, then cuts
 * the resulting characters into lines held as index ranges, and last walks each range to place
 * glyphs. Line breaking and placement both take their advances from Measurer, so a line is drawn
 * at the width it was measured with. Measurer in turn asks Font, whose const lookups fill the
 * glyph and kerning caches on first use.
 */
#include "engine/ui/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace engine {

namespace {

// Where Debian's fonts-dejavu-core and common layouts put the font.
constexpr std::array kFontPaths = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/DejaVuSans.ttf",
};

// Returns the bytes of the first path that holds a non-empty regular file. Each failed path is
// collected so that the exception can list them all.
std::vector<unsigned char> LoadDefaultFontFile() {
  std::string tried;
  for (const char* path : kFontPaths) {
    // With an error_code, a missing or inaccessible path reads as false instead of throwing, and
    // the search moves on.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      tried += std::string(tried.empty() ? "" : ", ") + path;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!data.empty()) return data;
    tried += std::string(tried.empty() ? "" : ", ") + path + " (unreadable)";
  }
  throw std::runtime_error("Text layout needs the DejaVu Sans font (Debian package fonts-dejavu-core); not found at " +
                           tried);
}

stbtt_fontinfo& Info(void* p) { return *static_cast<stbtt_fontinfo*>(p); }

// Decodes UTF-8; a malformed sequence gives U+FFFD and moves on by one byte.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; a stray continuation byte gives 0 and is
    // rejected. For E2 82 AC the lead gives 3 bytes and the value 2, and the two others extend it
    // to 0x82 and then 0x20AC.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // never reads past it.
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c >> 6) != 2) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Values above the Unicode range and surrogate halves are not characters, even when their
    // bytes are well formed.
    if (ok && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Stepping one byte keeps a good character that follows a broken sequence: E2 82 41 gives
      // two replacement characters and then 'A'.
      ++i;
    } else {
      out.push_back(cp);
      i += static_cast<std::size_t>(len);
    }
  }
  return out;
}

struct NamedColor {
  const char* name;
  unsigned rgb;
};
// The names the markup accepts.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},  {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080}, {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},  {"yellow", 0xffff00},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

}  // namespace

// Writes out only on success, so a caller's colour survives a failed parse.
bool ParseMarkupColor(std::string_view t, Color& out) {
  // The length test keeps a lone quote character from counting as both its opening and closing
  // quote.
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) t = t.substr(1, t.size() - 2);
  if (!t.empty() && t[0] == '#') {
    const std::string_view h = t.substr(1);
    if (h.size() != 6 && h.size() != 8) return false;
    // Alpha starts at 1, so six digits give an opaque colour; a fourth pair replaces it, 80
    // becoming 128 / 255, about 0.5.
    float v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < h.size(); i += 2) {
      const int hi = HexDigit(h[i]), lo = HexDigit(h[i + 1]);
      if (hi < 0 || lo < 0) return false;
      v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
  }
  std::string lower(t);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& n : kNamedColors) {
    if (lower == n.name) {
      out = Color(static_cast<float>((n.rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(n.rgb & 0xFF) / 255.0f, 1);
      return true;
    }
  }
  return false;
}

// The bottom of the colour stack is the base colour and is never popped, so stack.back() is valid
// for every character.
std::vector<StyledChar> ParseRichText(std::string_view utf8, Color base, bool richText) {
  const std::vector<char32_t> cps = DecodeUtf8(utf8);
  std::vector<StyledChar> out;
  out.reserve(cps.size());
  std::vector<Color> stack{base};
  // Compares without regard to ASCII case, which needs the word passed in to be lower case. Code
  // points from 0x80 up are refused before tolower sees them.
  auto match = [&](std::size_t at, std::string_view word) {
    if (at + word.size() > cps.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      const char32_t c = cps[at + k];
      if (c >= 0x80 || std::tolower(static_cast<int>(c)) != word[k]) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (richText && cps[i] == '<') {
      if (match(i, "<color=")) {
        std::size_t j = i + 7;
        std::string value;
        while (j < cps.size() && cps[j] != '>' && cps[j] != '<' && cps[j] < 0x80) value += static_cast<char>(cps[j++]);
        Color c;
        // A tag with no '>' or an unknown colour falls through, and its '<' is emitted below like
        // any other character.
        if (j < cps.size() && cps[j] == '>' && ParseMarkupColor(value, c)) {
          // Markup colours keep the element's alpha unless they carry their own.
          if (value.size() != 9 || value[0] != '#') c.a = base.a;
          else c.a *= base.a;
          stack.push_back(c);
          // Leaves i on the '>', which the loop's own increment then passes.
          i = j;
          continue;
        }
      } else if (match(i, "</color>") && stack.size() > 1) {
        stack.pop_back();
        // The closing tag has eight characters; the loop's increment supplies the eighth.
        i += 7;
        continue;
      }
    }
    out.push_back({cps[i], stack.back()});
  }
  return out;
}

// Works on bytes without decoding, because no byte of a multi-byte UTF-8 character can equal an
// ASCII one. The depth counter stands in for the colour stack: a closing tag with nothing open
// stays in the text.
std::string StripRichText(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  int depth = 0;
  while (i < utf8.size()) {
    if (utf8.compare(i, 7, "<color=") == 0) {
      const auto close = utf8.find('>', i);
      Color c;
      if (close != std::string_view::npos && ParseMarkupColor(utf8.substr(i + 7, close - i - 7), c)) {
        ++depth;
        i = close + 1;
        continue;
      }
    } else if (depth > 0 && utf8.compare(i, 8, "</color>") == 0) {
      --depth;
      i += 8;
      continue;
    }
    out += utf8[i++];
  }
  return out;
}

// The font is loaded on the first call and shared from then on. If loading throws, the static
// stays uninitialised and the next call tries again.
const Font& Font::Default() {
  static const Font font(LoadDefaultFontFile());
  return font;
}

// stb_truetype keeps a pointer into data_ rather than a copy, so the bytes must stay in place as
// long as info_ is used.
Font::Font(std::vector<unsigned char> data) : data_(std::move(data)) {
  auto* info = new stbtt_fontinfo;
  info_ = info;
  if (!stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
    // The destructor does not run for an object whose constructor throws, so the info is freed
    // here.
    delete info;
    info_ = nullptr;
    throw std::runtime_error("The font file is not a usable TrueType font");
  }
  stbtt_GetFontVMetrics(info, &ascent_, &descent_, &lineGap_);
}

Font::~Font() { delete static_cast<stbtt_fontinfo*>(info_); }

// The reference stays valid when later lookups add glyphs, since unordered_map does not move its
// elements; Measurer relies on this while it looks up a second glyph. A character the font lacks
// gets index 0, the missing-glyph shape.
const Font::Glyph& Font::GlyphFor(char32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  g.index = stbtt_FindGlyphIndex(&Info(info_), static_cast<int>(cp));
  int lsb = 0;
  stbtt_GetGlyphHMetrics(&Info(info_), g.index, &g.advance, &lsb);
  // A glyph without an outline, such as a space, gets an empty box; LayoutText then draws no quad
  // but still advances the pen.
  if (!stbtt_GetGlyphBox(&Info(info_), g.index, &g.x0, &g.y0, &g.x1, &g.y1)) g.x0 = g.y0 = g.x1 = g.y1 = 0;
  return glyphs_.emplace(cp, g).first->second;
}

int Font::Kerning(int a, int b) const {
  // The first glyph fills the high 32 bits and the second the low ones, so (a, b) and (b, a) are
  // separate entries.
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                            static_cast<std::uint32_t>(b);
  auto it = kerning_.find(key);
  if (it != kerning_.end()) return it->second;
  const int k = stbtt_GetGlyphKernAdvance(&Info(info_), a, b);
  kerning_.emplace(key, k);
  return k;
}

float Font::ScaleFor(float fontSize) const { return stbtt_ScaleForMappingEmToPixels(&Info(info_), fontSize); }

namespace {

// Advances of a run of characters, kerning included, at a scale.
struct Measurer {
  // Borrows the font and the characters; both must outlive the measurer.
  const Font& font;
  float scale;
  const std::vector<StyledChar>& chars;
  float Advance(std::size_t i, std::size_t lineBegin) const {
    const auto& g = font.GlyphFor(chars[i].codepoint);
    float a = static_cast<float>(g.advance);
    // Kerning belongs to the gap before a character, so the first one on a line has none. That is
    // why the caller has to pass where the line begins.
    if (i > lineBegin) a += static_cast<float>(font.Kerning(font.GlyphFor(chars[i - 1].codepoint).index, g.index));
    return a * scale;
  }
  // Width of [b, e) with trailing spaces left out.
  float Width(std::size_t b, std::size_t e) const {
    while (e > b && IsSpace(chars[e - 1].codepoint)) --e;
    float w = 0;
    for (std::size_t i = b; i < e; ++i) w += Advance(i, b);
    return w;
  }
};

}  // namespace

TextLayout LayoutText(std::string_view utf8, const TextSettings& s, const Font& font) {
  TextLayout out;
  out.chars = ParseRichText(utf8, s.color, s.richText);
  const float scale = font.ScaleFor(s.fontSize);
  // The descent is negative, so subtracting it adds: ascent 1900, descent -500 and gap 0 make 2400
  // font units before scaling.
  const float lineHeight = static_cast<float>(font.ascent() - font.descent() + font.lineGap()) * scale * s.lineSpacing;
  out.lineHeight = lineHeight;
  const Measurer m{font, scale, out.chars};
  const auto& cs = out.chars;
  const std::size_t n = cs.size();
  // With no positive width to fit, wrapping is off; otherwise nearly every character would land on
  // its own line.
  const bool wrap = s.wrap == HorizontalWrapMode::Wrap && s.width > 0;
  // A tiny tolerance keeps a text that fits exactly on one line.
  const float limit = s.width + 1e-3f;

  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t lineBegin = 0, i = 0;
  while (i < n) {
    if (cs[i].codepoint == '\n') {
      spans.emplace_back(lineBegin, i);
      // Skips the newline, which belongs to no line. A text ending in one therefore gets an empty
      // last line from the final span.
      lineBegin = ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && !IsSpace(cs[j].codepoint) && cs[j].codepoint != '\n') ++j;
    // The break goes before the word and leaves the spaces at the end of the old line, where Width
    // ignores them. With every character 10 wide and a width of 50, "one two" measures 70 at the
    // second word, so the lines are [0, 4) and [4, 7).
    if (wrap && lineBegin < i && m.Width(lineBegin, j) > limit) {
      spans.emplace_back(lineBegin, i);
      lineBegin = i;
    }
    // A word wider than the whole line is broken between characters.
    while (wrap && m.Width(lineBegin, j) > limit && j - lineBegin > 1) {
      // At least one character is taken each time, so the loop ends even if a single one is too
      // wide. At 10 per character and a width of 25, five letters split into 2, 2 and 1.
      std::size_t k = lineBegin + 1;
      while (k < j && m.Width(lineBegin, k + 1) <= limit) ++k;
      spans.emplace_back(lineBegin, k);
      lineBegin = k;
    }
    i = j;
    while (i < n && IsSpace(cs[i].codepoint)) ++i;
  }
  // Runs for empty text too, which gives one empty line with the height of a normal one.
  spans.emplace_back(lineBegin, n);

  const float ascent = static_cast<float>(font.ascent()) * scale;
  const float descent = static_cast<float>(-font.descent()) * scale;
  // Line spacing counts only between lines: three lines with line height 20, ascent 15 and descent
  // 4 take 2 * 20 + 19 = 59.
  const float total = spans.empty() ? 0 : lineHeight * static_cast<float>(spans.size() - 1) + ascent + descent;
  out.height = total;
  // Depends on TextAnchor listing its values row by row, three to a row: LowerCenter is 7, giving
  // column 1 and row 2.
  const int column = static_cast<int>(s.alignment) % 3;
  const int row = static_cast<int>(s.alignment) / 3;
  float top = s.y + s.height;
  // Text taller than the rectangle sticks out equally above and below.
  if (row == 1) top = s.y + s.height / 2 + total / 2;
  if (row == 2) top = s.y + total;

  float baseline = top - ascent;
  for (const auto& [b, e] : spans) {
    const float w = m.Width(b, e);
    out.width = std::max(out.width, w);
    float pen = s.x;
    // The width leaves out trailing spaces, so centred and right-aligned lines are placed by their
    // visible part.
    if (column == 1) pen = s.x + (s.width - w) / 2;
    if (column == 2) pen = s.x + s.width - w;
    out.lines.push_back({b, e, w, baseline});
    for (std::size_t k = b; k < e; ++k) {
      const float adv = m.Advance(k, b);
      const auto& g = font.GlyphFor(cs[k].codepoint);
      // Kerning is split from the advance because it shifts this glyph before it is drawn, while
      // the advance only moves the next one.
      const float kern = adv - static_cast<float>(g.advance) * scale;
      pen += kern;
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        out.quads.push_back({cs[k].codepoint, g.index, pen + static_cast<float>(g.x0) * scale,
                             baseline + static_cast<float>(g.y0) * scale, pen + static_cast<float>(g.x1) * scale,
                             baseline + static_cast<float>(g.y1) * scale, pen, baseline, cs[k].color});
      }
      pen += static_cast<float>(g.advance) * scale;
    }
    baseline -= lineHeight;
  }
  return out;
}

// Unlike Measurer::Width, this counts trailing spaces, and the whole text is treated as one line.
float MeasureText(std::string_view utf8, float fontSize, const Font& font) {
  const auto chars = ParseRichText(utf8, Color(1), false);
  const Measurer m{font, font.ScaleFor(fontSize), chars};
  float w = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) w += m.Advance(i, 0);
  return w;
}

}  // namespace engine
