#include "engine/gl/gl_renderer.h"
#include "engine/gl/gl_program.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace engine {
namespace {

// Lighting works in world space. uNormalMatrix is the inverse transpose of the model matrix, which
// keeps normals at right angles to a surface that is scaled unevenly.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalBias;
out vec3 vNormal;
out vec4 vLightPosition;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  vNormal = n;
  // Offsetting along the normal keeps lit faces out of their own shadow.
  vLightPosition = uLightViewProjection * vec4(world.xyz + n * uNormalBias, 1.0);
  gl_Position = uViewProjection * world;
}
)";

// The shadow dims the light's share only, never the ambient one, and a point outside the map
// counts as lit. The ambient colour follows the normal's height: straight up gives the sky colour,
// straight down the ground colour, sideways an even mix. Faces turned away from the light skip the
// lookup, as they get nothing from it anyway.
const char* kLitFragment = R"(
in vec3 vNormal;
in vec4 vLightPosition;
uniform vec4 uColor;
uniform vec3 uLightTravel;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uShadowMode;  // 0 none, 1 hard, 2 soft
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform int uPremultiply;
uniform int uOpaque;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float ShadowTerm() {
  if (uShadowMode == 0) return 1.0;
  vec3 p = vLightPosition.xyz / vLightPosition.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  if (uShadowMode == 1) return texture(uShadowMap, p);
  // Four linear comparison taps, one texel off the centre each way: each
  // averages a 2x2 block, so together they cover a 4x4 block.
  vec2 d = uShadowTexel;
  float sum = texture(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), p.z)) +
              texture(uShadowMap, vec3(p.xy + vec2(d.x, d.y), p.z));
  return sum * 0.25;
}

void main() {
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, -uLightTravel), 0.0);
  float shadow = ndl > 0.0 ? mix(1.0, ShadowTerm(), uShadowStrength) : 1.0;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 rgb = clamp(uColor.rgb * (ambient + uLightColor * ndl * shadow), 0.0, 1.0);
  float a = uOpaque == 1 ? 1.0 : uColor.a;
  if (uPremultiply == 1) rgb *= a;
  fragColor = vec4(rgb, a);
}
)";

// Positions must go through the same light matrix as the lookups in the lit shader, or shadows
// would shift away from their casters.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Nothing to write: the shadow framebuffer has depth and no colour.
const char* kDepthFragment = R"(
void main() {}
)";

