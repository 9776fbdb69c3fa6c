#pragma once
namespace engine {
// The render folder's component types, enums and the material as content
// names them. Idempotent. A material is spelled {"color": "#rrggbb", "mode":
// "Opaque"}; mode is one of Opaque, Cutout, Fade, Transparent (default Opaque).
void RegisterRenderTypes();
}  // namespace engine
