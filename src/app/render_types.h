#pragma once
// The renderer's and the physics layer's components as content names them.
namespace app {

// Idempotent. A material is spelled {"color": "#rrggbb", "mode": "Opaque"};
// mode is one of Opaque, Cutout, Fade, Transparent (default Opaque).
void RegisterRenderTypes();

// Bodies and colliders (joints come with the fighters that use them).
void RegisterPhysicsTypes();

// Interface elements the board's screens are built of: rectangles, images,
// texts, buttons and groups. Clicks are bound by the components that own the
// buttons. Idempotent.
void RegisterInterfaceTypes();

}  // namespace app
