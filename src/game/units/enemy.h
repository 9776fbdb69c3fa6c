#pragma once
// Marks a fighter of the enemy side.
#include "engine/core/mono_behaviour.h"

class Enemy : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<Enemy>&) {}
};