// Edge smoothing of the drawn scene (in the manner of FXAA): where the
// luminance changes across a pixel, blend along the edge's direction; other
// pixels are left as they are. Far cheaper than multisampling on a software
// rasteriser for the same edges.
const char* kEdgeVertex = R"(
void main() {
  // One triangle over the whole target.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A pixel stays as it is when the contrast around it is low: with a brightest luma of 0.8 the
// limit is 0.1. Otherwise it is blended along the edge. `dir` is held to 8 texels and the farthest
// tap takes half of it, so reads reach 4 texels plus one for linear filtering, which kEdgeReach
// must cover. If the wide blend `b` leaves the luma range of the neighbourhood it has crossed
// another edge, and the narrow blend `a` is used.
const char* kEdgeFragment = R"(
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 uv = gl_FragCoord.xy * uTexel;
  // Unfiltered reads for the test: most pixels stop after it.
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uScene, 0) - 1;
  vec4 m = texelFetch(uScene, at, 0);
  float nw = Luma(texelFetch(uScene, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float ne = Luma(texelFetch(uScene, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float sw = Luma(texelFetch(uScene, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float se = Luma(texelFetch(uScene, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float lm = Luma(m.rgb);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.0312, hi * 0.125)) {
    fragColor = m;
    return;
  }
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uScene, uv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uScene, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uScene, uv - dir * 0.5).rgb + texture(uScene, uv + dir * 0.5).rgb);
  float lb = Luma(b);
  fragColor = vec4(lb < lo || lb > hi ? a : b, m.a);
}
)";

// Marks (in the stencil) the pixels the edge filter changes: the same test.
const char* kEdgeMarkFragment = R"(
uniform sampler2D uScene;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uScene, 0) - 1;
  float lm = Luma(texelFetch(uScene, at, 0).rgb);
  float nw = Luma(texelFetch(uScene, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float ne = Luma(texelFetch(uScene, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float sw = Luma(texelFetch(uScene, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float se = Luma(texelFetch(uScene, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.0312, hi * 0.125)) discard;
  fragColor = vec4(0.0);
}
)";

// The finished picture, pixel for pixel, into the window.
const char* kShowFragment = R"(
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = vec4(texelFetch(uImage, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }
)";

// Vertices are drawn without an index buffer, so `count` is the number of vertices, three to a
// triangle.
struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

// Pixels [x0, x1) x [y0, y1) of a target, from its bottom-left corner.
struct PixelRect {
  // All zeros is an empty rectangle, so a default one covers nothing.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  // Widened before multiplying, so a large target does not overflow int.
  long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  // The far sides are exclusive: [0, 10) and [10, 20) touch without overlapping.
  bool Overlaps(const PixelRect& o) const {
    return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  // An empty side is passed over; its zeros would otherwise stretch the result to the target's
  // corner.
  PixelRect Union(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  // Grows by d and cuts to the target. With d = 0 it only cuts, and a rectangle wholly outside
  // comes out empty.
  PixelRect Grown(int d, int w, int h) const {
    if (empty()) return *this;
    return {std::max(x0 - d, 0), std::max(y0 - d, 0), std::min(x1 + d, w), std::min(y1 + d, h)};
  }
  bool operator==(const PixelRect&) const = default;
};

// The pixels of a w x h target that points seen through `toClip` can cover:
// the whole target when one lies behind the eye.
PixelRect Footprint(const glm::mat4& toClip, const glm::vec3* points, int count, int w, int h) {
  // Starts inside out, so the first point sets both ends. With no points it stays that way and the
  // result is empty.
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < count; ++i) {
    const glm::vec4 c = toClip * glm::vec4(points[i], 1);
    // Behind the eye the division by w would turn the point over and give a wrong extent. The
    // negated test also catches a w that is not a number.
    if (!(c.w > 1e-6f)) return {0, 0, w, h};
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    lo = glm::min(lo, ndc);
    hi = glm::max(hi, ndc);
  }
  if (!(lo.x <= hi.x && lo.y <= hi.y)) return {};
  const glm::vec2 size(static_cast<float>(w), static_cast<float>(h));
  // Clamped before the cast to int, since a point just in front of the eye can land at a
  // coordinate int cannot hold. For w = 100, an x from -1 to 0 gives 0 to 50 here, -1 to 51 after
  // rounding outwards, and 0 to 51 once cut to the target.
  const glm::vec2 a = glm::clamp((lo * 0.5f + 0.5f) * size, glm::vec2(-1), size + 1.0f);
  const glm::vec2 b = glm::clamp((hi * 0.5f + 0.5f) * size, glm::vec2(-1), size + 1.0f);
  // A pixel is covered when its centre is: one more on each side for rounding.
  PixelRect r{static_cast<int>(std::floor(a.x)) - 1, static_cast<int>(std::floor(a.y)) - 1,
              static_cast<int>(std::ceil(b.x)) + 1, static_cast<int>(std::ceil(b.y)) + 1};
  return r.Grown(0, w, h);
}

// The corners of the part of a box (corner i has bit 0, 1, 2 for its far x, y,
// z side) whose x and y lie in [lo, hi] and z at least zLo: its faces cut by
// the column's sides and floor. Empty when they do not meet.
std::vector<glm::vec3> CutToColumn(const std::array<glm::vec3, 8>& box, glm::vec2 lo, glm::vec2 hi, float zLo) {
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  std::vector<glm::vec3> out;
  std::vector<glm::vec3> poly, next;
  for (const auto& face : kFaces) {
    poly.clear();
    for (int k : face) poly.push_back(box[static_cast<std::size_t>(k)]);
    // Keep where axis `a` is on the side `sign` of `bound`.
    auto clip = [&](int a, float bound, float sign) {
      next.clear();
      for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::vec3& p = poly[i];
        const glm::vec3& q = poly[(i + 1) % poly.size()];
        const float dp = (p[a] - bound) * sign, dq = (q[a] - bound) * sign;
        if (dp >= 0) next.push_back(p);
        if ((dp >= 0) != (dq >= 0)) next.push_back(p + (q - p) * (dp / (dp - dq)));
      }
      poly.swap(next);
    };
    clip(0, lo.x, 1);
    clip(0, hi.x, -1);
    clip(1, lo.y, 1);
    clip(1, hi.y, -1);
    clip(2, zLo, 1);
    out.insert(out.end(), poly.begin(), poly.end());
  }
  return out;
}

// A few rectangles that cover what changed; overlapping ones merge, and past
// a dozen or so the closest ones do (drawing many small ones again costs
// less than one box around them).
class DirtyRegion {
 public:
  void Add(PixelRect r) {
    if (r.empty()) return;
    for (bool merged = true; merged;) {
      merged = false;
      for (std::size_t i = 0; i < rects_.size(); ++i)
        if (rects_[i].Overlaps(r)) {
          r = r.Union(rects_[i]);
          rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
          merged = true;
          break;
        }
    }
    rects_.push_back(r);
    if (rects_.size() <= kMost) return;
    // The two whose bounding box adds the least merge: things far apart
    // stay apart.
    std::size_t bi = 0, bj = 1;
    long long best = -1;
    for (std::size_t i = 0; i < rects_.size(); ++i)
      for (std::size_t j = i + 1; j < rects_.size(); ++j) {
        const long long grow = rects_[i].Union(rects_[j]).area() - rects_[i].area() - rects_[j].area();
        if (best < 0 || grow < best) best = grow, bi = i, bj = j;
      }
    const PixelRect merged = rects_[bi].Union(rects_[bj]);
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bj));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bi));
    Add(merged);  // it may now overlap others
  }
  const std::vector<PixelRect>& rects() const { return rects_; }
  bool empty() const { return rects_.empty(); }
  long long area() const {
    long long a = 0;
    for (const PixelRect& r : rects_) a += r.area();
    return a;
  }
  void Clear() { rects_.clear(); }

 private:
  static constexpr std::size_t kMost = 16;
  std::vector<PixelRect> rects_;
};

// The light's box, kept while what the shadows need lies inside it and it is
// not much larger: a camera or a caster that moves a little then leaves the
// shadow map's texels where they were, and only what moved is drawn again.
struct LightBox {
  // The bounds are measured in the view of a light with this direction, so they mean nothing for
  // another one.
  glm::vec3 travel{0};
  glm::vec2 lo{0}, hi{0};
  float zNear = 0, zFar = 0;  // along the light's view axis
  bool valid = false;
};

// Rebuilt every frame. The pointers are borrowed from the scene and used within the frame; the
// corner order is the one CutToColumn expects.
struct DrawItem {
  const MeshRenderer* renderer;
  int part;                  // its index among the renderer's parts
  PrimitiveType primitive;   // one part of the renderer's mesh
  const Material* material;  // the part's slot
  glm::mat4 model;
  glm::mat3 normalMatrix;
  float distance;  // along the camera's forward axis
  int queue;
  bool mirrored;  // a negative scale turns the winding around
  std::array<glm::vec3, 8> corners{};  // of the part's box, in the world
  PixelRect screen;                    // pixels it can cover
};

// Everything of an item the scene pass reads: the same state draws the same
// pixels.
struct ItemLook {
  // A new property read by the scene pass has to be added here and in Of(), or changing it would
  // leave old pixels on the screen. The pointers kept from an earlier frame are compared but not
  // followed.
  const MeshRenderer* renderer;
  int part;
  const Material* material;
  PrimitiveType primitive;
  glm::mat4 model;
  glm::vec4 color;
  int queue, srcBlend, dstBlend;
  bool blended, zWrite, premultiply, castShadows, receiveShadows;
  bool operator==(const ItemLook&) const = default;

  // The material's values are copied next to its pointer, so a material edited in place is
  // noticed.
  static ItemLook Of(const DrawItem& it) {
    const Material& m = *it.material;
    return {it.renderer, it.part, it.material, it.primitive, it.model, m.color, it.queue, m.srcBlend(), m.dstBlend(),
            m.blended(), m.zWrite(), m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), it.renderer->castShadows,
            it.renderer->receiveShadows};
  }
};

