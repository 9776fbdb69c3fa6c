#pragma once
// The speech bubble of a fighter or a citizen; it shows at most once.
#include <cstdint>
#include <memory>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/routine.h"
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

  void ShowDialogue();
  void ShowEnemyDialogue();

  void OnSyncStart() override;
  void Update() override;

  bool dialogueShowed() const { return _dialogueShowed; }

  static void Describe(Template::Scripts::DI::Schema<DialogueController>& s);

 protected:
  // Sets a random line of `config` and fades the bubble in; false when the
  // config has no line to say.
  bool Show(const DialogueConfig* config);
  void FadeTo(float alpha, float duration);
  engine::Routine DisableDialogueRoutine();

  bool _dialogueShowed = false;

 private:
  // What an upright write last saw and left, to leave out the writes that
  // would change nothing (most frames: the owner stands still).
  struct UprightPose {
    const engine::Transform* transform = nullptr;
    std::uint64_t version = 0;
    engine::Quaternion local{1, 0, 0, 0};
  };
  static void Upright(engine::Transform& t, UprightPose& last);
  UprightPose _popUpPose, _textPose;
};
