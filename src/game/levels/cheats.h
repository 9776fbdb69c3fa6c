/*
 * Declares one method without parameters for each sum, so that a button can call it directly;
 * DebugPanel uses the 100 and 1000 ones.
 */
#pragma once
// Money buttons for designers testing a level.
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

class MoneySystem;

class Cheats : public Template::Scripts::DI::InjectedMono {
 public:
  // Sum for AddSelectedMoney; at the default 0 that button adds nothing.
  int selectedMoney = 0;

  void AddSelectedMoney();
  void Add1Money();
  void Add5Money();
  void Add10Money();
  void Add100Money();
  void Add1000Money();

  static void Describe(Template::Scripts::DI::Schema<Cheats>& s);

 private:
  void Give(int amount);
  engine::Ref<MoneySystem> _money;
};