// What an item was when last drawn.
struct DrawnItem {
  ItemLook look;
  PixelRect screen;  // in the target
  PixelRect light;   // in the shadow map, when it casts
  float lightNear = 0;  // its nearest depth seen from the light
  bool caster = false;
  bool same = false;  // drawn the same in the frame before
};

// Names a part from frame to frame; the same renderer and part index is taken to be the same item.
struct ItemKey {
  const MeshRenderer* renderer;
  int part;
  bool operator==(const ItemKey&) const = default;
};
struct ItemKeyHash {
  std::size_t operator()(const ItemKey& k) const {
    return std::hash<const void*>()(k.renderer) * 31u + static_cast<std::size_t>(k.part);
  }
};

// How far (in pixels) a change of the scene reaches through the edge filter,
// and (in shadow-map texels) a change of the map through the soft taps and
// the normal offset of the lookups.
constexpr int kEdgeReach = 6;
constexpr int kShadowReach = 6;
// And (in the light's depth, -1 to 1 across its box) how much nearer the
// light than a caster its change can show, through the offsets of casters
// and lookups: generous, those are a few texels deep.
constexpr float kShadowDepthReach = 0.02f;

}  // namespace

std::vector<ShaderSources> RendererShaders() {
  return {{"lit", kLitVertex, kLitFragment},
          {"depth", kDepthVertex, kDepthFragment},
          {"edge", kEdgeVertex, kEdgeFragment},
          {"edge mark", kEdgeVertex, kEdgeMarkFragment},
          {"show", kEdgeVertex, kShowFragment}};
}

struct GLRenderer::State {
  GLuint lit = 0, depth = 0, edge = 0, edgeMark = 0, show = 0;
  GLint edgeScene = -1, edgeTexel = -1, edgeMarkScene = -1, showImage = -1;
  // Create fills these by position, so the order here and the order of names there must stay the
  // same.
  struct {
    GLint model, normalMatrix, viewProjection, lightViewProjection, normalBias, color, lightTravel, lightColor,
        ambientSky, ambientGround, shadowMode, shadowStrength, shadowTexel, premultiply, opaque, shadowMap;
  } u{};
  GLint depthModel = -1, depthLightViewProjection = -1;
  // Indexed by the value of PrimitiveType.
  std::array<GpuMesh, 6> meshes{};

  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  // The shadow map holds the casters of `drawn` under drawnLight while
  // shadowDrawn; what moved is drawn again in its own texels.
  glm::mat4 drawnLight{0};
  bool shadowDrawn = false;
  LightBox lightBox;

  // The scene is drawn into sceneFbo, smoothed into resolveFbo by the edge
  // filter, and the passes draw on top there; both share one depth-stencil.
  GLuint sceneFbo = 0, sceneColor = 0, depthStencil = 0;
  GLuint resolveFbo = 0, resolveColor = 0;
  // The smoothed scene alone, kept: a frame draws again only the pixels that
  // a change reaches, and the passes on a copy of it.
  GLuint smoothFbo = 0, smoothColor = 0;
  std::vector<unsigned char> sceneKey, drawnSceneKey;  // what every pixel reads
  bool sceneKept = false;
  bool depthDirty = false;  // the passes wrote depth over the scene's
  std::unordered_map<ItemKey, DrawnItem, ItemKeyHash> drawn;
  std::vector<ItemKey> drawnOrder;
  GLuint edgeVao = 0;
  int targetW = 0, targetH = 0;
  bool hasFrame = false;
  bool pictureChanged = false;  // by the last frame
  std::vector<glm::ivec4> changedAreas;  // of the window's framebuffer, by the last frame
  bool windowKeepsPicture = false;
  int drawCalls = 0;
  long long wholeFrames = 0;

  // Kept between frames so that their storage is reused.
  std::vector<DrawItem> opaque, blended;
  std::vector<ItemKey> order;
  DirtyRegion screenDirty, lightDirty;

  // The kept picture goes with the targets, so sceneKept is cleared and the next frame is drawn
  // whole. The zeroed size makes EnsureTargets build them again.
  void DeleteTargets() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (smoothFbo) glDeleteFramebuffers(1, &smoothFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (resolveColor) glDeleteTextures(1, &resolveColor);
    // These two are renderbuffers, the others textures.
    GLuint rbs[] = {depthStencil, smoothColor};
    for (GLuint rb : rbs)
      if (rb) glDeleteRenderbuffers(1, &rb);
    sceneFbo = sceneColor = depthStencil = resolveFbo = resolveColor = smoothFbo = smoothColor = 0;
    sceneKept = false;
    targetW = targetH = 0;
  }

