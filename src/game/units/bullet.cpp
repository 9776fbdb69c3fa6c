#include "game/units/bullet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/units/health_system.h"

void Bullet::MoveBullet(int damage, bool moveRight) {
  _damage = damage;
  _moveDirection = moveRight;
  _launched = true;
}

void Bullet::Start() { StartCoroutine(Lifetime()); }

engine::Routine Bullet::Lifetime() {
  co_await engine::WaitForSeconds(kLifetime);
  engine::Destroy(&gameObject());
}

void Bullet::Update() {
  if (!_launched) return;
  const float dir = _moveDirection ? 1.0f : -1.0f;
  const float step = engine::Time::deltaTime() * time;
  // The trigger pass sees only where a shot stands at a step: one fired
  // against a pane (its muzzle already past it) would be gone before the
  // next. What lies along this frame's flight is met first.
  if (_countOfDamage == 0) MeetOnTheWay(dir, step);
  if (!_launched) return;
  engine::Transform& t = transform();
  t.position(t.position() + engine::Vector3(dir, 0, 0) * step);
}

void Bullet::MeetOnTheWay(float dir, float step) {
  const auto* sphere = GetComponent<engine::SphereCollider>();
  if (!sphere) return;
  const engine::Vector3 scale = transform().lossyScale();
  const float r = sphere->radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  const engine::Vector3 at = transform().TransformPoint(sphere->center());
  const char* target = CompareTag("PlayerBullet") ? "EnemyUnit" : "PlayerUnit";
  engine::Collider* nearest = nullptr;
  float nearestAlong = 0;
  for (engine::Collider* c : engine::Physics::OverlapBox(at + engine::Vector3(dir * step * 0.5f, 0, 0),
                                                          engine::Vector3(step * 0.5f + r, r, r))) {
    if (&c->gameObject() == &gameObject() || !(c->CompareTag("Door") || c->CompareTag(target))) continue;
    const float along = (c->transform().position().x - at.x) * dir;
    if (!nearest || along < nearestAlong) {
      nearest = c;
      nearestAlong = along;
    }
  }
  if (nearest) OnTriggerEnter(*nearest);
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
  if (other.CompareTag("Door")) {
    // Met once: the flight's look ahead and the next trigger pass may both
    // report the same door.
    if (!_launched) return;
    // Spent at once: it may meet a fighter in the same step, and must not hurt it.
    _countOfDamage = 1;
    _launched = false;
    engine::GameObject* self = &gameObject();
    engine::Tweens::Scale(transform(), 0, 0).OnComplete([self] { engine::Destroy(self); });
    return;
  }
  if (_countOfDamage != 0) return;
  const bool mine = (other.CompareTag("EnemyUnit") && CompareTag("PlayerBullet")) ||
                    (other.CompareTag("PlayerUnit") && CompareTag("EnemyBullet"));
  if (!mine) return;
  HealthSystem* victim = other.GetComponent<HealthSystem>();
  if (!victim) victim = other.GetComponentInParent<HealthSystem>();
  if (!victim) return;
  _countOfDamage = 1;
  victim->DecreaseHP(_damage, true);
  engine::Destroy(&gameObject(), kAfterHit);
}
