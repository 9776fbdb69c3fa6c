/*
 * Walks each canvas's transform tree and turns its images and texts into triangles for an
 * OverlayBatch, with glyph bitmaps taken from a GlyphAtlas. Prepare records such a walk and tells
 * whether it differs from what was submitted last; DrawPrepared then submits it. When one frame's
 * glyphs overflow even an emptied atlas, the recording is dropped and DrawPrepared walks the
 * canvases itself, drawing as it goes. Prepare has to run first in a frame, because it chooses
 * between the two ways.
 */
#include "engine/gl/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>
#include <unordered_map>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/gl/glyph_atlas.h"
#include "engine/gl/overlay_batch.h"
#include "engine/render/ui_shapes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Canvas space (screen pixels of the layout) to clip space, at a depth.
glm::mat4 ScreenToClip(Vector2 screen, float ndcZ) {
  // The scale acts first, then the shift: on a screen 800 wide, x = 0, 400 and 800 become -1, 0
  // and 1. Neither side of the screen may be zero.
  glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(-1, -1, ndcZ));
  return glm::scale(m, glm::vec3(2 / screen.x, 2 / screen.y, 1));
}

}  // namespace

struct UiPass::Walker {
  UiPass& pass;
  const FrameContext& ctx;
  Canvas& canvas;
  glm::mat4 toClip{1};
  bool pixelSnap = false;  // screen overlays: glyphs on whole pixels
  // Filled as selectables are visited; an object's own are entered before its graphics and
  // children are drawn.
  std::unordered_map<const Graphic*, Color> tints;

  // Follows a local point through the placement, the clip transform and the perspective divide to
  // drawable pixels: a clip x of 0 on a width of 1920 lands on 960. A point with w near zero has
  // no usable projection and gives the origin.
  Vector2 ToPixels(const UiPlacement& p, Vector2 local) const {
    const glm::vec3 q = p.toSpace * glm::vec3(local, 1);
    const glm::vec4 clip = toClip * glm::vec4(q.x, q.y, 0, 1);
    if (std::abs(clip.w) < 1e-9f) return Vector2(0);
    const Vector2 ndc = Vector2(clip) / clip.w;
    return (ndc * 0.5f + 0.5f) * Vector2(static_cast<float>(ctx.width), static_cast<float>(ctx.height));
  }

  // Drawable pixels per local unit around a point.
  float PixelsPerUnit(const UiPlacement& p, Vector2 at) const {
    // The root of the area that one local unit square covers: steps of (2, 0) and (0, 2) give
    // sqrt(4) = 2. Rotation does not change it, and uneven scales are averaged geometrically.
    const Vector2 o = ToPixels(p, at), dx = ToPixels(p, at + Vector2(1, 0)) - o, dy = ToPixels(p, at + Vector2(0, 1)) - o;
    return std::sqrt(std::abs(dx.x * dy.y - dx.y * dy.x));
  }

  // The placement is applied here on the CPU, so that all elements of a canvas can share one
  // matrix and thus one run.
  static OverlayVertex V(const UiPlacement& p, Vector2 local, Color c, FillKind kind = FillKind::Flat,
                         Vector2 uv = Vector2(0)) {
    const glm::vec3 q = p.toSpace * glm::vec3(local, 1);
    return {glm::vec3(q.x, q.y, 0), uv, c, static_cast<float>(kind)};
  }

  void DrawImage(Image& img, const UiPlacement& p, Color c) {
    if (c.a <= 0) return;
    std::vector<Vector2> tris = SpriteTriangles(img.sprite, p.rect);
    if (img.type == ImageType::Filled && img.fillAmount() < 1) tris = ClipTriangles(tris, img.FilledPolygon());
    if (tris.empty()) return;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
      pass.batch_->Triangle(V(p, tris[i], c), V(p, tris[i + 1], c), V(p, tris[i + 2], c));
    ++pass.elements_;
  }

