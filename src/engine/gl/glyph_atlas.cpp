/*
 * Rasterises a glyph the first time it is asked for, uploads it into one shared texture and
 * remembers where it went, so later requests are a map lookup. Packing is by rows: a pen moves
 * right, then down by the tallest glyph of the row, and no glyph is freed singly. A caller that
 * meets a full atlas must draw whatever still refers to the texture before calling Clear, since
 * new glyphs then overwrite it.
 */
#include "engine/gl/glyph_atlas.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/font.h"

namespace engine {

GlyphAtlas::GlyphAtlas(int size) : size_(size) {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  std::vector<unsigned char> zero(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  // Glyphs land on whole pixels, so linear filtering only softens a glyph
  // drawn scaled (world canvases).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

GlyphAtlas::~GlyphAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

// An em of 13.4 becomes round(53.6) / 4 = 13.5; anything smaller than one pixel becomes 1.
float GlyphAtlas::QuantizeEm(float emPixels) { return std::max(1.0f, std::round(emPixels * 4) / 4); }

void GlyphAtlas::Clear() {
  entries_.clear();
  penX_ = penY_ = 1;
  rowHeight_ = 0;
  overflowed_ = false;
}

// The returned pointer stays good while glyphs are added, as map nodes do not move, but dies on
// Clear, which a change of font also triggers.
const GlyphAtlas::Entry* GlyphAtlas::Get(const Font& font, int glyphIndex, float emPixels) {
  if (font_ != &font) {
    Clear();
    font_ = &font;
  }
  const float em = QuantizeEm(emPixels);
  // A quantised em times 4 is whole, so 13.5 puts 54 in the upper half without loss.
  const std::uint64_t key = (static_cast<std::uint64_t>(em * 4) << 32) | static_cast<std::uint32_t>(glyphIndex);
  if (auto it = entries_.find(key); it != entries_.end()) return &it->second;

  const auto* info = static_cast<const stbtt_fontinfo*>(font.info());
  const float scale = font.ScaleFor(1) * em;  // pixels per font unit
  Entry e;
  stbtt_GetGlyphBitmapBox(info, glyphIndex, scale, scale, &e.x0, &e.y0, &e.x1, &e.y1);
  const int w = e.x1 - e.x0, h = e.y1 - e.y0;
  if (w <= 0 || h <= 0) return &entries_.emplace(key, e).first->second;
  // The overflow flag stays unset here, because starting over would not make room.
  if (w + 2 > size_ || h + 2 > size_) return nullptr;  // larger than the whole atlas
  if (penX_ + w + 1 > size_) {
    penX_ = 1;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  if (penY_ + h + 1 > size_) {
    overflowed_ = true;
    return nullptr;
  }
  std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  stbtt_MakeGlyphBitmap(info, bitmap.data(), w, h, w, scale, scale, glyphIndex);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Bitmap rows are packed without padding; the default alignment of 4 would skew odd widths.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, w, h, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  const float inv = 1.0f / static_cast<float>(size_);
  e.u0 = static_cast<float>(penX_) * inv;
  e.v0 = static_cast<float>(penY_) * inv;
  e.u1 = static_cast<float>(penX_ + w) * inv;
  e.v1 = static_cast<float>(penY_ + h) * inv;
  e.empty = false;
  penX_ += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
  return &entries_.emplace(key, e).first->second;
}

}  // namespace engine
