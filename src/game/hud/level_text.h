/*
 * Declares a component that holds references to a scene progression and an engine text, plus a
 * prefix switch that is on by default.
 */
#pragma once
// The player's level number: "LEVEL 3", or the bare number.
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

namespace engine {
class Text;
}
namespace Template::Scripts::Levels {
class SceneProgression;
}

class LevelText : public Template::Scripts::DI::InjectedMono {
 public:
  bool _usePrefix = true;

  void OnSyncStart() override;

  static void Describe(Template::Scripts::DI::Schema<LevelText>& s);

 private:
  engine::Ref<Template::Scripts::Levels::SceneProgression> _sceneProgression;
  engine::Ref<engine::Text> _text;
};
