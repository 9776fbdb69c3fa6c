#include "game/board/skin_manager.h"

#include "engine/render/mesh_renderer.h"
#include "game/units/unit.h"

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