  bool EnsureTargets(int w, int h) {
    if (w == targetW && h == targetH && sceneFbo) return true;
    DeleteTargets();
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);

    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glGenTextures(1, &sceneColor);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    const bool sceneOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    // A texture: it is shown by drawing it, which the software rasteriser
    // does faster than a blit into the window's format.
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    const bool resolveOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glGenFramebuffers(1, &smoothFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, smoothFbo);
    glGenRenderbuffers(1, &smoothColor);
    glBindRenderbuffer(GL_RENDERBUFFER, smoothColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, smoothColor);
    // Its stencil marks where the edge filter draws (the depth is not touched).
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    const bool smoothOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!sceneOk || !resolveOk || !smoothOk) {
      Log::Error("Renderer: cannot make a {}x{} render target", w, h);
      DeleteTargets();
      return false;
    }
    targetW = w;
    targetH = h;
    return true;
  }

  // Leaves a map of the asked size alone. Otherwise the old one is freed and its content counts as
  // lost, so the next shadow pass draws all of it.
  bool EnsureShadowMap(int size) {
    if (size == shadowSize && shadowFbo) return true;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowFbo = shadowTex = 0;
    shadowSize = 0;
    shadowDrawn = false;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // In compare mode a lookup through sampler2DShadow returns the result of the depth test: 1
    // where the point is no farther from the light than the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing to and reading from colour are both switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      Log::Error("Renderer: cannot make a {} shadow map; shadows are off", size);
      // shadowSize is still 0 here, so a later call frees these objects and tries again.
      return false;
    }
    shadowSize = size;
    return true;
  }

  // The finished picture into the window's framebuffer, where `area` says.
  void Show(int w, int h, const PixelRect& area) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const bool whole = area == PixelRect{0, 0, w, h};
    if (whole) glDisable(GL_SCISSOR_TEST);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return;
    if (!whole) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    }
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(show);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glUniform1i(showImage, 0);
    glBindVertexArray(edgeVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
  }

  // Counts mesh draws only; the full-target triangles of the filter and the final copy call GL
  // directly.
  void Draw(PrimitiveType t) {
    const GpuMesh& m = meshes[static_cast<std::size_t>(t)];
    glBindVertexArray(m.vao);
    glDrawArrays(GL_TRIANGLES, 0, m.count);
    ++drawCalls;
  }
};

GLRenderer::GLRenderer() : s_(std::make_unique<State>()) {}

std::unique_ptr<GLRenderer> GLRenderer::Create(int width, int height, std::string* error) {
  std::string err;
  auto fail = [&](std::string message) -> std::unique_ptr<GLRenderer> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major * 10 + minor < 33) return fail("OpenGL 3.3 is needed; the context offers " + std::to_string(major) + "." +
                                          std::to_string(minor));
  std::unique_ptr<GLRenderer> r(new GLRenderer());
  State& s = *r->s_;
  s.lit = LinkProgram(kLitVertex, kLitFragment, err);
  if (!s.lit) return fail(err);
  s.depth = LinkProgram(kDepthVertex, kDepthFragment, err);
  if (!s.depth) return fail(err);
  auto loc = [&](const char* name) { return glGetUniformLocation(s.lit, name); };
  s.u = {loc("uModel"),          loc("uNormalMatrix"), loc("uViewProjection"), loc("uLightViewProjection"),
         loc("uNormalBias"),     loc("uColor"),        loc("uLightTravel"),    loc("uLightColor"),
         loc("uAmbientSky"),     loc("uAmbientGround"), loc("uShadowMode"),    loc("uShadowStrength"),
         loc("uShadowTexel"),    loc("uPremultiply"),  loc("uOpaque"),         loc("uShadowMap")};
  s.edge = LinkProgram(kEdgeVertex, kEdgeFragment, err);
  if (!s.edge) return fail(err);
  s.edgeScene = glGetUniformLocation(s.edge, "uScene");
  s.edgeMark = LinkProgram(kEdgeVertex, kEdgeMarkFragment, err);
  if (!s.edgeMark) return fail(err);
  s.edgeMarkScene = glGetUniformLocation(s.edgeMark, "uScene");
  s.show = LinkProgram(kEdgeVertex, kShowFragment, err);
  if (!s.show) return fail(err);
  s.showImage = glGetUniformLocation(s.show, "uImage");
  s.edgeTexel = glGetUniformLocation(s.edge, "uTexel");
  glGenVertexArrays(1, &s.edgeVao);
  s.depthModel = glGetUniformLocation(s.depth, "uModel");
  s.depthLightViewProjection = glGetUniformLocation(s.depth, "uLightViewProjection");

  for (int i = 0; i < 6; ++i) {
    const MeshData& mesh = PrimitiveMesh(static_cast<PrimitiveType>(i));
    GpuMesh& g = s.meshes[static_cast<std::size_t>(i)];
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    g.count = static_cast<GLsizei>(mesh.vertices.size());
  }
  glBindVertexArray(0);
  r->Resize(width, height, 1);
  if (!s.EnsureTargets(r->width_, r->height_)) return fail("cannot make the render target");
  return r;
}

GLRenderer::~GLRenderer() {
  State& s = *s_;
  s.DeleteTargets();
  if (s.shadowFbo) glDeleteFramebuffers(1, &s.shadowFbo);
  if (s.shadowTex) glDeleteTextures(1, &s.shadowTex);
  for (auto& m : s.meshes) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
  }
  if (s.edgeVao) glDeleteVertexArrays(1, &s.edgeVao);
  if (s.edge) glDeleteProgram(s.edge);
  if (s.edgeMark) glDeleteProgram(s.edgeMark);
  if (s.show) glDeleteProgram(s.show);
  if (s.lit) glDeleteProgram(s.lit);
  if (s.depth) glDeleteProgram(s.depth);
}

// No target is remade here; RenderFrame does that through EnsureTargets when it next runs.
void GLRenderer::Resize(int width, int height, float pixelScale) { Renderer::Resize(width, height, pixelScale); }

int GLRenderer::lastDrawCalls() const { return s_->drawCalls; }
bool GLRenderer::pictureChanged() const { return s_->pictureChanged; }

bool GLRenderer::ShowAgain() {
  if (!s_->hasFrame) return false;
  s_->Show(s_->targetW, s_->targetH, {0, 0, s_->targetW, s_->targetH});
  s_->changedAreas.assign(1, {0, 0, s_->targetW, s_->targetH});
  return true;
}

void GLRenderer::windowKeepsPicture(bool keeps) {
  if (keeps && !s_->windowKeepsPicture) s_->hasFrame = false;  // what it holds is not known
  s_->windowKeepsPicture = keeps;
}

