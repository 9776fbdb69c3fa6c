/*
 * Keeps the stored switches, the on/off objects and the mixer volume in step, and runs the
 * settings and privacy panels. Each switch writes its preference first and then calls an update
 * method that reads it back, so the preference is the single source for what is shown and heard.
 * Closing the settings also closes the privacy panel. The path helpers make the data folder
 * readable in a narrow text.
 */
#include "game/hud/settings_handler.h"

#include "engine/audio/audio_mixer.h"
#include "engine/platform/browser.h"
#include "engine/platform/player_prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <cstdlib>

// The default of 1 makes a missing entry count as on; any stored value other than 1 reads as off.
bool SettingsHandler::IsHaptic() { return engine::PlayerPrefs::GetInt(HapticId, 1) == 1; }
void SettingsHandler::IsHaptic(bool on) { engine::PlayerPrefs::SetInt(HapticId, on ? 1 : 0); }
bool SettingsHandler::IsSounds() { return engine::PlayerPrefs::GetInt(SoundsId, 1) == 1; }
void SettingsHandler::IsSounds(bool on) { engine::PlayerPrefs::SetInt(SoundsId, on ? 1 : 0); }

void SettingsHandler::OnSyncStart() {
  if (button) {
    engine::Transform& t = button->transform();
    t.localScale(engine::Vector3(0, 0, 0));
    engine::Tweens::Scale(t, 0.7f, 1).SetEase(engine::Ease::OutBounce);
  }
  // Brings the panels in line with _isOpen, whatever state the level left them in.
  CloseView();
  UpdateViewHaptic();
  UpdateViewSounds();
}

// 0 dB leaves the sound at its normal level; a muted start goes down to -100 instead of the -80
// used by the switch.
void SettingsHandler::Start() { SetVolume(IsSounds() ? 0 : kMutedAtStartDb); }

void SettingsHandler::SetVolume(float db) {
  // Without a mixer of its own the switch drives the game's one mixer, which
  // every sound plays through.
  const std::shared_ptr<engine::AudioMixer>& mixer = audioMixer ? audioMixer : engine::AudioMixer::Shared();
  if (mixer) mixer->SetFloat(kVolumeParameter, db);
}

void SettingsHandler::UpdateViewHaptic() {
  const bool on = IsHaptic();
  if (_hapticOn) _hapticOn->SetActive(on);
  if (_hapticOff) _hapticOff->SetActive(!on);
}

void SettingsHandler::UpdateViewSounds() {
  const bool on = IsSounds();
  if (soundsOnObject) soundsOnObject->SetActive(on);
  if (soundsOffObject) soundsOffObject->SetActive(!on);
  // More than a view refresh: this is where a switch takes effect on the sound.
  SetVolume(on ? 0 : kMutedDb);
}

void SettingsHandler::OnEnableHaptic() {
  IsHaptic(true);
  UpdateViewHaptic();
}
void SettingsHandler::OnDisableHaptic() {
  IsHaptic(false);
  UpdateViewHaptic();
}
void SettingsHandler::OnEnableSounds() {
  IsSounds(true);
  UpdateViewSounds();
}
void SettingsHandler::OnDisableSounds() {
  IsSounds(false);
  UpdateViewSounds();
}

void SettingsHandler::OpenView() {
  // The same call toggles: a second one closes the panel.
  if (_isOpen) {
    CloseView();
    return;
  }
  if (_view) _view->SetActive(true);
  _isOpen = true;
}

void SettingsHandler::CloseView() {
  ClosePrivacyPolicy();
  if (_view) _view->SetActive(false);
  _isOpen = false;
}

// The browser opens http and https addresses only; one it refuses shows the
// game's own text too, so the button never does nothing.
void SettingsHandler::OpenPrivacyPolicy() {
  if (!_url.empty() && engine::Browser::OpenURL(_url)) return;
  if (_privacyFolder) {
    // HOME may be unset, in which case getenv gives null and ShownFolder returns the path
    // unshortened. FitPath works on the text set here, so it has to come second.
    _privacyFolder->text = ShownFolder(engine::PlayerPrefs::DataFolder().string(), std::getenv("HOME"));
    FitPath(*_privacyFolder);
  }
  if (_privacyView) _privacyView->SetActive(true);
}

