#pragma once
// Glyphs of the interface font rasterised with stb_truetype at the pixel size
// they are shown at, packed into one 8-bit GL texture. Sizes are rounded to a
// quarter pixel so a resize or a tween re-rasterises only what it needs; a
// full atlas is started over by its user.
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

class Font;

class GlyphAtlas {
 public:
  struct Entry {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v0 at the bitmap's top
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;    // bitmap box in pixels from the pen, y down
    bool empty = true;                     // nothing to draw (a space)
  };

  explicit GlyphAtlas(int size = 1024);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The pixel size actually used for an em of `emPixels`.
  static float QuantizeEm(float emPixels);
  // The glyph at an em size in pixels (quantised); null when it does not fit
  // (overflowed() then says the atlas is full: draw what uses it, Clear, ask again).
  const Entry* Get(const Font& font, int glyphIndex, float emPixels);
  // Drops every glyph (after a window size change).
  void Clear();

  bool overflowed() const { return overflowed_; }
  unsigned texture() const { return texture_; }
  int size() const { return size_; }
  std::size_t glyphCount() const { return entries_.size(); }

 private:
  int size_;
  unsigned texture_ = 0;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  bool overflowed_ = false;
  std::unordered_map<std::uint64_t, Entry> entries_;
  const Font* font_ = nullptr;
};

}  // namespace engine