const std::vector<glm::ivec4>& GLRenderer::changedAreas() const { return s_->changedAreas; }
long long GLRenderer::wholeFrames() const { return s_->wholeFrames; }

namespace {

// Starts inside out, so the first point sets both ends, and it counts as empty until then.
struct Box {
  glm::vec3 min{1e30f}, max{-1e30f};
  void Add(const glm::vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  bool empty() const { return min.x > max.x; }
};

// The light's view and an orthographic box around what can cast or receive
// shadows within the shadow distance of the camera.
bool FitLight(const glm::vec3& travel, const CameraMatrices& cam, const Camera& camera, float aspect,
              const std::vector<DrawItem>& items, LightBox& kept, glm::mat4& lightViewProjection,
              glm::vec2& texelWorld) {
  // lookAt fails when the up axis is parallel to the view direction, so a nearly vertical light
  // uses z instead.
  const glm::vec3 up = std::abs(travel.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The light's eye stays at the world's origin, so the view depends on its direction alone. That
  // makes a box kept from an earlier frame comparable with what this frame needs.
  const glm::mat4 lightView = glm::lookAt(glm::vec3(0), travel, up);
  const float farClip = std::min(camera.farClipPlane, QualitySettings::shadowDistance());
  // A shadow distance that ends before the near plane leaves nothing to shade.
  if (!(farClip > camera.nearClipPlane)) return false;
  const glm::mat4 inv =
      glm::inverse(CameraProjectionMatrix(camera.fieldOfView, aspect, camera.nearClipPlane, farClip) * cam.view);
  Box frustum;
  for (int i = 0; i < 8; ++i) {
    // The eight corners of clip space taken back to the world; the division by w undoes the
    // perspective.
    glm::vec4 p = inv * glm::vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1);
    frustum.Add(glm::vec3(lightView * glm::vec4(glm::vec3(p) / p.w, 1)));
  }
  Box scene;
  for (const DrawItem& it : items) {
    glm::vec3 mn, mx;
    it.renderer->WorldBounds(mn, mx);
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 c((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
      scene.Add(glm::vec3(lightView * glm::vec4(c, 1)));
    }
  }
  if (scene.empty()) return false;
  // Sideways the box covers just what both the camera's range and the scene contain, which spends
  // the map's texels where they can be seen.
  const glm::vec2 lo = glm::max(glm::vec2(frustum.min), glm::vec2(scene.min));
  const glm::vec2 hi = glm::min(glm::vec2(frustum.max), glm::vec2(scene.max));
  if (lo.x >= hi.x || lo.y >= hi.y) return false;
  const float pad = 0.5f;
  const glm::vec2 needLo = lo - pad, needHi = hi + pad;
  // In depth the whole scene is kept, because a caster outside the camera's view can still throw a
  // shadow into it. The view looks down negative z: a scene from -10 to -2 needs a near of 1.5 and
  // a far of 10.5.
  const float needNear = -scene.max.z - pad, needFar = -scene.min.z + pad;
  const glm::vec2 needSize = needHi - needLo;
  // A need of 10 units gives a box of 10.6. It is kept until something sticks out of it or the
  // need falls below about 8.8, where the box would be more than 1.2 times too wide.
  const bool fits = kept.valid && kept.travel == travel && glm::all(glm::lessThanEqual(kept.lo, needLo)) &&
                    glm::all(glm::greaterThanEqual(kept.hi, needHi)) && kept.zNear <= needNear && kept.zFar >= needFar &&
                    glm::all(glm::lessThanEqual(kept.hi - kept.lo, needSize * 1.2f));
  if (!fits) {
    // A margin of a few per cent: shadows as sharp to the eye, and room to move.
    constexpr float kMargin = 0.03f;
    kept.travel = travel;
    kept.lo = needLo - needSize * kMargin;
    kept.hi = needHi + needSize * kMargin;
    const float depth = needFar - needNear;
    kept.zNear = needNear - depth * kMargin;
    kept.zFar = needFar + depth * kMargin;
    kept.valid = true;
  }
  lightViewProjection = glm::ortho(kept.lo.x, kept.hi.x, kept.lo.y, kept.hi.y, kept.zNear, kept.zFar) * lightView;
  // The size of one shadow texel in world units, from which the normal offset is scaled.
  texelWorld = (kept.hi - kept.lo) / static_cast<float>(QualitySettings::shadowMapSize());
  return true;
}

}  // namespace

void GLRenderer::RenderFrame(Engine& engine) {
  State& s = *s_;
  ++frames_;
  s.drawCalls = 0;
  const bool hadFrame = s.hasFrame;
  s.hasFrame = false;
  s.pictureChanged = true;
  if (!s.EnsureTargets(width_, height_)) return;

  FrameContext ctx;
  ctx.engine = &engine;
  ctx.camera = FindMainCamera(engine);
  ctx.width = width_;
  ctx.height = height_;
  ctx.pixelScale = pixelScale_;
  const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
  if (ctx.camera) ctx.matrices = CameraMatricesFor(*ctx.camera, aspect);
  const glm::mat4 vp = ctx.matrices.viewProjection();

  const RenderRegistry* registry = RenderRegistry::Find(engine);
  const Light* light = MainLight(registry);

  s.opaque.clear();
  s.blended.clear();
  if (ctx.camera && registry) {
    for (const MeshRenderer* r : registry->renderers) {
      const glm::mat4 world = r->transform().localToWorldMatrix();
      const std::vector<MeshRenderer::Part> parts = r->Parts();
      for (std::size_t p = 0; p < parts.size(); ++p) {
        const MeshRenderer::Part& part = parts[p];
        const Material& m = *part.material;
        if (m.alphaTest() && m.color.a < m.cutoff()) continue;  // a flat colour is cut whole
        const glm::mat4 model = world * part.local;
        const glm::vec3 center = glm::vec3(model[3]);
        DrawItem item{r,
                      static_cast<int>(p),
                      part.primitive,
                      part.material,
                      model,
                      glm::transpose(glm::inverse(glm::mat3(model))),
                      glm::dot(center - ctx.matrices.position, ctx.matrices.forward),
                      m.effectiveQueue(),
                      glm::determinant(glm::mat3(model)) < 0};
        const MeshData& data = PrimitiveMesh(part.primitive);
        for (int i = 0; i < 8; ++i) {
          const glm::vec3 c((i & 1) ? data.boundsMax.x : data.boundsMin.x, (i & 2) ? data.boundsMax.y : data.boundsMin.y,
                            (i & 4) ? data.boundsMax.z : data.boundsMin.z);
          item.corners[static_cast<std::size_t>(i)] = glm::vec3(model * glm::vec4(c, 1));
        }
        item.screen = Footprint(vp, item.corners.data(), 8, width_, height_);
        (m.blended() ? s.blended : s.opaque).push_back(item);
      }
    }
    std::stable_sort(s.opaque.begin(), s.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.queue != b.queue ? a.queue < b.queue : a.distance < b.distance;
    });
    std::stable_sort(s.blended.begin(), s.blended.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.queue != b.queue ? a.queue < b.queue : a.distance > b.distance;
    });
  }

