#include "engine/gl/gl_renderer.h"
#include "engine/gl/gl_program.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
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

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

const char* kDepthFragment = R"(
void main() {}
)";

// Edge smoothing of the drawn scene (in the manner of FXAA): where the
// luminance changes across a pixel, blend along the edge's direction. Far
// cheaper than multisampling on a software rasteriser for the same edges.
const char* kEdgeVertex = R"(
void main() {
  // One triangle over the whole target.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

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

struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

struct DrawItem {
  const MeshRenderer* renderer;
  PrimitiveType primitive;   // one part of the renderer's mesh
  const Material* material;  // the part's slot
  glm::mat4 model;
  glm::mat3 normalMatrix;
  float distance;  // along the camera's forward axis
  int queue;
  bool mirrored;  // a negative scale turns the winding around
};

}  // namespace

std::vector<ShaderSources> RendererShaders() {
  return {{"lit", kLitVertex, kLitFragment}, {"depth", kDepthVertex, kDepthFragment}, {"edge", kEdgeVertex, kEdgeFragment}};
}

struct GLRenderer::State {
  GLuint lit = 0, depth = 0, edge = 0;
  GLint edgeScene = -1, edgeTexel = -1;
  struct {
    GLint model, normalMatrix, viewProjection, lightViewProjection, normalBias, color, lightTravel, lightColor,
        ambientSky, ambientGround, shadowMode, shadowStrength, shadowTexel, premultiply, opaque, shadowMap;
  } u{};
  GLint depthModel = -1, depthLightViewProjection = -1;
  std::array<GpuMesh, 6> meshes{};

  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  // What the shadow map holds: it is drawn again only when one of these moves.
  struct Caster {
    const MeshRenderer* renderer;
    PrimitiveType primitive;
    glm::mat4 model;
    bool operator==(const Caster& o) const {
      return renderer == o.renderer && primitive == o.primitive && model == o.model;
    }
  };
  std::vector<Caster> casters, drawnCasters;
  glm::mat4 drawnLight{0};
  bool shadowDrawn = false;

  // The scene is drawn into sceneFbo, smoothed into resolveFbo by the edge
  // filter, and the passes draw on top there; both share one depth-stencil.
  GLuint sceneFbo = 0, sceneColor = 0, depthStencil = 0;
  GLuint resolveFbo = 0, resolveColor = 0;
  // The smoothed scene alone, kept so that a frame whose scene did not change
  // only draws the passes again on a copy of it.
  GLuint smoothFbo = 0, smoothColor = 0;
  std::vector<unsigned char> sceneKey, drawnSceneKey;
  bool sceneKept = false;
  GLuint edgeVao = 0;
  int targetW = 0, targetH = 0;
  bool hasFrame = false;
  int drawCalls = 0;

  std::vector<DrawItem> opaque, blended;

  void DeleteTargets() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (smoothFbo) glDeleteFramebuffers(1, &smoothFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    GLuint rbs[] = {depthStencil, resolveColor, smoothColor};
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
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    const bool resolveOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glGenFramebuffers(1, &smoothFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, smoothFbo);
    glGenRenderbuffers(1, &smoothColor);
    glBindRenderbuffer(GL_RENDERBUFFER, smoothColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, smoothColor);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      Log::Error("Renderer: cannot make a {} shadow map; shadows are off", size);
      return false;
    }
    shadowSize = size;
    return true;
  }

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
  if (s.lit) glDeleteProgram(s.lit);
  if (s.depth) glDeleteProgram(s.depth);
}

void GLRenderer::Resize(int width, int height, float pixelScale) { Renderer::Resize(width, height, pixelScale); }

int GLRenderer::lastDrawCalls() const { return s_->drawCalls; }

