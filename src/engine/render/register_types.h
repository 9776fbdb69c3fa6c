#pragma once
namespace engine {
// The render folder's component types, enums, materials and meshes as content
// names them. Idempotent. A material is spelled {"color": "#rrggbb", "mode":
// "Opaque"} (mode one of Opaque, Cutout, Fade, Transparent; default Opaque)
// with optional "renderQueue", "properties" and "keywords", in place or as a
// file under materials/; meshes are files under meshes/.
void RegisterRenderTypes();
}  // namespace engine
