#pragma once
// The settings panel: sound and haptics switches kept in the preferences
// (both on until switched off), and the privacy policy: the publisher's page
// when the level sets its address, else the game's own text in a panel.
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

namespace engine {
class AudioMixer;
class Text;
}

class SettingsHandler : public Template::Scripts::DI::InjectedMono {
 public:
  static constexpr const char* HapticId = "Haptic";
  static constexpr const char* SoundsId = "Sounds";
  static constexpr const char* kVolumeParameter = "SoundsVolume";
  static constexpr float kMutedDb = -80;        // after a switch
  static constexpr float kMutedAtStartDb = -100;  // when a level starts muted

  std::shared_ptr<engine::AudioMixer> audioMixer;
  std::string _url;
  engine::Ref<engine::GameObject> button;
  engine::Ref<engine::GameObject> _view;
  engine::Ref<engine::GameObject> _hapticOn;
  engine::Ref<engine::GameObject> _hapticOff;
  engine::Ref<engine::GameObject> soundsOnObject;
  engine::Ref<engine::GameObject> soundsOffObject;
  engine::Ref<engine::GameObject> _privacyView;  // shown when no address opens
  engine::Ref<engine::Text> _privacyFolder;      // gets the data folder's path

  // True while the switch is on ("Haptic"/"Sounds" stored as 1, or absent).
  static bool IsHaptic();
  static void IsHaptic(bool on);
  static bool IsSounds();
  static void IsSounds(bool on);

  void OnSyncStart() override;
  void Start() override;
  void OpenView();
  void CloseView();
  void OnEnableHaptic();
  void OnDisableHaptic();
  void OnEnableSounds();
  void OnDisableSounds();
  // Opens `_url` in the browser; without an address the browser takes, the
  // in-game privacy panel.
  void OpenPrivacyPolicy();
  void ClosePrivacyPolicy();
  // How the data folder reads on screen: the home folder as "~".
  static std::string ShownFolder(const std::string& folder, const char* home);
  // Breaks a path in `text` into lines that fit its rectangle's width.
  static void FitPath(engine::Text& text);
  void UpdateViewHaptic();
  void UpdateViewSounds();
  bool isOpen() const { return _isOpen; }
  bool isPrivacyOpen() const { return _privacyView && _privacyView->activeSelf(); }

  static void Describe(Template::Scripts::DI::Schema<SettingsHandler>& s);

 protected:
  void OnStartGame(const ::OnStartGame& signal);
  void SetVolume(float db);

  bool _isOpen = false;
};
