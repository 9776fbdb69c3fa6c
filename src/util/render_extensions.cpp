/*
 * Tests a renderer's world bounds against a camera's view and makes random opaque colours. The two
 * functions share no state: the first reads only its arguments, the second draws twice from
 * engine::Random on each call.
 */
#include "util/render_extensions.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/random.h"

namespace Template::Extensions {

bool RendererExtensionMethods::IsVisibleFrom(const engine::MeshRenderer& renderer, const engine::Camera& camera) {
  glm::vec3 lo, hi;
  renderer.WorldBounds(lo, hi);
  const glm::mat4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
  // Frustum planes from the rows of the clip matrix; inside is a.xyz·p + a.w >= 0.
  const glm::vec4 row[4] = {glm::vec4(vp[0][0], vp[1][0], vp[2][0], vp[3][0]),
                            glm::vec4(vp[0][1], vp[1][1], vp[2][1], vp[3][1]),
                            glm::vec4(vp[0][2], vp[1][2], vp[2][2], vp[3][2]),
                            glm::vec4(vp[0][3], vp[1][3], vp[2][3], vp[3][3])};
  const glm::vec4 planes[6] = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
                               row[3] - row[1], row[3] + row[2], row[3] - row[2]};
  // One plane with the whole box behind it rejects; only the sign counts, so the planes need no
  // normalising.
  for (const glm::vec4& p : planes) {
    // The box corner farthest along the plane's normal.
    const glm::vec3 corner(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
    if (glm::dot(glm::vec3(p), corner) + p.w < 0) return false;
  }
  return true;
}

Color ColorExtensionMethods::MakeRandomColor(const Color& /*colour*/, float minClamp) {
  // An even height and an even angle spread the points evenly over the sphere.
  const float z = engine::Random::Range(-1.0f, 1.0f);
  const float phi = engine::Random::Range(0.0f, glm::two_pi<float>());
  const float ring = std::sqrt(std::max(0.0f, 1 - z * z));
  const glm::vec3 p(ring * std::cos(phi), ring * std::sin(phi), z);
  // The upper bound rises with minClamp because clamp needs low <= high. With minClamp 0, 0.2
  // gives 0.6 and 0.5 gives 1.
  auto channel = [minClamp](float v) { return std::clamp(v * 3, minClamp, std::max(minClamp, 1.0f)); };
  return {channel(p.x), channel(p.y), channel(p.z), 1};
}

}  // namespace Template::Extensions