  void DrawText(Text& text, const UiPlacement& p, float alpha, Color tint) {
    const TextLayout& layout = text.layout();
    if (layout.quads.empty()) return;
    const float ppu = PixelsPerUnit(p, p.rect.center());
    const float em = text.fontSize * ppu;
    // Written as a negated test so that NaN is rejected too. Passing it also means ppu is not
    // zero, which the divisions below rely on.
    if (!(em >= 1) || em > 512) return;  // too small to read, or absurdly large
    const glm::mat3& m = p.toSpace;
    // Only text that is neither rotated nor mirrored is snapped, since a pixel offset can then be
    // turned into local units by dividing by ppu.
    const bool snap = pixelSnap && std::abs(m[0][1]) < 1e-5f && std::abs(m[1][0]) < 1e-5f && m[0][0] > 0 && m[1][1] > 0;
    const Font& font = Font::Default();
    bool any = false;
    for (const GlyphQuad& q : layout.quads) {
      Color c = q.color * tint;
      c.a *= alpha;
      if (c.a <= 0) continue;
      const GlyphAtlas::Entry* e = pass.atlas_->Get(font, q.glyphIndex, em);
      if (!e && pass.atlas_->overflowed() && pass.batch_->recording()) {
        // The runs kept so far read the atlas as it is: it cannot start over here.
        pass.atlasFull_ = true;
        // The walk carries on without this glyph; Prepare discards the result once it sees the
        // flag.
        continue;
      }
      if (!e && pass.atlas_->overflowed()) {
        // Full (many sizes during a tween): draw what the atlas holds, start it over.
        pass.batch_->Flush();
        // Must follow the Flush, as the waiting quads sample the glyphs dropped here.
        pass.atlas_->Clear();
        e = pass.atlas_->Get(font, q.glyphIndex, em);
      }
      // A glyph that does not fit even after the restart is still null here and is left out.
      if (!e || e->empty) continue;
      Vector2 pen(q.penX, q.baseline);
      if (snap) {
        const Vector2 px = ToPixels(p, pen);
        // A pen at pixel 10.3 should move by -0.3; with 2 pixels per unit that is -0.15 local
        // units.
        pen += (glm::round(px) - px) / ppu;
      }
      const float x0 = pen.x + static_cast<float>(e->x0) / ppu, x1 = pen.x + static_cast<float>(e->x1) / ppu;
      // The bitmap box counts y downwards and the canvas upwards, hence the subtraction: y0 = -12
      // at 2 pixels per unit puts the top 6 units above the baseline.
      const float yTop = pen.y - static_cast<float>(e->y0) / ppu, yBottom = pen.y - static_cast<float>(e->y1) / ppu;
      pass.batch_->Quad(V(p, {x0, yBottom}, c, FillKind::Glyph, {e->u0, e->v1}),
                        V(p, {x1, yBottom}, c, FillKind::Glyph, {e->u1, e->v1}),
                        V(p, {x1, yTop}, c, FillKind::Glyph, {e->u1, e->v0}),
                        V(p, {x0, yTop}, c, FillKind::Glyph, {e->u0, e->v0}));
      any = true;
    }
    if (any) ++pass.elements_;
  }

  // Draws an object before its children, so children and later siblings come out on top. The group
  // state is passed by value: what a group changes here reaches its own subtree but not its
  // siblings. Components are gone through twice because the rectangle, group alpha and tints must
  // be known before any graphic is drawn, whatever the component order.
  void Walk(Transform& t, const UiPlacement& parent, GroupState groups, bool root) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    for (const auto& c : go.components()) {
      Component* comp = c.get();
      if (auto* r = dynamic_cast<RectTransform*>(comp)) rt = r;
      // A switched-off nested canvas draws nothing below it.
      if (auto* nested = dynamic_cast<Canvas*>(comp); nested && !root && !nested->enabled()) return;
      if (auto* g = dynamic_cast<CanvasGroup*>(comp); g && g->enabled()) {
        if (g->ignoreParentGroups) groups = GroupState{};
        // Nested groups multiply: 0.5 above and 0.8 here give 0.4.
        groups.alpha *= g->alpha();
      }
      if (auto* s = dynamic_cast<Selectable*>(comp); s && s->enabled()) {
        const Graphic* target = s->targetGraphic.get();
        if (!target) target = go.GetComponent<Graphic>();
        if (target) tints[target] = s->tint();
      }
    }
    if (groups.alpha <= 0) return;  // nothing below shows
    // The root takes its placement from the canvas, so the parent placement passed for it is not
    // used.
    const UiPlacement here = root ? canvas.RootPlacement() : RectTransform::Child(parent, t, rt);
    for (const auto& c : go.components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->enabled()) continue;
      const auto it = tints.find(g);
      const Color tint = it != tints.end() ? it->second : Color(1);
      if (auto* img = dynamic_cast<Image*>(g)) {
        Color col = img->color * tint;
        col.a *= groups.alpha;
        DrawImage(*img, here, col);
      } else if (auto* text = dynamic_cast<Text*>(g)) {
        DrawText(*text, here, groups.alpha, tint);
      }
    }
    for (Transform* child : t.children()) Walk(*child, here, groups, false);
  }
};

std::unique_ptr<UiPass> UiPass::Create(std::string* error, int atlasSize) {
  std::unique_ptr<UiPass> p(new UiPass);
  p->batch_ = OverlayBatch::Create(error);
  if (!p->batch_) return nullptr;
  p->atlas_ = std::make_unique<GlyphAtlas>(atlasSize);
  p->batch_->atlasTexture(p->atlas_->texture());
  return p;
}

