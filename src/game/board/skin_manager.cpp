#include "game/board/skin_manager.h"

#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "game/units/unit.h"

namespace {
constexpr int kBody = 0, kArmor = 1;

// Every renderer of the pieces (a piece may be a small tree of primitives).
template <class F>
void ForPieceRenderers(const std::vector<engine::Ref<engine::GameObject>>& pieces, F f) {
  for (const auto& p : pieces)
    if (p)
      for (engine::MeshRenderer* r : p->GetComponentsInChildren<engine::MeshRenderer>(true)) f(*r);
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

  if (skinnedMeshRendererMain && skin->skinnedMeshRenderer)
    SetMesh(*skinnedMeshRendererMain, *skin->skinnedMeshRenderer, _bodyPieces);
  engine::MeshRenderer* weaponRenderer = weapon ? weapon->GetComponent<engine::MeshRenderer>() : nullptr;
  if (weaponRenderer && skin->meshRendererWeapon) SetMesh(*weaponRenderer, *skin->meshRendererWeapon, _weaponPieces);

  if (!shields.empty()) {
    for (const auto& s : shields)
      if (s) s->SetActive(false);
    if (skin->hasShield) {
      const std::size_t index = static_cast<std::size_t>(level >= 3 ? 2 : level - 1);
      // Fewer shield looks than levels need: the last one there is.
      const std::size_t shown = std::min(index, shields.size() - 1);
      if (shields[shown]) shields[shown]->SetActive(true);
    }
  }

  SetMaterial(kBody, skin->material, false, level - 1, weaponRenderer);
  if (skin->hasArmorMaterial()) SetMaterial(kArmor, skin->armorMaterial, true, level - 1, weaponRenderer);
  ApplySize(*skin);
}

void SkinManager::SetMaterial(int materialIndex, const engine::Material& material, bool isArmor, int unitLevelIndex,
                              engine::MeshRenderer* meshRenderer) {
  auto setSlot = [&](engine::MeshRenderer* r, const engine::Material& m) {
    if (!r) return;
    std::vector<engine::Material> list = MaterialsOf(*r);
    if (materialIndex < 0 || materialIndex >= static_cast<int>(list.size())) return;
    list[static_cast<std::size_t>(materialIndex)] = m;
    SetMaterials(*r, list);
  };
  setSlot(skinnedMeshRendererMain.get(), material);
  if (isArmor) return;
  setSlot(meshRendererLeftHand.get(), material);
  setSlot(meshRendererRightHand.get(), material);
  const SkinsCollection* entry = skinsConfig ? skinsConfig->ForLevel(unitLevelIndex + 1) : nullptr;
  if (entry) setSlot(meshRenderer, entry->materialWeapon);
}

std::vector<engine::Material> SkinManager::MaterialsOf(const engine::MeshRenderer& renderer) const {
  std::vector<engine::Material> list{renderer.material};
  if (&renderer == skinnedMeshRendererMain.get()) {
    engine::Material armor = renderer.material;
    ForPieceRenderers(_bodyPieces, [&](engine::MeshRenderer& r) { armor = r.material; });
    list.push_back(armor);
  }
  return list;
}

void SkinManager::SetMaterials(engine::MeshRenderer& renderer, const std::vector<engine::Material>& materials) {
  if (materials.empty()) return;
  renderer.material = materials[kBody];
  if (&renderer == skinnedMeshRendererMain.get() && materials.size() > kArmor)
    ForPieceRenderers(_bodyPieces, [&](engine::MeshRenderer& r) { r.material = materials[kArmor]; });
  if (weapon && &renderer == weapon->GetComponent<engine::MeshRenderer>())
    ForPieceRenderers(_weaponPieces, [&](engine::MeshRenderer& r) { r.material = materials[kBody]; });
}

void SkinManager::SetMesh(engine::MeshRenderer& renderer, const engine::GameObject& mesh,
                          std::vector<engine::Ref<engine::GameObject>>& worn) {
  // A mesh stands in the frame of the renderer's parent: its root is the
  // renderer's own shape and place, its children the pieces worn beside it.
  engine::Transform& own = renderer.transform();
  const engine::Transform& shape = mesh.transform();
  if (const auto* r = mesh.GetComponent<engine::MeshRenderer>()) renderer.primitive = r->primitive;
  own.localPosition(shape.localPosition());
  own.localRotation(shape.localRotation());
  own.localScale(shape.localScale());
  for (const auto& piece : worn)
    if (piece) engine::Destroy(piece.get());
  worn.clear();
  engine::Transform* frame = own.parent() ? own.parent() : &own;
  for (engine::Transform* child : shape.children()) {
    engine::GameObject* piece = engine::Instantiate(&child->gameObject(), frame, false);
    if (!piece) continue;
    piece->name(child->gameObject().name());
    worn.emplace_back(piece);
  }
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
