#pragma once
// Helpers on materials, renderers and colours, and the standard lit
// material's blend-state switch (kept by the material itself).
#include <glm/glm.hpp>

#include "engine/camera/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace Template::Extensions {

using Color = glm::vec4;

struct MaterialExtensionMethods {
  // Keeps the colour; alpha a, never below 0.
  static void SetAlpha(engine::Material& material, float a) { material.color.a = a > 0 ? a : 0; }
};

struct ShaderExtensionMethods {
  using BlendMode = engine::BlendMode;
  // Any value outside the four modes changes nothing.
  static void ChangeRenderMode(engine::Material& material, BlendMode mode) { material.ChangeRenderMode(mode); }
};

struct RendererExtensionMethods {
  static void SetAlpha(engine::MeshRenderer& renderer, float a) { renderer.material.color.a = a; }
  // Whether the renderer's world box meets the camera's view frustum.
  static bool IsVisibleFrom(const engine::MeshRenderer& renderer, const engine::Camera& camera);
};

struct ColorExtensionMethods {
  // The given colour is not used: a random point on the unit sphere, each
  // coordinate times 3 clamped to [minClamp, 1]; opaque.
  static Color MakeRandomColor(const Color& colour, float minClamp = 0);
};

}  // namespace Template::Extensions
