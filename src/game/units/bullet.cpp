/*
 * Moves a shot along x and spends it on the first door or opposing fighter it touches. MoveBullet
 * sets damage and direction and must be called before Update moves anything, while the lifetime
 * countdown starts with the first frame either way. The hit counter is shared by both kinds of
 * contact and keeps a spent bullet from dealing damage again.
 */
#include "game/units/bullet.h"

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
  engine::Transform& t = transform();
  t.position(t.position() + engine::Vector3(dir, 0, 0) * engine::Time::deltaTime() * time);
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
  if (other.CompareTag("Door")) {
    // Spent at once: it may meet a fighter in the same step, and must not hurt it.
    _countOfDamage = 1;
    _launched = false;
    engine::GameObject* self = &gameObject();
    engine::Tweens::Scale(transform(), 0, 0).OnComplete([self] { engine::Destroy(self); });
    return;
  }
  // A bullet lives on for kAfterHit after its hit and can touch more fighters in that time.
  if (_countOfDamage != 0) return;
  const bool mine = (other.CompareTag("EnemyUnit") && CompareTag("PlayerBullet")) ||
                    (other.CompareTag("PlayerUnit") && CompareTag("EnemyBullet"));
  if (!mine) return;
  HealthSystem* victim = other.GetComponent<HealthSystem>();
  if (!victim) victim = other.GetComponentInParent<HealthSystem>();
  // A target without a HealthSystem does not spend the bullet, which flies on.
  if (!victim) return;
  _countOfDamage = 1;
  victim->DecreaseHP(_damage, true);
  engine::Destroy(&gameObject(), kAfterHit);
}
