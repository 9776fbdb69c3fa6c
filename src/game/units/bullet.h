#pragma once
// A shot in flight along x; deals its damage to the first target it meets.
// The template carries a trigger collider and a kinematic body, so contacts
// reach it; its tag says whose shot it is ("PlayerBullet", "EnemyBullet").
#include "engine/core/mono_behaviour.h"
#include "engine/core/routine.h"

class Bullet : public engine::MonoBehaviour {
 public:
  float time = 0.2f;  // despite its name, the speed in world units per second

  static constexpr float kLifetime = 4;  // seconds from its first frame
  static constexpr float kAfterHit = 0.1f;  // it flies on this long after its hit

  void MoveBullet(int damage, bool moveRight);
  bool launched() const { return _launched; }
  bool hasHit() const { return _countOfDamage > 0; }

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

  static void Describe(engine::Schema<Bullet>& s) { s.Field("time", &Bullet::time); }

 protected:
  engine::Routine Lifetime();
  // Meets what lies on this frame's flight before the shot moves on.
  void MeetOnTheWay(float dir, float step);

  int _countOfDamage = 0;  // 1 once it has hit
  int _damage = 0;
  bool _moveDirection = false;  // true along +x
  bool _launched = false;
};
