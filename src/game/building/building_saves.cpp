/*
 * Erases per-level progress from the preference store, first by fixed number ranges and then by
 * scanning for leftover numbered keys.
 */
#include "game/building/building_saves.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/platform/player_prefs.h"

void BuildingSaves::ClearFamily(const PrefKeys::IntFamily& family) {
  std::vector<std::string> doomed;
  for (const auto& e : engine::PlayerPrefs::Entries()) {
    const std::string_view key = e.key;
    // A bare prefix is skipped here, because all_of accepts empty digits. "RESCUE12" is deleted;
    // "RESCUE" stays.
    if (key.size() <= family.prefix.size() || key.substr(0, family.prefix.size()) != family.prefix) continue;
    const std::string_view digits = key.substr(family.prefix.size());
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      doomed.emplace_back(key);
  }
  // Deleting after the scan keeps the store unchanged while its entries are being walked.
  for (const auto& k : doomed) engine::PlayerPrefs::DeleteKey(k);
}

void BuildingSaves::ClearLevelKeys() {
  for (int n = 0; n < PrefKeys::kRescueCleared; ++n) PrefKeys::Rescue(n).Delete();
  for (int n = 0; n < PrefKeys::kTakeStatusClearedByNextLevel; ++n) PrefKeys::TakeStatus(n).Delete();
  ClearFamily(PrefKeys::Rescue);
  ClearFamily(PrefKeys::TakeStatus);
}
