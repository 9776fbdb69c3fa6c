#pragma once
// The speech bubble of a fighter or a citizen; it shows at most once.
#include <memory>

#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "game/building/dialogue_config.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class DialogueController : public Template::Scripts::DI::InjectedMono {
 public:
  std::shared_ptr<const DialogueConfig> dialogueConfig;  // also the timing of every hide
  std::shared_ptr<const DialogueConfig> enemyDialogueOnSectorUnclear;
  engine::Ref<engine::Image> dialoguePopUp;
  engine::Ref<engine::Text> dialogueText;

  void ShowDialogue() {}
  void ShowEnemyDialogue() {}

  static void Describe(Template::Scripts::DI::Schema<DialogueController>& s);

 protected:
  bool _dialogueShowed = false;
};
