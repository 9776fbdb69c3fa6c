/*
 * Holds the flags by which a level hides parts of the display, and the objects those flags
 * concern. Content fills them through Describe, and Awake then deactivates the objects whose flag
 * is set.
 */
#pragma once
// Per-level switches that hide parts of the heads-up display.
#include "engine/core/game_object.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"

class UIDisabler : public engine::MonoBehaviour {
 public:
  // Hides moneyPanel, restartButton, progressBar and settingsButton together; a reference left
  // unset is skipped.
  bool disableUpUI = false;
  // Hides newUnit alone, independently of the flag above.
  bool disableNewUnitUI = false;
  bool disableMoneyGetUI = false;  // flying money texts skip their growth
  engine::Ref<engine::GameObject> moneyPanel;
  engine::Ref<engine::GameObject> restartButton;
  engine::Ref<engine::GameObject> progressBar;
  engine::Ref<engine::GameObject> settingsButton;
  engine::Ref<engine::GameObject> newUnit;

  void Awake() override;

  static void Describe(engine::Schema<UIDisabler>& s) {
    s.Field("disableUpUI", &UIDisabler::disableUpUI)
        .Field("disableNewUnitUI", &UIDisabler::disableNewUnitUI)
        .Field("disableMoneyGetUI", &UIDisabler::disableMoneyGetUI)
        .Field("moneyPanel", &UIDisabler::moneyPanel)
        .Field("restartButton", &UIDisabler::restartButton)
        .Field("progressBar", &UIDisabler::progressBar)
        .Field("settingsButton", &UIDisabler::settingsButton)
        .Field("newUnit", &UIDisabler::newUnit);
  }
};
