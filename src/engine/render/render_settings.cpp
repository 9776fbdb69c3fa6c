/*
 * Holds the process-wide shadow quality and the sky and ambient colours, and computes a lit colour
 * from them. The quality values sit in file-local variables behind QualitySettings, while the
 * colours are public statics that ShadeColor reads at each call. EffectiveShadows and
 * shadowMapSize turn the stored levels into what a light gets.
 */
#include "engine/render/render_settings.h"

#include <algorithm>

namespace engine {
namespace {
ShadowQuality gShadows = ShadowQuality::All;
ShadowResolution gResolution = ShadowResolution::High;
float gShadowDistance = 60;
}  // namespace

glm::vec3 RenderSettings::skyColor{0.53f, 0.76f, 0.92f};
glm::vec3 RenderSettings::ambientSkyColor{0.48f, 0.52f, 0.60f};
glm::vec3 RenderSettings::ambientGroundColor{0.30f, 0.29f, 0.28f};

void RenderSettings::Reset() {
  // These repeat the initial values above; the two sets must change together for Reset to restore
  // the start state.
  skyColor = {0.53f, 0.76f, 0.92f};
  ambientSkyColor = {0.48f, 0.52f, 0.60f};
  ambientGroundColor = {0.30f, 0.29f, 0.28f};
}

ShadowQuality QualitySettings::shadows() { return gShadows; }
void QualitySettings::shadows(ShadowQuality q) { gShadows = q; }
ShadowResolution QualitySettings::shadowResolution() { return gResolution; }
void QualitySettings::shadowResolution(ShadowResolution r) { gResolution = r; }
float QualitySettings::shadowDistance() { return gShadowDistance; }
void QualitySettings::shadowDistance(float d) { gShadowDistance = std::max(d, 0.0f); }

int QualitySettings::shadowMapSize() {
  switch (gResolution) {
    case ShadowResolution::Low: return 512;
    case ShadowResolution::Medium: return 1024;
    case ShadowResolution::High: return 2048;
    case ShadowResolution::VeryHigh: return 4096;
  }
  return 2048;
}

// Quality only lowers a request: under HardOnly, Soft becomes Hard, and None stays None.
LightShadows QualitySettings::EffectiveShadows(LightShadows wanted) {
  if (gShadows == ShadowQuality::Disable || wanted == LightShadows::None) return LightShadows::None;
  if (gShadows == ShadowQuality::HardOnly) return LightShadows::Hard;
  return wanted;
}

glm::vec3 ShadeColor(const glm::vec3& albedo, const glm::vec3& normal, const glm::vec3& lightTravel,
                     const glm::vec3& lightColorTimesIntensity, float shadow) {
  const glm::vec3 n = glm::normalize(normal);
  const float ndl = std::max(glm::dot(n, -glm::normalize(lightTravel)), 0.0f);
  // Maps n.y from [-1, 1] to [0, 1]: a wall with n.y 0 gets half sky, half ground.
  const glm::vec3 ambient =
      glm::mix(RenderSettings::ambientGroundColor, RenderSettings::ambientSkyColor, n.y * 0.5f + 0.5f);
  return glm::clamp(albedo * (ambient + lightColorTimesIntensity * ndl * shadow), 0.0f, 1.0f);
}

}  // namespace engine
