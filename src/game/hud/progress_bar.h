#pragma once
// The fight's progress: enemies killed out of the level's enemies, as a
// filling bar and a "killed/total" text, shown when the fight starts.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class Enemy;

class ProgressBar : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<engine::GameObject> progressObject;
  engine::Ref<engine::Image> filler;
  engine::Ref<engine::Text> progressText;

  void OnSyncStart() override;
  void UpdateText();
  void UpdateProgressBar();
  int total() const { return static_cast<int>(_enemies.size()); }
  float countOfDeathEnemies() const { return _countOfDeathEnemies; }

  static void Describe(Template::Scripts::DI::Schema<ProgressBar>& s);

 protected:
  void OnStartGame(const ::OnStartGame& signal);
  void OnUnitDeath(const OnUnitDie& signal);

  std::vector<engine::Ref<Enemy>> _enemies;
  float _countOfDeathEnemies = 0;
};
