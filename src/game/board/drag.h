#pragma once
// Moves a player fighter on the board: follows the pointer while picked,
// travels onto a spawn point after a drop.
#include <memory>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"

namespace engine {
class AudioSource;
class BoxCollider;
class Camera;
}  // namespace engine
namespace Project::Scripts::Floor {
class SpawnPoint;
}
class Unit;

class Drag : public Template::Scripts::DI::InjectedMono {
 public:
  float offset = 0;       // extra displacement along world z while dragged
  float offsetTime = 0.2f;  // seconds of the move onto a point
  // The box on the board: large enough to be easy to grab, small enough not
  // to reach over the neighbouring points.
  engine::Vector3 _colliderNewSize{3.57f, 5.68f, 2.22f};
  std::shared_ptr<const SoundsConfig> soundsConfig;
  engine::Ref<engine::AudioSource> audioSource;

  bool IsActive() const { return _isActive; }
  // On its way to a point after a drop.
  bool IsTravelling() const { return _tween.IsActive(); }
  engine::Camera* Camera() const;

  void Start() override;
  void StartDrag();
  void UpdateDrag();
  void StopDrag();
  void ReturnToSpawnPoint();
  void MoveToSpawnPoint(Project::Scripts::Floor::SpawnPoint* point);
  void OnStartGame(const ::OnStartGame& data);

  ::Unit* unit() const { return _unit.get(); }

  static void Describe(Template::Scripts::DI::Schema<Drag>& s);

 private:
  engine::Ref<::Unit> _unit;
  engine::Ref<engine::BoxCollider> _boxCollider;
  bool _isActive = false;
  engine::Vector3 _screenPoint{};
  engine::Vector3 _offset{};
  engine::Vector3 _startColliderSize{1, 1, 1};
  engine::Tween _tween;
};
