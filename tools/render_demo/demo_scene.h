#pragma once
// A stand-in level built in code: ground, a building of three sections with
// three floors each (slabs, walls, a door or window per floor and section),
// a board of spawn points in front, a sun and a camera on the first section.
namespace engine {
class Scene;
}

void BuildDemoLevel(engine::Scene& scene);
