#pragma once
// Every preference key of the game in one place: its text, type and default.
// Game code takes its keys from here, never from a string of its own.
#include <string>
#include <string_view>

#include "engine/platform/player_prefs.h"

namespace PrefKeys {

enum class PrefType { Int, Float, Text };

template <class T>
struct Key;

template <>
struct Key<int> {
  std::string key;
  int defaultValue;
  int Get() const { return engine::PlayerPrefs::GetInt(key, defaultValue); }
  void Set(int v) const { engine::PlayerPrefs::SetInt(key, v); }
  bool Has() const { return engine::PlayerPrefs::HasKey(key); }
  void Delete() const { engine::PlayerPrefs::DeleteKey(key); }
};

// Float keys whose default comes from a configuration record take it at the read.
template <>
struct Key<float> {
  std::string key;
  float Get(float defaultValue) const { return engine::PlayerPrefs::GetFloat(key, defaultValue); }
  void Set(float v) const { engine::PlayerPrefs::SetFloat(key, v); }
  bool Has() const { return engine::PlayerPrefs::HasKey(key); }
  void Delete() const { engine::PlayerPrefs::DeleteKey(key); }
};

template <>
struct Key<std::string> {
  std::string key;
  std::string Get() const { return engine::PlayerPrefs::GetString(key, ""); }
  void Set(std::string_view v) const { engine::PlayerPrefs::SetString(key, v); }
  bool Has() const { return engine::PlayerPrefs::HasKey(key); }
  void Delete() const { engine::PlayerPrefs::DeleteKey(key); }
};

// A family: the prefix followed directly by n in plain decimal digits.
struct IntFamily {
  std::string_view prefix;
  int defaultValue;
  Key<int> operator()(int n) const { return {std::string(prefix) + std::to_string(n), defaultValue}; }
};

// The board save, compact JSON; empty text means no board was saved.
inline const Key<std::string> UnitList{"unitlist"};
// Money held, never negative.
inline const Key<int> PlayerMoney{"PlayerMoney", 0};
// Build index of the level reached.
inline const Key<int> CurrentScene{"CurrentScene", 1};
// 1 + number of levels won: the level number shown.
inline const Key<int> TotalFinishedScenes{"TotalFinishedScenes", 1};
// Build index of the last level picked at random.
inline const Key<int> LastLoadedRandom{"LastLoadedRandom", -1};
// 0 before the very first start, then 1.
inline const Key<int> FirstLaunch{"FIRST_LAUNCH", 0};
// Current prices (default: the shop config's prices) and the shrink of the price growth (default 0).
inline const Key<float> MeleePrice{"MELEE_PRICE"};
inline const Key<float> ShootingPrice{"SHOOTING_PRICE"};
inline const Key<float> MultiplierDecrease{"MULTIPLIER_DECREASE"};
inline constexpr float kMultiplierDecreaseDefault = 0.0f;
// First tutorial: 0 not started, 1 fighter bought, 2 done.
inline const Key<int> TutorialFirstLevel{"TUTORIAL_FIRST_LEVEL", 0};
// Second tutorial: 0 not done, 1 done.
inline const Key<int> TutorialSecondLevel{"TUTORIAL_SECOND_LEVEL", 0};
// 1 on, 0 off.
inline const Key<int> Haptic{"Haptic", 1};
inline const Key<int> Sounds{"Sounds", 1};
// Entry n of the level's pop-up list was shown (only presence matters).
inline constexpr IntFamily NewUnitProgressPopup{"NEW_UNIT_PROGRESS_POPUP", 0};
// 1 when citizen n of the level was rescued; the next-level button clears n = 0..2.
inline constexpr IntFamily Rescue{"RESCUE", 0};
inline constexpr int kRescueCleared = 3;
// 1 when money bag n of the level was taken; the next-level button clears
// n = 0..9, the money bags' editor button n = 0..14.
inline constexpr IntFamily TakeStatus{"TAKE_STATUS", 0};
inline constexpr int kTakeStatusClearedByNextLevel = 10;
inline constexpr int kTakeStatusClearedByEditor = 15;

// The table, for tools and checks: every key or family prefix with its type.
struct Entry {
  std::string_view key;
  PrefType type;
  bool family;
};
inline constexpr Entry kAll[] = {
    {"unitlist", PrefType::Text, false},
    {"PlayerMoney", PrefType::Int, false},
    {"CurrentScene", PrefType::Int, false},
    {"TotalFinishedScenes", PrefType::Int, false},
    {"LastLoadedRandom", PrefType::Int, false},
    {"FIRST_LAUNCH", PrefType::Int, false},
    {"MELEE_PRICE", PrefType::Float, false},
    {"SHOOTING_PRICE", PrefType::Float, false},
    {"MULTIPLIER_DECREASE", PrefType::Float, false},
    {"NEW_UNIT_PROGRESS_POPUP", PrefType::Int, true},
    {"TUTORIAL_FIRST_LEVEL", PrefType::Int, false},
    {"TUTORIAL_SECOND_LEVEL", PrefType::Int, false},
    {"Haptic", PrefType::Int, false},
    {"Sounds", PrefType::Int, false},
    {"RESCUE", PrefType::Int, true},
    {"TAKE_STATUS", PrefType::Int, true},
};

}  // namespace PrefKeys
