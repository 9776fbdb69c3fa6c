/*
 * Turns effect batches into camera-facing quads and draws them through an overlay batch. Each
 * frame the source fills the batches, Prepare records their quads and reports whether they
 * changed, and DrawPrepared submits the recording. Prepare must come first, since DrawPrepared
 * works only from what was recorded.
 */
#include "engine/gl/effects_pass.h"

#include "engine/gl/overlay_batch.h"

namespace engine {
namespace {

OverlayState StateFor(const Material* m) {
  OverlayState s;
  s.depthTest = true;
  if (!m) return s;  // soft alpha blending, no depth writes
  if (m->blended()) {
    s.srcBlend = m->srcBlend();
    s.dstBlend = m->dstBlend();
    s.premultiply = m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
    s.depthWrite = m->zWrite();
  } else {
    // Opaque and cut-out sprites keep their disc and hide what lies behind.
    s.blend = false;
    s.depthWrite = true;
    // Without alpha testing the cutoff is 0.5.
    s.cutoff = m->alphaTest() ? m->cutoff() : 0.5f;
  }
  return s;
}

}  // namespace

std::unique_ptr<EffectsPass> EffectsPass::Create(std::string* error) {
  std::unique_ptr<EffectsPass> p(new EffectsPass);
  p->batch_ = OverlayBatch::Create(error);
  if (!p->batch_) return nullptr;
  return p;
}

// Defined here because the header only forward-declares OverlayBatch, and unique_ptr needs the
// complete type to delete it.
EffectsPass::~EffectsPass() = default;

void EffectsPass::Draw(const FrameContext& ctx, std::vector<EffectBatch>& batches) {
  Prepare(ctx, batches);
  DrawPrepared(ctx);
}

// May run several times after one Prepare, once per changed screen area, so it must leave the
// recording intact.
void EffectsPass::DrawPrepared(const FrameContext& ctx) {
  const int depthWrites = batch_->depthWrites();
  batch_->Submit();
  // The flag makes the renderer redraw the whole scene next frame, because its kept depth no
  // longer matches the scene alone.
  if (batch_->depthWrites() != depthWrites) ctx.depthWritten = true;  // opaque sprites
}

bool EffectsPass::Prepare(const FrameContext& ctx, std::vector<EffectBatch>& batches) {
  sprites_ = 0;
  batch_->BeginRecording();
  Record(ctx, batches);
  return batch_->EndRecording();
}

void EffectsPass::Record(const FrameContext& ctx, std::vector<EffectBatch>& batches) {
  if (!ctx.camera || batches.empty()) return;
  const CameraMatrices& cam = ctx.matrices;
  const glm::mat4 eyeToWorld = glm::inverse(cam.view);
  // The first two columns of the inverse view are the camera's right and up axes in the world.
  const Vector3 right = glm::normalize(Vector3(eyeToWorld[0])), up = glm::normalize(Vector3(eyeToWorld[1]));
  auto depth = [&](const Vector3& p) { return glm::dot(p - cam.position, cam.forward); };

  struct Item {
    EffectBatch* batch;
    bool blended;
    float depth;
  };
  std::vector<Item> items;
  for (EffectBatch& b : batches) {
    Vector3 sum(0);
    std::size_t n = 0;
    for (const auto& p : b.billboards) sum += p.position, ++n;
    for (const auto& p : b.ribbon) sum += p.position, ++n;
    if (n == 0) continue;
    // A batch sorts as a whole by its average position: points at depths 4 and 8 place it at 6.
    items.push_back({&b, !b.material || b.material->blended(), depth(sum / static_cast<float>(n))});
  }
  // Opaque first, then the blended ones from the farthest.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.blended != b.blended) return !a.blended;
    // Opaque batches compare equal, so the stable sort keeps them in the source's order.
    return a.blended && a.depth > b.depth;
  });

  const glm::mat4 vp = cam.viewProjection();
  for (const Item& it : items) {
    EffectBatch& b = *it.batch;
    const glm::vec4 tint = b.material ? b.material->color : glm::vec4(1);
    batch_->Begin(vp, StateFor(b.material));
    // Blending depends on order within a batch too; this reorders the caller's billboards in
    // place.
    if (it.blended)
      std::stable_sort(b.billboards.begin(), b.billboards.end(),
                       [&](const EffectBillboard& x, const EffectBillboard& y) { return depth(x.position) > depth(y.position); });
    for (const EffectBillboard& p : b.billboards) {
      const glm::vec4 c = p.color * tint;
      if (c.a <= 0 || p.size <= 0) continue;
      const Vector3 r = right * (p.size / 2), u = up * (p.size / 2);
      const float k = static_cast<float>(FillKind::Sprite);
      batch_->Quad({p.position - r - u, {0, 0}, c, k}, {p.position + r - u, {1, 0}, c, k},
                   {p.position + r + u, {1, 1}, c, k}, {p.position - r + u, {0, 1}, c, k});
      ++sprites_;
    }
    const auto& pts = b.ribbon;
    // Writing i + 1 avoids unsigned wrap-around on an empty ribbon. Five points give four quads, a
    // single point none.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      // Each point's side vector lies across the trail, facing the camera.
      auto side = [&](std::size_t k) {
        // The direction runs from the previous to the next point, clamped at the ends: of three
        // points, the middle one uses 2 minus 0 and the first 1 minus 0. Neighbouring quads thus
        // share the same side vector and meet without gaps.
        const Vector3 along = pts[std::min(k + 1, pts.size() - 1)].position - pts[k > 0 ? k - 1 : 0].position;
        Vector3 s = glm::cross(along, cam.position - pts[k].position);
        const float len = glm::length(s);
        // The cross product vanishes when points coincide or the trail runs straight at the eye;
        // the camera's right axis then avoids dividing by zero.
        s = len > 1e-6f ? s / len : right;
        return s * (pts[k].width / 2);
      };
      const Vector3 s0 = side(i), s1 = side(i + 1);
      const glm::vec4 c0 = pts[i].color * tint, c1 = pts[i + 1].color * tint;
      const float k = static_cast<float>(FillKind::Flat);
      batch_->Quad({pts[i].position - s0, {0, 0}, c0, k}, {pts[i + 1].position - s1, {0, 0}, c1, k},
                   {pts[i + 1].position + s1, {0, 0}, c1, k}, {pts[i].position + s0, {0, 0}, c0, k});
    }
    batch_->Flush();
  }
}

int InstallEffectsPass(Renderer& renderer, EffectsSource source, std::string* error) {
  if (!renderer.drawsPixels() || !source) return 0;
  std::shared_ptr<EffectsPass> pass = EffectsPass::Create(error);
  if (!pass) return 0;
  // Shared ownership keeps the vector alive inside the stored callback after this function
  // returns.
  auto batches = std::make_shared<std::vector<EffectBatch>>();  // reused frame to frame
  return renderer.AddPass({"effects", EffectsPass::kOrder, [pass](const FrameContext& ctx) { pass->DrawPrepared(ctx); },
                           [pass, batches, source](const FrameContext& ctx) {
                             batches->clear();
                             source(ctx, *batches);
                             return pass->Prepare(ctx, *batches);
                           }});
}

}  // namespace engine