  // State a draw pass may have left behind.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // The light and its box.
  LightShadows shadows = light ? QualitySettings::EffectiveShadows(light->shadows) : LightShadows::None;
  if (light && light->shadowStrength <= 0) shadows = LightShadows::None;
  glm::vec3 travel(0, -1, 0);
  if (light) travel = glm::normalize(light->transform().forward());
  glm::mat4 lightViewProjection(1);
  glm::vec2 texelWorld(0);
  if (shadows != LightShadows::None && ctx.camera) {
    std::vector<DrawItem> all = s.opaque;
    all.insert(all.end(), s.blended.begin(), s.blended.end());
    if (!FitLight(travel, ctx.matrices, *ctx.camera, aspect, all, s.lightBox, lightViewProjection, texelWorld) ||
        !s.EnsureShadowMap(QualitySettings::shadowMapSize()))
      shadows = LightShadows::None;
  }
  if (shadows == LightShadows::None) s.shadowDrawn = false;

  // What every pixel of the scene pass reads: when it changes, everything is
  // drawn again; otherwise only what the items that changed can reach.
  s.sceneKey.clear();
  auto put = [&s](const auto& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    s.sceneKey.insert(s.sceneKey.end(), b, b + sizeof(v));
  };
  put(width_);
  put(height_);
  put(ctx.camera != nullptr);
  put(vp);
  put(lightViewProjection);
  put(travel);
  put(shadows);
  put(s.shadowSize);
  put(RenderSettings::skyColor);
  put(RenderSettings::ambientSkyColor);
  put(RenderSettings::ambientGroundColor);
  if (light) {
    put(light->color);
    put(light->intensity);
    put(light->shadowStrength);
  }
  bool full = !s.sceneKept || s.depthDirty || s.sceneKey != s.drawnSceneKey;

  // Items against the last drawn frame.
  const float mapSize = static_cast<float>(std::max(s.shadowSize, 1));
  auto lightRect = [&](const DrawItem& it) {
    return Footprint(lightViewProjection, it.corners.data(), 8, s.shadowSize, s.shadowSize);
  };
  s.order.clear();
  s.screenDirty.Clear();
  s.lightDirty.Clear();
  std::unordered_map<ItemKey, DrawnItem, ItemKeyHash> now;
  now.reserve(s.opaque.size() + s.blended.size());
  bool castersChanged = false;
  // Casters that moved, came or went change the map no nearer the light than
  // this: a receiver wholly nearer compares as before.
  float castNear = 1e30f;
  auto castChange = [&](const DrawnItem& d) {
    s.lightDirty.Add(d.light);
    castNear = std::min(castNear, d.lightNear);
    castersChanged = true;
  };
  for (const auto* list : {&s.opaque, &s.blended})
    for (const DrawItem& it : *list) {
      const ItemKey key{it.renderer, it.part};
      DrawnItem d{ItemLook::Of(it), it.screen, {}, 0, list == &s.opaque && it.renderer->castShadows};
      if (d.caster && shadows != LightShadows::None) {
        d.light = lightRect(it);
        d.lightNear = 1e30f;
        for (const glm::vec3& c : it.corners) d.lightNear = std::min(d.lightNear, (lightViewProjection * glm::vec4(c, 1)).z);
      }
      const auto was = s.drawn.find(key);
      if (was == s.drawn.end()) {
        s.screenDirty.Add(d.screen);
        if (d.caster) castChange(d);
      } else {
        d.same = was->second.look == d.look;
        if (!d.same) {
          s.screenDirty.Add(was->second.screen);
          s.screenDirty.Add(d.screen);
        }
        const bool sameCast = was->second.caster == d.caster && (!d.caster || (was->second.look.model == d.look.model &&
                                                                               was->second.look.primitive == d.look.primitive));
        if (!sameCast) {
          if (was->second.caster) castChange(was->second);
          if (d.caster) castChange(d);
        }
        if (d.same) s.order.push_back(key);
      }
      if (!now.emplace(key, d).second) full = true;  // one part listed twice: no shortcuts
    }
  for (const auto& [key, d] : s.drawn)
    if (!now.count(key)) {
      s.screenDirty.Add(d.screen);
      if (d.caster) castChange(d);
    }
  // Items drawn the same must keep their order among themselves (it decides
  // ties of depth and how blended ones mix); where one that changed overlaps
  // them, all is drawn again anyway.
  if (!full) {
    std::size_t i = 0;
    for (const ItemKey& k : s.drawnOrder) {
      const auto it = now.find(k);
      if (it == now.end() || !it->second.same) continue;
      if (i >= s.order.size() || !(s.order[i] == k)) {
        full = true;
        break;
      }
      ++i;
    }
  }

