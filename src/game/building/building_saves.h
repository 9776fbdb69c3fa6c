#pragma once
// The saved state of the building of the level being played: rescued
// citizens ("RESCUE" + n) and taken money bags ("TAKE_STATUS" + n).
#include "persistence/pref_keys.h"

class BuildingSaves {
 public:
  // Forgets both for the next level: the keys the game has always cleared,
  // then any other of the two families the store holds, so that no citizen or
  // bag numbered beyond them stays rescued or taken in a later level.
  static void ClearLevelKeys();
  // Deletes every key of the family (its prefix followed by decimal digits).
  static void ClearFamily(const PrefKeys::IntFamily& family);
};