void SettingsHandler::ClosePrivacyPolicy() {
  if (_privacyView) _privacyView->SetActive(false);
}

// The text wraps at spaces only, and a path has none: break it into lines
// that fit, after a '/' where one does, else where the line is full.
void SettingsHandler::FitPath(engine::Text& text) {
  auto* rect = text.GetComponent<engine::RectTransform>();
  if (!rect) return;
  const float width = rect->rect().width;
  // Copied first because fits() overwrites the text with every line it measures; the result is put
  // back at the end.
  const std::string path = text.text;
  auto fits = [&](const std::string& line) {
    text.text = line;
    return text.preferredWidth() <= width;
  };
  std::string out, line;
  std::size_t i = 0;
  while (i < path.size()) {
    // Searching from i + 1 skips a leading '/', so each part has at least one character and keeps
    // its slash in front: "/home/user/x" gives "/home", "/user", "/x".
    std::size_t end = path.find('/', i + 1);
    end = end == std::string::npos ? path.size() : end;  // the next part, up to its '/'
    const std::string part = path.substr(i, end - i);
    if (fits(line + part)) {
      line += part;
      i = end;
    } else if (!line.empty() && fits(part)) {
      // The part is not consumed here; the next pass finds it fitting on the empty line.
      out += line + "\n";
      line.clear();
    } else {
      // Too long for a line of its own: fill this line and go on on the next.
      std::size_t n = 0;
      while (n < part.size() && fits(line + path.substr(i, n + 1))) ++n;
      // Guarantees progress, or the loop would not end on a very narrow text. With room for five
      // equal characters, "/ab/cdefghi" becomes "/ab/c", "defgh" and "i".
      if (n == 0 && line.empty()) n = 1;  // not even one character fits: show it anyway
      line += path.substr(i, n);
      i += n;
      out += line + "\n";
      line.clear();
    }
  }
  // A path that ended on a filled line leaves a line break too many.
  if (line.empty() && !out.empty()) out.pop_back();
  text.text = out + line;
}

std::string SettingsHandler::ShownFolder(const std::string& folder, const char* home) {
  std::string h = home ? home : "";
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  // A home of just "/" or a relative one is ignored. The character after the match must be a '/'
  // or the end: with home "/home/user", "/home/user/data" becomes "~/data" while "/home/user2"
  // stays as it is.
  if (h.size() > 1 && h.front() == '/' && folder.compare(0, h.size(), h) == 0 &&
      (folder.size() == h.size() || folder[h.size()] == '/'))
    return std::string(1, '~').append(folder, h.size());
  return folder;
}

void SettingsHandler::OnStartGame(const ::OnStartGame&) {
  // Shrinks the button to nothing over one second; the object itself stays active.
  if (button) engine::Tweens::Scale(button->transform(), 0, 1).SetEase(engine::Ease::InBounce);
}

void SettingsHandler::Describe(Template::Scripts::DI::Schema<SettingsHandler>& s) {
  s.Field("_url", &SettingsHandler::_url)
      .Field("button", &SettingsHandler::button)
      .Field("_view", &SettingsHandler::_view)
      .Field("_hapticOn", &SettingsHandler::_hapticOn)
      .Field("_hapticOff", &SettingsHandler::_hapticOff)
      .Field("soundsOnObject", &SettingsHandler::soundsOnObject)
      .Field("soundsOffObject", &SettingsHandler::soundsOffObject)
      .Field("_privacyView", &SettingsHandler::_privacyView)
      .Field("_privacyFolder", &SettingsHandler::_privacyFolder)
      .Sub<&SettingsHandler::OnStartGame>()
      .Method("OpenView", &SettingsHandler::OpenView)
      .Method("CloseView", &SettingsHandler::CloseView)
      .Method("OnEnableHaptic", &SettingsHandler::OnEnableHaptic)
      .Method("OnDisableHaptic", &SettingsHandler::OnDisableHaptic)
      .Method("OnEnableSounds", &SettingsHandler::OnEnableSounds)
      .Method("OnDisableSounds", &SettingsHandler::OnDisableSounds)
      .Method("OpenPrivacyPolicy", &SettingsHandler::OpenPrivacyPolicy)
      .Method("ClosePrivacyPolicy", &SettingsHandler::ClosePrivacyPolicy);
}