  // Shadow pass: all of the map when the light or its box changed, else the
  // texels of the casters that moved, came or went.
  const bool shadowAll = shadows != LightShadows::None && (!s.shadowDrawn || lightViewProjection != s.drawnLight);
  if (shadows != LightShadows::None && (shadowAll || castersChanged)) {
    std::vector<PixelRect> texels;
    if (shadowAll) {
      texels.push_back({0, 0, s.shadowSize, s.shadowSize});
    } else {
      texels = s.lightDirty.rects();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, s.shadowSize, s.shadowSize);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);  // quads and planes cast from either side
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(s.depth);
    glUniformMatrix4fv(s.depthLightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    if (!shadowAll) glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : texels) {
      if (!shadowAll) glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      glClear(GL_DEPTH_BUFFER_BIT);
      for (const DrawItem& it : s.opaque) {
        if (!it.renderer->castShadows) continue;
        if (!shadowAll && !now.at({it.renderer, it.part}).light.Overlaps(r)) continue;
        glUniformMatrix4fv(s.depthModel, 1, GL_FALSE, glm::value_ptr(it.model));
        s.Draw(it.primitive);
      }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    s.drawnLight = lightViewProjection;
    s.shadowDrawn = true;
    // The receivers' pixels whose lookups read the texels drawn again.
    if (!shadowAll) {
      const glm::mat4 lightToWorld = glm::inverse(lightViewProjection);
      // Every receiver's box seen from the light, and its bounds there.
      struct Receiver {
        std::array<glm::vec3, 8> box;
        glm::vec3 lo, hi;
      };
      std::vector<Receiver> receivers;
      for (const auto* list : {&s.opaque, &s.blended})
        for (const DrawItem& it : *list) {
          if (!it.renderer->receiveShadows) continue;
          Receiver& rc = receivers.emplace_back();
          rc.lo = glm::vec3(1e30f);
          rc.hi = glm::vec3(-1e30f);
          for (std::size_t i = 0; i < 8; ++i) {
            rc.box[i] = glm::vec3(lightViewProjection * glm::vec4(it.corners[i], 1));
            rc.lo = glm::min(rc.lo, rc.box[i]);
            rc.hi = glm::max(rc.hi, rc.box[i]);
          }
        }
      const float zLo = castNear - kShadowDepthReach;
      for (const PixelRect& r : texels) {
        const PixelRect reach = r.Grown(kShadowReach, s.shadowSize, s.shadowSize);
        const glm::vec2 lo = glm::vec2(reach.x0, reach.y0) / mapSize * 2.0f - 1.0f;
        const glm::vec2 hi = glm::vec2(reach.x1, reach.y1) / mapSize * 2.0f - 1.0f;
        for (const Receiver& rc : receivers) {
          if (rc.hi.x < lo.x || rc.lo.x > hi.x || rc.hi.y < lo.y || rc.lo.y > hi.y || rc.hi.z < zLo) continue;
          const std::array<glm::vec3, 8>& box = rc.box;
          // The part of its box inside the column of those texels.
          const std::vector<glm::vec3> cut = CutToColumn(box, lo, hi, zLo);
          if (cut.empty()) continue;
          std::vector<glm::vec3> world;
          world.reserve(cut.size());
          for (const glm::vec3& q : cut) world.push_back(glm::vec3(lightToWorld * glm::vec4(q, 1)));
          s.screenDirty.Add(Footprint(vp, world.data(), static_cast<int>(world.size()), width_, height_));
        }
      }
    }
  }
  // Not worth the bookkeeping past half of the picture.
  if (!full && s.screenDirty.area() * 2 > static_cast<long long>(width_) * height_) full = true;

