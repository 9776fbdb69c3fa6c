#pragma once
// Process-wide look and quality settings, as the engine's quality and render
// settings panels hold them, and the shading rule the renderer follows.
#include <glm/glm.hpp>

namespace engine {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
enum class ShadowResolution { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class QualitySettings {
 public:
  static ShadowQuality shadows();
  static void shadows(ShadowQuality q);
  static ShadowResolution shadowResolution();
  static void shadowResolution(ShadowResolution r);
  // Shadows are drawn up to this distance from the camera.
  static float shadowDistance();
  static void shadowDistance(float d);
  // Shadow map side in texels for the current resolution.
  static int shadowMapSize();
  // What a light with `wanted` shadows gets under the current quality.
  static LightShadows EffectiveShadows(LightShadows wanted);
};

struct RenderSettings {
  // Cleared behind everything (no sky box: a flat sky).
  static glm::vec3 skyColor;
  // Hemisphere ambient: faces looking up get the sky part, down the ground part.
  static glm::vec3 ambientSkyColor;
  static glm::vec3 ambientGroundColor;
  static void Reset();
};

// The lit colour of a surface (before blending), the rule the shaders follow:
// albedo * (hemisphere ambient + light * max(n.l, 0) * shadow), where shadow
// is 1 in full light and 1 - strength in full shadow.
glm::vec3 ShadeColor(const glm::vec3& albedo, const glm::vec3& normal, const glm::vec3& lightTravel,
                     const glm::vec3& lightColorTimesIntensity, float shadow);

}  // namespace engine
