#pragma once
// Batched coloured triangles for the passes drawn after the 3D scene: flat
// shapes, glyphs from an alpha atlas and soft round sprites, all through one
// small shader. Needs the current GL context for its whole life.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

enum class FillKind : int {
  Flat = 0,    // the vertex colour
  Glyph = 1,   // colour times the atlas coverage at uv
  Sprite = 2,  // colour times a soft disc over uv 0..1
};

struct OverlayVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;  // straight alpha
  float kind;
};

// How the next triangles blend with the target.
struct OverlayState {
  bool depthTest = false;
  bool depthWrite = false;
  bool blend = true;
  int srcBlend = 5, dstBlend = 10;  // the material's blend-factor numbers
  bool premultiply = false;         // rgb times alpha before blending
  float cutoff = -1;                // discards fragments below it (negative: never)
  bool operator==(const OverlayState&) const = default;
};

class OverlayBatch {
 public:
  // Null when the shader does not build (the reason in `error`).
  static std::unique_ptr<OverlayBatch> Create(std::string* error = nullptr);
  ~OverlayBatch();

  // Starts a run of triangles with one transform (positions to clip space)
  // and state; draws what the previous run held.
  void Begin(const glm::mat4& toClip, const OverlayState& state);
  void Triangle(const OverlayVertex& a, const OverlayVertex& b, const OverlayVertex& c);
  // Corners in order (a fan): two triangles.
  void Quad(const OverlayVertex& a, const OverlayVertex& b, const OverlayVertex& c, const OverlayVertex& d);
  void Flush();

  // While recording, runs are kept instead of drawn: Submit then draws them
  // all from one upload, and draws them again when called again (a picture
  // made again in several parts). EndRecording says whether they differ
  // from the runs submitted last, so an unchanged overlay need not be drawn
  // again.
  void BeginRecording();
  bool EndRecording();
  void Submit();
  void DiscardRecording();
  bool recording() const { return recording_; }

  // The alpha atlas glyph vertices sample (an 8-bit single-channel texture).
  void atlasTexture(unsigned texture) { atlas_ = texture; }
  int drawCalls() const { return drawCalls_; }
  // Draws that wrote depth.
  int depthWrites() const { return depthWrites_; }
  void ResetCounters() { drawCalls_ = depthWrites_ = 0; }

 private:
  OverlayBatch() = default;
  struct Run {
    glm::mat4 matrix;
    OverlayState state;
    unsigned atlas;
    int first, count;
    bool operator==(const Run&) const = default;
  };
  void DrawRun(const Run& run);
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
  bool recording_ = false;
  bool recorded_ = false;        // a recording waits for Submit
  bool submittedKnown_ = false;  // submittedRuns_ are what was drawn last
  bool uploaded_ = false;        // the buffer holds submittedVertices_
  std::size_t runStart_ = 0;  // first vertex of the open run
  std::vector<Run> runs_, submittedRuns_;
  std::vector<OverlayVertex> submittedVertices_;
  int uMatrix_ = -1, uAtlas_ = -1, uCutoff_ = -1, uPremultiply_ = -1;
  glm::mat4 matrix_{1};
  OverlayState state_;
  std::vector<OverlayVertex> vertices_;
  int drawCalls_ = 0;
  int depthWrites_ = 0;
};

}  // namespace engine