  const glm::vec3 sky = RenderSettings::skyColor;
  std::vector<PixelRect> pixels;
  if (full) {
    ++s.wholeFrames;
    pixels.push_back({0, 0, width_, height_});
  } else {
    pixels = s.screenDirty.rects();
  }
  if (!pixels.empty()) {
    // Scene pass.
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    glViewport(0, 0, width_, height_);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glDepthMask(GL_TRUE);
    if (!full) glEnable(GL_SCISSOR_TEST);
    if (ctx.camera) {
      glUseProgram(s.lit);
      glUniformMatrix4fv(s.u.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
      glUniformMatrix4fv(s.u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
      const glm::vec3 lightColor = light ? glm::vec3(light->color) * light->intensity : glm::vec3(0);
      glUniform3fv(s.u.lightTravel, 1, glm::value_ptr(travel));
      glUniform3fv(s.u.lightColor, 1, glm::value_ptr(lightColor));
      glUniform3fv(s.u.ambientSky, 1, glm::value_ptr(RenderSettings::ambientSkyColor));
      glUniform3fv(s.u.ambientGround, 1, glm::value_ptr(RenderSettings::ambientGroundColor));
      glUniform1f(s.u.shadowStrength, light ? glm::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
      const float texel = std::max(texelWorld.x, texelWorld.y);
      // Soft shadows sample a wider footprint, so they need a larger offset.
      glUniform1f(s.u.normalBias, texel * (shadows == LightShadows::Soft ? 2.5f : 1.0f));
      glUniform2f(s.u.shadowTexel, 1.0f / mapSize, 1.0f / mapSize);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, s.shadowTex);
      if (s.shadowTex) {
        const GLint filter = shadows == LightShadows::Hard ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      }
      glUniform1i(s.u.shadowMap, 0);
    }
    auto drawItem = [&](const DrawItem& it, bool opaque) {
      const Material& m = *it.material;
      glUniformMatrix4fv(s.u.model, 1, GL_FALSE, glm::value_ptr(it.model));
      glUniformMatrix3fv(s.u.normalMatrix, 1, GL_FALSE, glm::value_ptr(it.normalMatrix));
      glUniform4fv(s.u.color, 1, glm::value_ptr(m.color));
      const bool receives = shadows != LightShadows::None && it.renderer->receiveShadows;
      glUniform1i(s.u.shadowMode, receives ? static_cast<int>(shadows) : 0);
      glUniform1i(s.u.opaque, opaque ? 1 : 0);
      glUniform1i(s.u.premultiply, !opaque && m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON") ? 1 : 0);
      glFrontFace(it.mirrored ? GL_CCW : GL_CW);
      s.Draw(it.primitive);
    };
    for (const PixelRect& r : pixels) {
      if (!full) glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      if (!ctx.camera) continue;
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(GL_CW);  // left-handed world seen through a mirrored eye space
      glDisable(GL_BLEND);
      for (const DrawItem& it : s.opaque) {
        if (!full && !it.screen.Overlaps(r)) continue;
        glDepthMask(it.material->zWrite() ? GL_TRUE : GL_FALSE);
        drawItem(it, true);
      }
      glEnable(GL_BLEND);
      for (const DrawItem& it : s.blended) {
        if (!full && !it.screen.Overlaps(r)) continue;
        const Material& m = *it.material;
        glBlendFuncSeparate(GlBlendFactor(m.srcBlend()), GlBlendFactor(m.dstBlend()), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(m.zWrite() ? GL_TRUE : GL_FALSE);
        drawItem(it, false);
      }
      glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    glUseProgram(0);

    // Smooth the scene's edges into the kept picture (the interface stays
    // sharp). Where nothing but sky lies near, the filter gives the sky back.
    glBindFramebuffer(GL_FRAMEBUFFER, s.smoothFbo);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The scene is copied as it is, the pixels on an edge are marked, and
    // the filter draws only there: the software rasteriser runs both sides of
    // a branch, but skips blocks of pixels that fail the stencil test.
    std::vector<PixelRect> smooth;
    if (full) {
      PixelRect drawnArea;
      for (const auto* list : {&s.opaque, &s.blended})
        for (const DrawItem& it : *list) drawnArea = drawnArea.Union(it.screen);
      if (!drawnArea.empty()) smooth.push_back(drawnArea.Grown(kEdgeReach, width_, height_));
      glDisable(GL_SCISSOR_TEST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
      glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      DirtyRegion reach;
      for (const PixelRect& r : pixels) reach.Add(r.Grown(kEdgeReach, width_, height_));
      smooth = reach.rects();
      glDisable(GL_SCISSOR_TEST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
      for (const PixelRect& r : smooth)
        glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.smoothFbo);
    if (!smooth.empty()) {
      glEnable(GL_SCISSOR_TEST);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, s.sceneColor);
      glBindVertexArray(s.edgeVao);
      glClearStencil(0);
      glStencilMask(0xFF);
      for (const PixelRect& r : smooth) {
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glClear(GL_STENCIL_BUFFER_BIT);
      }
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glUseProgram(s.edgeMark);
      glUniform1i(s.edgeMarkScene, 0);
      for (const PixelRect& r : smooth) {
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
      }
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilFunc(GL_EQUAL, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glUseProgram(s.edge);
      glUniform1i(s.edgeScene, 0);
      glUniform2f(s.edgeTexel, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
      for (const PixelRect& r : smooth) {
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
      }
      glDisable(GL_STENCIL_TEST);
      glBindVertexArray(0);
      glBindTexture(GL_TEXTURE_2D, 0);
      glUseProgram(0);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  std::swap(s.sceneKey, s.drawnSceneKey);
  s.drawn = std::move(now);
  s.drawnOrder.clear();
  for (const auto* list : {&s.opaque, &s.blended})
    for (const DrawItem& it : *list) s.drawnOrder.push_back({it.renderer, it.part});
  s.sceneKept = true;

  // Neither the scene nor a pass changed: the picture shown stays as it is,
  // and the window need not show it again.
  const bool passesChanged = PreparePasses(ctx);
  if (hadFrame && pixels.empty() && !passesChanged) {
    s.hasFrame = true;
    s.pictureChanged = false;
    s.changedAreas.clear();
    return;
  }
  // Only the scene changed, in a few places: the rest of the finished picture
  // stands, passes included, and only those parts are made again.
  std::vector<PixelRect> areas{{0, 0, width_, height_}};
  const bool partial = hadFrame && !full && !passesChanged;
  if (partial) {
    DirtyRegion reach;
    for (const PixelRect& r : pixels) reach.Add(r.Grown(kEdgeReach, width_, height_));
    areas = reach.rects();
  }

  // The passes draw on a copy of the kept picture, over the scene's depth.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.smoothFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
  for (const PixelRect& r : areas)
    glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo);
  glViewport(0, 0, width_, height_);
  if (partial) {
    for (const PixelRect& r : areas) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      RunPasses(ctx);
    }
  } else {
    RunPasses(ctx);
  }
  s.depthDirty = ctx.depthWritten;

  // A window that keeps its pixels is given only what changed.
  if (!s.windowKeepsPicture) areas.assign(1, {0, 0, width_, height_});
  for (const PixelRect& r : areas) s.Show(width_, height_, r);
  s.changedAreas.clear();
  for (const PixelRect& r : areas) s.changedAreas.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
  s.pictureChanged = true;
  s.hasFrame = true;
}

// Reads the finished picture with the passes on it from the off-screen target, so it does not
// depend on the window. Returns false, with `out` untouched, until a frame has been completed.
bool GLRenderer::ReadPixels(FrameImage& out) {
  State& s = *s_;
  if (!s.hasFrame || !s.resolveFbo) return false;
  const int w = s.targetW, h = s.targetH;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
  // Rows are packed without padding, as the buffer and the stride below assume.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  out.width = w;
  out.height = h;
  out.rgba.resize(rows.size());
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    // GL gives the bottom row first and the image wants the top one: with h = 3, output row 0
    // comes from row 2.
    const auto* src = rows.data() + static_cast<std::size_t>(h - 1 - y) * stride;
    std::copy(src, src + stride, out.rgba.data() + static_cast<std::size_t>(y) * stride);
  }
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // a screen has no alpha
  return true;
}

}  // namespace engine
