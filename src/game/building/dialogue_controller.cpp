/*
 * Runs a speech bubble made of a card and a text line, both optional. It starts invisible; either
 * show call picks a random line, fades the bubble in and starts a coroutine that fades it out
 * again. Both calls share one flag, so whichever succeeds first blocks the other. Separately, each
 * frame turns the card and text upright, skipping poses that have not changed.
 */
#include "game/building/dialogue_controller.h"

#include <cstring>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

void DialogueController::OnSyncStart() { FadeTo(0, 0); }

namespace {
// Compares bits, not angles: 0 and -0 count as different, which costs only one extra write.
bool Same(const engine::Quaternion& a, const engine::Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// Sets `t` upright in the world. An unmoved pose (same version, same local
// rotation) is upright already and is told without refreshing the parents;
// otherwise the write, which leaves a rotation it would not change alone.
void DialogueController::Upright(engine::Transform& t, UprightPose& last) {
  static const engine::Quaternion upright = engine::EulerToQuaternion(engine::Vector3(0, 0, 0));
  if (last.transform == &t && last.version == t.poseVersion() && Same(last.local, t.localRotation())) return;
  t.rotation(upright);
  // The version is read after the write, so that this write is not taken for a move on the next
  // frame.
  last = {&t, t.poseVersion(), t.localRotation()};
}

void DialogueController::Update() {
  // Upright and facing the camera whatever its owner does.
  // The card first: the line usually sits below it.
  if (dialoguePopUp) Upright(dialoguePopUp->transform(), _popUpPose);
  if (dialogueText) Upright(dialogueText->transform(), _textPose);
}

void DialogueController::FadeTo(float alpha, float duration) {
  for (engine::Ref<engine::Graphic> g : {engine::Ref<engine::Graphic>(dialoguePopUp),
                                         engine::Ref<engine::Graphic>(dialogueText)}) {
    if (!g) continue;
    // A fade still running would go on writing alpha against the new value, so it ends first, even
    // for an instant change.
    engine::Tweens::Kill(*g);
    if (duration <= 0) {
      g->alpha(alpha);
      continue;
    }
    engine::Tweens::To([g] { return g ? g->alpha() : 0.0f; },
                       [g](float a) {
                         if (g) g->alpha(a);
                       },
                       alpha, duration, g.get());
  }
}

bool DialogueController::Show(const DialogueConfig* config) {
  if (!config || config->dialogs.empty()) return false;
  const int i = engine::Random::Range(0, static_cast<int>(config->dialogs.size()));
  if (dialogueText) dialogueText->text = config->dialogs[static_cast<std::size_t>(i)];
  FadeTo(1, config->fadeIn);
  return true;
}

void DialogueController::ShowDialogue() {
  if (_dialogueShowed) return;
  // With no line to say the flag stays clear, and a later call can still show the bubble.
  if (!Show(dialogueConfig.get())) return;
  if (gameObject().activeInHierarchy()) StartCoroutine(DisableDialogueRoutine());
  _dialogueShowed = true;
}

void DialogueController::ShowEnemyDialogue() {
  if (_dialogueShowed) return;
  if (!Show(enemyDialogueOnSectorUnclear.get())) return;
  if (gameObject().activeInHierarchy()) StartCoroutine(DisableDialogueRoutine());
  _dialogueShowed = true;
}

engine::Routine DialogueController::DisableDialogueRoutine() {
  const float stay = dialogueConfig ? dialogueConfig->timeToDisable : 0;
  const float fadeOut = dialogueConfig ? dialogueConfig->fadeOut : 0;
  // The wait starts together with the fade-in, not after it: with fadeIn 0.5 and timeToDisable 3,
  // the bubble is fully visible for about 2.5 seconds.
  co_await engine::WaitForSeconds(stay);
  FadeTo(0, fadeOut);
}

void DialogueController::Describe(Template::Scripts::DI::Schema<DialogueController>& s) {
  s.Field("dialogueConfig", &DialogueController::dialogueConfig)
      .Field("enemyDialogueOnSectorUnclear", &DialogueController::enemyDialogueOnSectorUnclear)
      .Field("dialoguePopUp", &DialogueController::dialoguePopUp)
      .Field("dialogueText", &DialogueController::dialogueText);
}
