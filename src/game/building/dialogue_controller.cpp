#include "game/building/dialogue_controller.h"

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

void DialogueController::Describe(Template::Scripts::DI::Schema<DialogueController>& s) {
  s.Field("dialogueConfig", &DialogueController::dialogueConfig)
      .Field("enemyDialogueOnSectorUnclear", &DialogueController::enemyDialogueOnSectorUnclear)
      .Field("dialoguePopUp", &DialogueController::dialoguePopUp)
      .Field("dialogueText", &DialogueController::dialogueText);
}
