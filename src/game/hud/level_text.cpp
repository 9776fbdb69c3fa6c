/*
 * Writes the number of finished scenes into a text once at start.
 */
#include "game/hud/level_text.h"

#include <string>

#include "engine/ui/text.h"
#include "game/levels/scene_progression.h"

void LevelText::OnSyncStart() {
  if (!_text || !_sceneProgression) return;
  const std::string n = std::to_string(_sceneProgression->TotalFinishedScenes());
  // A total of 4 shows as "LEVEL 4" with the prefix and as "4" without.
  _text->text = _usePrefix ? "LEVEL " + n : n;
}

void LevelText::Describe(Template::Scripts::DI::Schema<LevelText>& s) {
  s.Field("_usePrefix", &LevelText::_usePrefix).In(&LevelText::_sceneProgression).Get(&LevelText::_text);
}
