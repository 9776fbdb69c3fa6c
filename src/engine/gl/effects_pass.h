#pragma once
// Draws effect batches (see effect_batch.h) through GL: particles as
// camera-facing soft round sprites and trails as ribbons, with their
// material's colour, opacity and blend mode (no material: soft alpha
// blending). Blended batches go back to front.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/effect_batch.h"
#include "engine/render/renderer.h"

namespace engine {

class OverlayBatch;

class EffectsPass {
 public:
  static constexpr int kOrder = 100;  // world-space, before the interface

  static std::unique_ptr<EffectsPass> Create(std::string* error = nullptr);
  ~EffectsPass();

  // Keeps what the batches draw; true when it differs from what was drawn
  // last. DrawPrepared then draws it; Draw does both.
  bool Prepare(const FrameContext& ctx, std::vector<EffectBatch>& batches);
  void DrawPrepared(const FrameContext& ctx);
  void Draw(const FrameContext& ctx, std::vector<EffectBatch>& batches);
  int lastSprites() const { return sprites_; }

 private:
  EffectsPass() = default;
  void Record(const FrameContext& ctx, std::vector<EffectBatch>& batches);
  std::unique_ptr<OverlayBatch> batch_;
  int sprites_ = 0;
};

// Adds the effects pass, drawing what `source` gives each frame; returns its
// pass id (0 for a headless renderer or when it cannot be made).
int InstallEffectsPass(Renderer& renderer, EffectsSource source, std::string* error = nullptr);

}  // namespace engine
