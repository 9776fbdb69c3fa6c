#pragma once
// Surface look of a rendered primitive: a flat colour with opacity and the
// standard lit material's blend state. Named float, integer and vector
// properties carry what scripts and the blend-state switch write.
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>

namespace engine {

enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

class Material {
 public:
  static constexpr int kGeometryQueue = 2000;  // the shader's own queue
  static constexpr int kBlendOne = 1, kBlendZero = 0, kBlendSrcAlpha = 5, kBlendOneMinusSrcAlpha = 10;

  Material() = default;
  explicit Material(const glm::vec4& c) : color(c) {}

  glm::vec4 color{1, 1, 1, 1};  // rgb and opacity
  // -1 means the shader's own queue.
  int renderQueue = -1;

  int effectiveQueue() const { return renderQueue < 0 ? kGeometryQueue : renderQueue; }
  // The mode last set with ChangeRenderMode (read from "_Mode").
  BlendMode renderMode() const;
  // Sets "_Mode", the blend integers, the keywords and the queue. Any other
  // mode value changes nothing.
  void ChangeRenderMode(int mode);
  void ChangeRenderMode(BlendMode mode) { ChangeRenderMode(static_cast<int>(mode)); }

  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  float GetFloat(const std::string& name, float fallback = 0) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  bool HasInt(const std::string& name) const { return ints_.count(name) != 0; }
  int GetInt(const std::string& name, int fallback = 0) const;
  void SetInt(const std::string& name, int value) { ints_[name] = value; }
  bool HasVector(const std::string& name) const { return vectors_.count(name) != 0; }
  glm::vec4 GetVector(const std::string& name, const glm::vec4& fallback = glm::vec4(0)) const;
  void SetVector(const std::string& name, const glm::vec4& value) { vectors_[name] = value; }
  // "_Color" is the main colour; other names are vector properties.
  glm::vec4 GetColor(const std::string& name) const { return name == "_Color" ? color : GetVector(name); }
  void SetColor(const std::string& name, const glm::vec4& c) {
    if (name == "_Color")
      color = c;
    else
      SetVector(name, c);
  }
  void EnableKeyword(const std::string& k) { keywords_.insert(k); }
  void DisableKeyword(const std::string& k) { keywords_.erase(k); }
  bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }

  // Drawing state derived from the properties, with the opaque defaults.
  int srcBlend() const { return GetInt("_SrcBlend", kBlendOne); }
  int dstBlend() const { return GetInt("_DstBlend", kBlendZero); }
  bool zWrite() const { return GetInt("_ZWrite", 1) != 0; }
  bool alphaTest() const { return IsKeywordEnabled("_ALPHATEST_ON"); }
  float cutoff() const { return GetFloat("_Cutoff", 0.5f); }
  // Blended materials draw after the opaque ones, back to front, and cast no shadow.
  bool blended() const { return !(srcBlend() == kBlendOne && dstBlend() == kBlendZero); }

  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, int>& ints() const { return ints_; }
  const std::map<std::string, glm::vec4>& vectors() const { return vectors_; }
  const std::set<std::string>& keywords() const { return keywords_; }

  bool operator==(const Material&) const = default;

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, glm::vec4> vectors_;
  std::set<std::string> keywords_;
};

}  // namespace engine
