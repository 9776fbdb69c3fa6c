/*
 * Gathers triangles on the CPU into runs that share a transform, state and atlas, and draws each
 * run with one glDrawArrays call from a single vertex buffer. Begin and Triangle fill the open run
 * and Flush closes it: outside a recording it is uploaded and drawn at once, during one it is only
 * listed. EndRecording compares that list with what was last submitted; Submit then takes it over
 * and draws it, as often as it is called. Runs index one shared vertex array, so runStart_ has to
 * move on whenever a run closes.
 */
#include "engine/gl/overlay_batch.h"
#include "engine/gl/gl_program.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string>

namespace engine {
namespace {

// The kind travels as a float and is rounded back by adding 0.5 (2.0 gives int(2.5) = 2). It is
// flat, so it is not interpolated across the triangle.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aKind;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out int vKind;
void main() {
  vUv = aUv;
  vColor = aColor;
  vKind = int(aKind + 0.5);
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// For a sprite, uv (0.5, 0.5) gives r = 0 and full alpha, r = 0.625 gives half, and from r = 1 on
// it is zero, so the quad's corners stay clear. The discard test includes equality: a cutoff of 0
// drops fully transparent fragments, while -1 drops none.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vKind;
uniform sampler2D uAtlas;
uniform float uCutoff;
uniform int uPremultiply;
out vec4 fragColor;
void main() {
  float a = 1.0;
  if (vKind == 1) {
    a = texture(uAtlas, vUv).r;
  } else if (vKind == 2) {
    // A soft disc: full in the middle, fading out towards the rim.
    float r = length(vUv * 2.0 - 1.0);
    a = 1.0 - smoothstep(0.25, 1.0, r);
  }
  vec4 c = vec4(vColor.rgb, vColor.a * a);
  if (c.a <= uCutoff) discard;
  if (uPremultiply == 1) c.rgb *= c.a;
  fragColor = c;
}
)";

}  // namespace

std::vector<ShaderSources> OverlayShaders() { return {{"overlay", kVertex, kFragment}}; }

namespace {

}  // namespace

std::unique_ptr<OverlayBatch> OverlayBatch::Create(std::string* error) {
  std::string why;
  const GLuint p = LinkProgram(kVertex, kFragment, why);
  if (!p) {
    if (error) *error = "overlay " + why;
    return nullptr;
  }
  std::unique_ptr<OverlayBatch> b(new OverlayBatch);
  b->program_ = p;
  b->uMatrix_ = glGetUniformLocation(p, "uMatrix");
  b->uAtlas_ = glGetUniformLocation(p, "uAtlas");
  b->uCutoff_ = glGetUniformLocation(p, "uCutoff");
  b->uPremultiply_ = glGetUniformLocation(p, "uPremultiply");
  glGenVertexArrays(1, &b->vao_);
  glGenBuffers(1, &b->vbo_);
  // The vertex array remembers each attribute's layout together with the buffer bound at that
  // moment, so the buffer must be bound before the pointers are set. Later draws then need only
  // the vertex array. The locations match those in kVertex.
  glBindVertexArray(b->vao_);
  glBindBuffer(GL_ARRAY_BUFFER, b->vbo_);
  const GLsizei stride = sizeof(OverlayVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, kind)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return b;
}

OverlayBatch::~OverlayBatch() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

// An equal matrix and state let the open run grow, saving a draw call. The atlas is not compared:
// it is read in Flush, so a whole run samples the texture set by then.
void OverlayBatch::Begin(const glm::mat4& toClip, const OverlayState& state) {
  if (vertices_.size() != runStart_ && (toClip != matrix_ || !(state == state_))) Flush();
  matrix_ = toClip;
  state_ = state;
}

void OverlayBatch::Triangle(const OverlayVertex& a, const OverlayVertex& b, const OverlayVertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

void OverlayBatch::Quad(const OverlayVertex& a, const OverlayVertex& b, const OverlayVertex& c,
                        const OverlayVertex& d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void OverlayBatch::Flush() {
  if (vertices_.size() == runStart_) return;
  // With 12 vertices held and runStart_ at 6, the run gets first 6 and count 6.
  const Run run{matrix_, state_, atlas_, static_cast<int>(runStart_), static_cast<int>(vertices_.size() - runStart_)};
  if (recording_) {
    runs_.push_back(run);
    runStart_ = vertices_.size();
    return;
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(OverlayVertex)), vertices_.data(),
               GL_STREAM_DRAW);
  DrawRun(run);
  uploaded_ = false;  // the buffer no longer holds what was submitted
  vertices_.clear();
  runStart_ = 0;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Sets everything the run depends on, so runs do not inherit state from each other. Blending and
// the depth mask are reset afterwards; culling, the depth test and the atlas binding stay as the
// run left them.
void OverlayBatch::DrawRun(const Run& run) {
  glUseProgram(program_);
  glUniformMatrix4fv(uMatrix_, 1, GL_FALSE, glm::value_ptr(run.matrix));
  glUniform1f(uCutoff_, run.state.cutoff);
  glUniform1i(uPremultiply_, run.state.premultiply ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, run.atlas);
  glUniform1i(uAtlas_, 0);
  glDisable(GL_CULL_FACE);  // shapes and billboards come in either winding
  if (run.state.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(run.state.depthWrite ? GL_TRUE : GL_FALSE);
  if (run.state.blend) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5 gives
    // 0.75, whatever the colour factors are.
    glBlendFuncSeparate(GlBlendFactor(run.state.srcBlend), GlBlendFactor(run.state.dstBlend), GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, run.first, run.count);
  ++drawCalls_;
  if (run.state.depthWrite) ++depthWrites_;
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  // A depth clear obeys this mask, so leaving it off would make a later clear do nothing.
  glDepthMask(GL_TRUE);
}

void OverlayBatch::BeginRecording() {
  Flush();  // what an immediate run still held
  recording_ = true;
  recorded_ = false;
  runs_.clear();
  vertices_.clear();
  runStart_ = 0;
}

bool OverlayBatch::EndRecording() {
  Flush();
  recording_ = false;
  recorded_ = true;
  // The sizes are compared first so that memcmp reads equal lengths. The comparison is bytewise:
  // 0.0 and -0.0 count as different, which costs only a redraw.
  return !submittedKnown_ || runs_ != submittedRuns_ || vertices_.size() != submittedVertices_.size() ||
         (!vertices_.empty() &&
          std::memcmp(vertices_.data(), submittedVertices_.data(), vertices_.size() * sizeof(OverlayVertex)) != 0);
}

void OverlayBatch::Submit() {
  if (recording_) EndRecording();
  if (recorded_) {
    // Swapping hands the old vectors' storage to the next recording instead of freeing it.
    submittedRuns_.swap(runs_);
    submittedVertices_.swap(vertices_);
    runs_.clear();
    vertices_.clear();
    runStart_ = 0;
    // A further call skips this block and draws the same runs again, without an upload while the
    // buffer still holds them.
    recorded_ = false;
    submittedKnown_ = true;
    uploaded_ = false;
  }
  if (submittedVertices_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  if (!uploaded_) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(submittedVertices_.size() * sizeof(OverlayVertex)),
                 submittedVertices_.data(), GL_STREAM_DRAW);
    uploaded_ = true;
  }
  for (const Run& run : submittedRuns_) DrawRun(run);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The open run is dropped undrawn as well, and a Submit straight after this draws nothing.
void OverlayBatch::DiscardRecording() {
  recording_ = false;
  recorded_ = false;
  runs_.clear();
  vertices_.clear();
  runStart_ = 0;
  // What is drawn next is not what was submitted: the next recording differs.
  submittedRuns_.clear();
  submittedVertices_.clear();
  submittedKnown_ = false;
}

}  // namespace engine
