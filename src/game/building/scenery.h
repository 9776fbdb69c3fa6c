#pragma once
// Small switches of what a level draws: collision-only objects that keep
// their colliders unseen, and marker components of the scenery.
#include <vector>

#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

namespace engine {
class MeshRenderer;
}

// Hides every renderer below it, inactive objects included.
class InvisibleWallsRender : public engine::MonoBehaviour {
 public:
  void Start() override;

  const std::vector<engine::Ref<engine::MeshRenderer>>& invisibleWalls() const { return _invisibleWalls; }

  static void Describe(engine::Schema<InvisibleWallsRender>& s);

 private:
  std::vector<engine::Ref<engine::MeshRenderer>> _invisibleWalls;
};

// Hides the renderer of its own object, if it has one.
class RenderFalse : public Template::Scripts::DI::InjectedMono {
 public:
  void Start() override;

  static void Describe(Template::Scripts::DI::Schema<RenderFalse>& s);

 private:
  engine::Ref<engine::MeshRenderer> _meshRenderer;
};

// Marks the sky's clouds; no behaviour of its own.
class Clouds : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<Clouds>& s);
};

// Marks a citizen's skin holder; no behaviour of its own.
class SkinManagerCitizen : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<SkinManagerCitizen>& s);
};
