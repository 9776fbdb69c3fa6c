/*
 * Dresses a fighter from the SkinsConfig entry for its level. Start sets only the size and the
 * badge height; ChangeSkin, which Merge::Upgrade calls after raising unitLevel, also swaps meshes,
 * shield and materials. Materials pass through SetMaterial to SetSlot, which edits one slot of a
 * renderer. Absent renderers and objects are skipped, so a fighter may lack a weapon or shields.
 */
#include "game/board/skin_manager.h"

#include <algorithm>

#include "engine/render/mesh_renderer.h"
#include "game/units/unit.h"

namespace {
constexpr int kBody = 0, kArmor = 1;

// The renderer's material list, changed in one slot and written back.
void SetSlot(engine::MeshRenderer* renderer, int slot, const std::shared_ptr<const engine::Material>& material) {
  if (!renderer || !material || slot < 0) return;
  // Slot 0 lives in renderer->material and slot n in additionalMaterials[n - 1], so they are
  // joined, edited and split again. A renderer with one material asked for slot 1 is first padded
  // to two with a copy of slot 0, then entry 1 is replaced.
  std::vector<engine::Material> list{renderer->material};
  list.insert(list.end(), renderer->additionalMaterials.begin(), renderer->additionalMaterials.end());
  while (static_cast<int>(list.size()) <= slot) list.push_back(renderer->material);
  list[static_cast<std::size_t>(slot)] = *material;
  renderer->material = list.front();
  renderer->additionalMaterials.assign(list.begin() + 1, list.end());
}
}  // namespace

void SkinManager::FixNulLRefs() {
  if (!_unit) _unit = GetComponent<Unit>();
}

void SkinManager::Start() {
  FixNulLRefs();
  if (!_unit || !skinsConfig) return;
  if (const SkinsCollection* skin = skinsConfig->ForLevel(_unit->unitLevel)) ApplySize(*skin);
}

void SkinManager::ApplySize(const SkinsCollection& skin) {
  if (characterModel) characterModel->transform().localScale(engine::Vector3(skin.size));
  if (levelHolder) levelHolder->transform().localPosition(engine::Vector3(-0.1f, skin.BadgeHeight(), 0));
}

void SkinManager::ChangeSkin() {
  FixNulLRefs();
  if (!_unit || !skinsConfig) return;
  const int level = _unit->unitLevel;
  const SkinsCollection* skin = skinsConfig->ForLevel(level);
  if (!skin) return;

  // A skin without a mesh of its own leaves the present one in place; the weapon below follows the
  // same rule.
  if (skinnedMeshRendererMain && skin->skinnedMeshRenderer) skinnedMeshRendererMain->mesh = skin->skinnedMeshRenderer;
  engine::MeshRenderer* weaponRenderer = weapon ? weapon->GetComponent<engine::MeshRenderer>() : nullptr;
  if (weaponRenderer && skin->meshRendererWeapon) weaponRenderer->mesh = skin->meshRendererWeapon;

  if (!shields.empty()) {
    // All looks go off first, so at most one is left showing, and a skin without a shield takes
    // off the earlier one.
    for (const auto& s : shields)
      if (s) s->SetActive(false);
    // Level 1 gives index 0, level 2 gives 1, level 3 and up give 2. With only two looks, level 5
    // gives min(2, 1) = 1. The empty test above keeps size() - 1 from wrapping.
    if (skin->hasShield) {
      // Fewer shield looks than levels need: the last one there is.
      const std::size_t shown = std::min<std::size_t>(level >= 3 ? 2 : static_cast<std::size_t>(level - 1),
                                                      shields.size() - 1);
      if (shields[shown]) shields[shown]->SetActive(true);
    }
  }

  SetMaterial(kBody, skin->material, false, level - 1, weaponRenderer);
  // Without an armour material slot 1 is not touched and keeps what it had.
  if (skin->hasArmorMaterial()) SetMaterial(kArmor, skin->armorMaterial, true, level - 1, weaponRenderer);
  ApplySize(*skin);
}

void SkinManager::SetMaterial(int materialIndex, const std::shared_ptr<const engine::Material>& material,
                              bool isArmor, int unitLevelIndex, engine::MeshRenderer* meshRenderer) {
  SetSlot(skinnedMeshRendererMain.get(), materialIndex, material);
  // Armour goes on the body renderer alone; hands and weapon are changed only by the body pass.
  if (isArmor) return;
  SetSlot(meshRendererLeftHand.get(), materialIndex, material);
  SetSlot(meshRendererRightHand.get(), materialIndex, material);
  // The weapon takes its own material from the skin, not the one passed in. The index counts from
  // 0, so 2 looks up level 3.
  if (const SkinsCollection* entry = skinsConfig ? skinsConfig->ForLevel(unitLevelIndex + 1) : nullptr)
    SetSlot(meshRenderer, materialIndex, entry->materialWeapon);
}

void SkinManager::Describe(Template::Scripts::DI::Schema<SkinManager>& s) {
  s.Field("skinsConfig", &SkinManager::skinsConfig)
      .Field("characterModel", &SkinManager::characterModel)
      .Field("levelHolder", &SkinManager::levelHolder)
      .Field("skinnedMeshRendererMain", &SkinManager::skinnedMeshRendererMain)
      .Field("meshRendererLeftHand", &SkinManager::meshRendererLeftHand)
      .Field("meshRendererRightHand", &SkinManager::meshRendererRightHand)
      .Field("weapon", &SkinManager::weapon)
      .Field("shields", &SkinManager::shields)
      .Get(&SkinManager::_unit);
}
