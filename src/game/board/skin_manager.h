#pragma once
// The look of a fighter for its level: body, weapon, shield and size.
//
// The body renderer's material slots: 0 is the body itself (and the hands),
// 1 the armour, worn by the parts of the body mesh that use slot 1.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "framework/injection/injected_mono.h"
#include "game/board/configs.h"

namespace engine {
class MeshRenderer;
}
class Unit;

class SkinManager : public Template::Scripts::DI::InjectedMono {
 public:
  std::shared_ptr<const SkinsConfig> skinsConfig;
  engine::Ref<engine::GameObject> characterModel;  // scaled by the skin's size
  engine::Ref<engine::GameObject> levelHolder;     // the level badge
  engine::Ref<engine::MeshRenderer> skinnedMeshRendererMain;
  engine::Ref<engine::MeshRenderer> meshRendererLeftHand;
  engine::Ref<engine::MeshRenderer> meshRendererRightHand;
  engine::Ref<engine::GameObject> weapon;  // its renderer is on the same object
  std::vector<engine::Ref<engine::GameObject>> shields;  // looks of levels 1, 2, 3+

  // Applies the skin of the fighter's current level; a level without a skin
  // keeps the look it has.
  void ChangeSkin();
  void SetMaterial(int materialIndex, const std::shared_ptr<const engine::Material>& material, bool isArmor,
                   int unitLevelIndex, engine::MeshRenderer* meshRenderer);
  void FixNulLRefs();
  // Size and badge of the current level, before the first frame.
  void Start() override;

  static void Describe(Template::Scripts::DI::Schema<SkinManager>& s);

 protected:
  engine::Ref<Unit> _unit;

 private:
  void ApplySize(const SkinsCollection& skin);
};