UiPass::~UiPass() = default;

// True means DrawPrepared has something new to draw. In the immediate way it is always true, as no
// recording remains to compare.
bool UiPass::Prepare(const FrameContext& ctx) {
  immediate_ = false;
  atlasFull_ = false;
  batch_->BeginRecording();
  WalkCanvases(ctx);
  if (atlasFull_) {
    // Full (many sizes during a tween): walk again on an empty atlas.
    batch_->DiscardRecording();
    atlas_->Clear();
    atlasFull_ = false;
    batch_->BeginRecording();
    WalkCanvases(ctx);
    if (atlasFull_) {
      // More than the whole atlas in one frame: drawn as it goes instead.
      batch_->DiscardRecording();
      immediate_ = true;
      return true;
    }
  }
  return batch_->EndRecording();
}

// May be called repeatedly after one Prepare: the recording is submitted again, or the canvases
// are walked again. In that second case nothing is being recorded, so DrawText may flush and
// restart the atlas midway.
void UiPass::DrawPrepared(const FrameContext& ctx) {
  if (immediate_) {
    WalkCanvases(ctx);
    return;
  }
  batch_->Submit();
}

void UiPass::Draw(const FrameContext& ctx) {
  Prepare(ctx);
  DrawPrepared(ctx);
}

void UiPass::WalkCanvases(const FrameContext& ctx) {
  elements_ = 0;
  // Leaving early keeps the recording empty, which still counts as a change if something was
  // submitted before.
  if (!ctx.engine || ctx.width <= 0 || ctx.height <= 0) return;
  // A new window size means new pixel sizes for every glyph.
  if (ctx.width != lastWidth_ || ctx.height != lastHeight_) {
    atlas_->Clear();
    lastWidth_ = ctx.width;
    lastHeight_ = ctx.height;
  }
  UiSystem& ui = UiSystem::For(*ctx.engine);
  // At least 1 each way, as ScreenToClip divides by it.
  const Vector2 screen = glm::max(ui.screenSize, Vector2(1));
  const float aspect = static_cast<float>(ctx.width) / static_cast<float>(ctx.height);

  for (Canvas* drawn : ui.DrawOrder()) {
    Canvas& canvas = *drawn;
    Walker w{*this, ctx, canvas};
    OverlayState state;
    if (canvas.drawnAsOverlay()) {
      w.toClip = ScreenToClip(screen, 0);
      w.pixelSnap = true;
    } else if (canvas.renderMode == RenderMode::ScreenSpaceCamera) {
      // Laid out on the screen, standing at planeDistance in front of its camera.
      const Camera& cam = *canvas.worldCamera;
      const CameraMatrices m = CameraMatricesFor(cam, aspect);
      // Outside the clip planes the whole canvas would be cut away: a planeDistance of 100 with
      // the far plane at 50 becomes 50.
      const float d = std::clamp(canvas.planeDistance, cam.nearClipPlane, cam.farClipPlane);
      // Projects a point straight ahead of the camera at that distance; its z / w is the one depth
      // the whole canvas is tested at, so nearer scene parts can cover it.
      const glm::vec4 clip = m.projection * glm::vec4(0, 0, -d, 1);
      w.toClip = ScreenToClip(screen, clip.z / clip.w);
      state.depthTest = true;
    } else {
      if (!ctx.camera) continue;
      w.toClip = ctx.matrices.viewProjection() * canvas.transform().localToWorldMatrix();
      state.depthTest = !canvas.drawnOnTop();
    }
    batch_->Begin(w.toClip, state);
    // Groups above the canvas's own object lie outside the walk, so their state is fetched here.
    const Transform* parent = canvas.transform().parent();
    try {
      w.Walk(canvas.transform(), UiPlacement{}, parent ? GroupStateOf(parent->gameObject()) : GroupState{}, true);
    } catch (...) {
      // One failing canvas does not stop the rest: the triangles it had already added are flushed
      // below, and the loop goes on.
      Log::CaughtException("UiPass.Draw");
    }
    batch_->Flush();
  }
}

// Returns 0 when no pass was added, either because the renderer draws no pixels or because the
// batch could not be built.
int InstallUiPass(Renderer& renderer, std::string* error) {
  if (!renderer.drawsPixels()) return 0;
  // Shared because both callbacks below hold the pass; it lives as long as either of them is kept.
  std::shared_ptr<UiPass> pass = UiPass::Create(error);
  if (!pass) return 0;
  return renderer.AddPass({"ui", UiPass::kOrder, [pass](const FrameContext& ctx) { pass->DrawPrepared(ctx); },
                           [pass](const FrameContext& ctx) { return pass->Prepare(ctx); }});
}

}  // namespace engine
