/*
 * Builds a fixed test level out of coloured primitives, with no asset files. BuildDemoLevel works
 * in metre-like units with y up: it lays the ground and board, then loops over sections and floors
 * to stack the building, and finally places the spawn points, sun and camera. Each visible piece
 * goes through Block, which makes one object with its own mesh renderer and material. The
 * building's front stands at z = 8 and the camera looks towards it from negative z.
 */
#include "demo_scene.h"

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"

using namespace engine;

namespace {

MeshRenderer* Block(Scene& s, const char* name, PrimitiveType t, glm::vec3 pos, glm::vec3 scale, glm::vec4 color,
                    BlendMode mode = BlendMode::Opaque) {
  GameObject* go = s.CreateGameObject(name);
  go->transform().position(pos);
  go->transform().localScale(scale);
  auto* mr = go->AddComponent<MeshRenderer>();
  mr->primitive = t;
  mr->material.color = color;
  mr->material.ChangeRenderMode(mode);
  return mr;
}

}  // namespace

void BuildDemoLevel(Scene& s) {
  const glm::vec4 grass(0.47f, 0.66f, 0.38f, 1), path(0.80f, 0.74f, 0.60f, 1);
  const glm::vec4 slab(0.78f, 0.78f, 0.80f, 1), wall(0.95f, 0.88f, 0.72f, 1), back(0.86f, 0.76f, 0.62f, 1);
  const glm::vec4 door(0.55f, 0.33f, 0.18f, 1), glass(0.55f, 0.85f, 1.0f, 0.45f), frame(0.35f, 0.37f, 0.42f, 1);
  const glm::vec4 marker(0.98f, 0.98f, 0.98f, 1), markerRim(0.25f, 0.55f, 0.95f, 1);

  Block(s, "Ground", PrimitiveType::Cube, {9, -0.25f, 4}, {60, 0.5f, 60}, grass);
  Block(s, "Board", PrimitiveType::Cube, {3, 0.02f, 0.5f}, {8, 0.04f, 9}, path);

  constexpr float kSection = 6, kFloor = 3, kDepth = 5, kFront = 8;
  for (int sec = 0; sec < 3; ++sec) {
    // Left edge of the section: 0, 6 and 12, so the building ends at x = 18.
    const float x0 = static_cast<float>(sec) * kSection;
    for (int f = 0; f < 3; ++f) {
      const float y0 = static_cast<float>(f) * kFloor;
      Block(s, "Slab", PrimitiveType::Cube, {x0 + kSection / 2, y0 + 0.15f, kFront + kDepth / 2},
            {kSection, 0.3f, kDepth}, slab);
      Block(s, "BackWall", PrimitiveType::Cube, {x0 + kSection / 2, y0 + kFloor / 2, kFront + kDepth},
            {kSection, kFloor, 0.3f}, back);
      // Only the left side gets a wall, which also serves as the right side of the section before
      // it. EndWall closes the last section at x = 18.
      Block(s, "SideWall", PrimitiveType::Cube, {x0, y0 + kFloor / 2, kFront + kDepth / 2}, {0.3f, kFloor, kDepth},
            wall);
      // Front: wall pieces either side of an opening with a door or a window.
      const bool isDoor = (sec + f) % 2 == 0;
      // Two pieces 2 wide, centred at 1 and 5, cover 0 to 2 and 4 to 6 and leave the opening from
      // 2 to 4.
      Block(s, "Front", PrimitiveType::Cube, {x0 + 1, y0 + kFloor / 2, kFront}, {2, kFloor, 0.3f}, wall);
      Block(s, "Front", PrimitiveType::Cube, {x0 + 5, y0 + kFloor / 2, kFront}, {2, kFloor, 0.3f}, wall);
      // Doors and windows alternate like a chessboard: section 0 has a door on floors 0 and 2,
      // section 1 only on floor 1.
      if (isDoor) {
        Block(s, "Lintel", PrimitiveType::Cube, {x0 + 3, y0 + 2.65f, kFront}, {2, 0.7f, 0.3f}, wall);
        Block(s, "Door", PrimitiveType::Cube, {x0 + 3, y0 + 1.25f, kFront - 0.05f}, {1.8f, 2.2f, 0.2f}, door);
      } else {
        // The sill ends at 1.05 and the lintel starts at 2.5 above the floor's base. The pane
        // spans 1.1 to 2.5, standing on the top edge of the frame.
        Block(s, "Sill", PrimitiveType::Cube, {x0 + 3, y0 + 0.6f, kFront}, {2, 0.9f, 0.3f}, wall);
        Block(s, "Lintel", PrimitiveType::Cube, {x0 + 3, y0 + 2.75f, kFront}, {2, 0.5f, 0.3f}, wall);
        Block(s, "Frame", PrimitiveType::Cube, {x0 + 3, y0 + 1.05f, kFront - 0.1f}, {2, 0.1f, 0.2f}, frame);
        // Set at z = 7.84, just in front of the wall's face at 7.85. The colour's alpha of 0.45
        // needs the transparent mode to show what is behind.
        Block(s, "Glass", PrimitiveType::Quad, {x0 + 3, y0 + 1.8f, kFront - 0.16f}, {1.9f, 1.4f, 1}, glass,
              BlendMode::Transparent);
      }
    }
    Block(s, "Roof", PrimitiveType::Cube, {x0 + kSection / 2, 3 * kFloor + 0.15f, kFront + kDepth / 2},
          {kSection + 0.2f, 0.3f, kDepth + 0.2f}, slab);
  }
  Block(s, "EndWall", PrimitiveType::Cube, {3 * kSection, 1.5f * kFloor, kFront + kDepth / 2},
        {0.3f, 3 * kFloor, kDepth}, wall);

  // The board: 3 x 4 spawn points with a fighter on a few of them.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      // Gives x of 1, 3, 5 and z from -2.5 to 3.5 in steps of 2, all within the board.
      const glm::vec3 p(1 + 2.0f * static_cast<float>(col), 0.05f, -2.5f + 2.0f * static_cast<float>(row));
      Block(s, "SpawnRim", PrimitiveType::Cylinder, p, {1.5f, 0.03f, 1.5f}, markerRim);
      // Narrower than the rim and raised by 0.02, so the rim shows as a ring around it and the two
      // tops do not share a plane.
      Block(s, "SpawnPoint", PrimitiveType::Cylinder, p + glm::vec3(0, 0.02f, 0), {1.2f, 0.03f, 1.2f}, marker);
      // Picks numbers 1, 5 and 9 of the twelve, which puts the fighters in different columns.
      if ((row * 3 + col) % 4 == 1) {
        Block(s, "Fighter", PrimitiveType::Capsule, p + glm::vec3(0, 0.8f, 0), {0.7f, 0.7f, 0.7f},
              {0.95f, 0.45f, 0.2f, 1});
        Block(s, "Head", PrimitiveType::Sphere, p + glm::vec3(0, 1.8f, 0), {0.55f, 0.55f, 0.55f},
              {0.98f, 0.8f, 0.65f, 1});
      }
    }

  GameObject* sun = s.CreateGameObject("Directional Light");
  sun->transform().eulerAngles({50, -35, 0});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 0.75f;
  light->shadowStrength = 0.8f;
  light->shadows = LightShadows::Soft;

  GameObject* cam = s.CreateGameObject("Main Camera");
  cam->tag("MainCamera");
  cam->transform().position({3, 13, -13});
  cam->transform().eulerAngles({35, 0, 0});
  cam->AddComponent<Camera>()->fieldOfView = 60;
}
