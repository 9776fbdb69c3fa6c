#pragma once
// Draws the interface: every active root canvas of the frame's engine, world
// and screen-space-camera canvases first (depth-tested against the scene, in
// sorting order), then the world canvases drawn on top (over the scene,
// farther first), then the screen overlays on top. Elements go in hierarchy
// order with their canvas groups' alpha multiplied in; images as their shapes
// (see ui_shapes.h) cut to their fill, texts as glyphs rasterised at the
// pixel size they are shown at; a selectable's tint colours its target
// graphic when both sit on the same object or the target lies below it.
#include <memory>
#include <string>

#include "engine/render/renderer.h"

namespace engine {

class OverlayBatch;
class GlyphAtlas;

class UiPass {
 public:
  static constexpr int kOrder = 1000;  // after the world-space effects

  // Null (with `error` set) when the GL objects cannot be made; needs the
  // renderer's context current, for its whole life. The glyph atlas is a
  // square texture of `atlasSize` pixels.
  static std::unique_ptr<UiPass> Create(std::string* error = nullptr, int atlasSize = 1024);
  ~UiPass();

  // Walks the canvases and keeps what they draw; true when it differs from
  // what was drawn last. DrawPrepared then draws it; Draw does both.
  bool Prepare(const FrameContext& ctx);
  void DrawPrepared(const FrameContext& ctx);
  void Draw(const FrameContext& ctx);

  // Elements drawn in the last frame (images and texts), for tests and benchmarks.
  int lastElements() const { return elements_; }
  const GlyphAtlas& atlas() const { return *atlas_; }

 private:
  UiPass() = default;
  struct Walker;
  void WalkCanvases(const FrameContext& ctx);
  std::unique_ptr<OverlayBatch> batch_;
  bool atlasFull_ = false;  // a recorded walk ran out of atlas space
  bool immediate_ = false;  // so many glyphs that the atlas starts over mid-draw
  std::unique_ptr<GlyphAtlas> atlas_;
  int elements_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
};

// Adds the interface pass to a renderer that draws pixels; returns its pass
// id (0 for a headless renderer or when it cannot be made, `error` says why).
int InstallUiPass(Renderer& renderer, std::string* error = nullptr);

}  // namespace engine
