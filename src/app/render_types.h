#pragma once
// The renderer's components and values as content names them.
namespace app {

// Idempotent. A material is spelled {"color": "#rrggbb", "mode": "Opaque"};
// mode is one of Opaque, Cutout, Fade, Transparent (default Opaque).
void RegisterRenderTypes();

}  // namespace app