namespace {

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
              const std::vector<DrawItem>& items, glm::mat4& lightViewProjection, glm::vec2& texelWorld) {
  const glm::vec3 up = std::abs(travel.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 lightView = glm::lookAt(glm::vec3(0), travel, up);
  const float farClip = std::min(camera.farClipPlane, QualitySettings::shadowDistance());
  if (!(farClip > camera.nearClipPlane)) return false;
  const glm::mat4 inv =
      glm::inverse(CameraProjectionMatrix(camera.fieldOfView, aspect, camera.nearClipPlane, farClip) * cam.view);
  Box frustum;
  for (int i = 0; i < 8; ++i) {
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
  const glm::vec2 lo = glm::max(glm::vec2(frustum.min), glm::vec2(scene.min));
  const glm::vec2 hi = glm::min(glm::vec2(frustum.max), glm::vec2(scene.max));
  if (lo.x >= hi.x || lo.y >= hi.y) return false;
  const float pad = 0.5f;
  const glm::mat4 proj = glm::ortho(lo.x - pad, hi.x + pad, lo.y - pad, hi.y + pad, -scene.max.z - pad,
                                    -scene.min.z + pad);
  lightViewProjection = proj * lightView;
  texelWorld = (hi - lo + 2 * pad) / static_cast<float>(QualitySettings::shadowMapSize());
  return true;
}

}  // namespace

void GLRenderer::RenderFrame(Engine& engine) {
  State& s = *s_;
  ++frames_;
  s.drawCalls = 0;
  s.hasFrame = false;
  if (!s.EnsureTargets(width_, height_)) return;

  FrameContext ctx;
  ctx.engine = &engine;
  ctx.camera = FindMainCamera(engine);
  ctx.width = width_;
  ctx.height = height_;
  ctx.pixelScale = pixelScale_;
  const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
  if (ctx.camera) ctx.matrices = CameraMatricesFor(*ctx.camera, aspect);

  const RenderRegistry* registry = RenderRegistry::Find(engine);
  const Light* light = MainLight(registry);

  s.opaque.clear();
  s.blended.clear();
  if (ctx.camera && registry) {
    for (const MeshRenderer* r : registry->renderers) {
      const glm::mat4 world = r->transform().localToWorldMatrix();
      for (const MeshRenderer::Part& part : r->Parts()) {
        const Material& m = *part.material;
        if (m.alphaTest() && m.color.a < m.cutoff()) continue;  // a flat colour is cut whole
        const glm::mat4 model = world * part.local;
        const glm::vec3 center = glm::vec3(model[3]);
        DrawItem item{r,
                      part.primitive,
                      part.material,
                      model,
                      glm::transpose(glm::inverse(glm::mat3(model))),
                      glm::dot(center - ctx.matrices.position, ctx.matrices.forward),
                      m.effectiveQueue(),
                      glm::determinant(glm::mat3(model)) < 0};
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

  // Shadow pass.
  LightShadows shadows = light ? QualitySettings::EffectiveShadows(light->shadows) : LightShadows::None;
  if (light && light->shadowStrength <= 0) shadows = LightShadows::None;
  glm::vec3 travel(0, -1, 0);
  if (light) travel = glm::normalize(light->transform().forward());
  glm::mat4 lightViewProjection(1);
  glm::vec2 texelWorld(0);
  if (shadows != LightShadows::None && ctx.camera) {
    std::vector<DrawItem> all = s.opaque;
    all.insert(all.end(), s.blended.begin(), s.blended.end());
    if (!FitLight(travel, ctx.matrices, *ctx.camera, aspect, all, lightViewProjection, texelWorld) ||
        !s.EnsureShadowMap(QualitySettings::shadowMapSize()))
      shadows = LightShadows::None;
  }
  // Everything the scene pass reads: when it matches the last drawn frame's,
  // the kept picture is reused and only the passes draw again.
  s.sceneKey.clear();
  auto put = [&s](const auto& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    s.sceneKey.insert(s.sceneKey.end(), b, b + sizeof(v));
  };
  put(width_);
  put(height_);
  put(ctx.camera != nullptr);
  put(ctx.matrices.viewProjection());
  put(lightViewProjection);
  put(travel);
  put(shadows);
  put(RenderSettings::skyColor);
  put(RenderSettings::ambientSkyColor);
  put(RenderSettings::ambientGroundColor);
  if (light) {
    put(light->color);
    put(light->intensity);
    put(light->shadowStrength);
  }
  for (const auto* list : {&s.opaque, &s.blended})
    for (const DrawItem& it : *list) {
      const MeshRenderer& r = *it.renderer;
      const Material& m = *it.material;
      put(it.renderer);
      put(it.material);
      put(it.model);
      put(it.primitive);
      put(r.castShadows);
      put(r.receiveShadows);
      put(m.color);
      put(it.queue);
      put(m.srcBlend());
      put(m.dstBlend());
      put(m.zWrite());
      put(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
    }
  const bool sceneSame = s.sceneKept && s.sceneKey == s.drawnSceneKey;
  if (sceneSame) shadows = LightShadows::None;  // nothing of the scene is drawn

  if (shadows != LightShadows::None) {
    s.casters.clear();
    for (const DrawItem& it : s.opaque)
      if (it.renderer->castShadows) s.casters.push_back({it.renderer, it.primitive, it.model});
    // Static casters under a still light leave the map as it is.
    if (!s.shadowDrawn || s.casters != s.drawnCasters || lightViewProjection != s.drawnLight) {
      glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
      glViewport(0, 0, s.shadowSize, s.shadowSize);
      glDisable(GL_BLEND);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
      glDepthFunc(GL_LESS);
      glDisable(GL_CULL_FACE);  // quads and planes cast from either side
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 3.0f);
      glClear(GL_DEPTH_BUFFER_BIT);
      glUseProgram(s.depth);
      glUniformMatrix4fv(s.depthLightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
      for (const State::Caster& c : s.casters) {
        glUniformMatrix4fv(s.depthModel, 1, GL_FALSE, glm::value_ptr(c.model));
        s.Draw(c.primitive);
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      std::swap(s.casters, s.drawnCasters);
      s.drawnLight = lightViewProjection;
      s.shadowDrawn = true;
    }
  }

  if (!sceneSame) {
    // Scene pass.
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    glViewport(0, 0, width_, height_);
    const glm::vec3 sky = RenderSettings::skyColor;
    glClearColor(sky.r, sky.g, sky.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (ctx.camera) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(GL_CW);  // left-handed world seen through a mirrored eye space
      glUseProgram(s.lit);
      const glm::mat4 vp = ctx.matrices.viewProjection();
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
      glUniform2f(s.u.shadowTexel, 1.0f / static_cast<float>(std::max(s.shadowSize, 1)),
                  1.0f / static_cast<float>(std::max(s.shadowSize, 1)));
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, s.shadowTex);
      if (s.shadowTex) {
        const GLint filter = shadows == LightShadows::Hard ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      }
      glUniform1i(s.u.shadowMap, 0);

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
      glDisable(GL_BLEND);
      for (const DrawItem& it : s.opaque) {
        glDepthMask(it.material->zWrite() ? GL_TRUE : GL_FALSE);
        drawItem(it, true);
      }
      glEnable(GL_BLEND);
      for (const DrawItem& it : s.blended) {
        const Material& m = *it.material;
        glBlendFuncSeparate(GlBlendFactor(m.srcBlend()), GlBlendFactor(m.dstBlend()), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(m.zWrite() ? GL_TRUE : GL_FALSE);
        drawItem(it, false);
      }
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      glFrontFace(GL_CW);
      glBindVertexArray(0);
      glUseProgram(0);
    }

    // Smooth the scene's edges into the target the passes draw on (the
    // interface stays sharp), keeping the scene's depth for them.
    glBindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(s.edge);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.sceneColor);
    glUniform1i(s.edgeScene, 0);
    glUniform2f(s.edgeTexel, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
    glBindVertexArray(s.edgeVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    // Keep the smoothed scene for frames that change nothing of it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.smoothFbo);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    std::swap(s.sceneKey, s.drawnSceneKey);
    s.sceneKept = true;
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.smoothFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo);
  glViewport(0, 0, width_, height_);

  RunPasses(ctx);

  // Show.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.hasFrame = true;
}

bool GLRenderer::ReadPixels(FrameImage& out) {
  State& s = *s_;
  if (!s.hasFrame || !s.resolveFbo) return false;
  const int w = s.targetW, h = s.targetH;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  out.width = w;
  out.height = h;
  out.rgba.resize(rows.size());
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    const auto* src = rows.data() + static_cast<std::size_t>(h - 1 - y) * stride;
    std::copy(src, src + stride, out.rgba.data() + static_cast<std::size_t>(y) * stride);
  }
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // a screen has no alpha
  return true;
}

}  // namespace engine
