#pragma once
// A shot in flight along x; deals its damage to the first target it meets.
#include "engine/core/mono_behaviour.h"
#include "engine/core/routine.h"

class Bullet : public engine::MonoBehaviour {
 public:
  float time = 0.2f;  // despite its name, the speed in world units per second

  void MoveBullet(int damage, bool moveRight) {}

  static void Describe(engine::Schema<Bullet>& s) { s.Field("time", &Bullet::time); }

 protected:
  int _countOfDamage = 0;  // 1 once it has hit
  int _damage = 0;
  bool _moveDirection = false;  // true along +x
};
