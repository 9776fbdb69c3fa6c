#pragma once
// The lines of a speech bubble and its timing: a data asset under content/configs/.
#include <string>
#include <vector>

struct DialogueConfig {
  std::vector<std::string> dialogs;  // at least one line
  float timeToDisable = 0;  // seconds the bubble stays before fading out
  float fadeIn = 0;
  float fadeOut = 0;

  template <class S>
  static void Describe(S& s) {
    s.Field("dialogs", &DialogueConfig::dialogs)
        .Field("timeToDisable", &DialogueConfig::timeToDisable)
        .Field("fadeIn", &DialogueConfig::fadeIn)
        .Field("fadeOut", &DialogueConfig::fadeOut);
  }
};
