// The writer the kill test kills: the engine's frames with the preference
// store and the keyed store saving as the game does (the preferences at the
// end of every frame through the writer thread, the keyed store on its
// worker). Every frame writes generation g everywhere, so a file that mixes
// two writes, or a store that went back, shows at the next start.
//   kill_writer DATA_DIR    prints "start PREFS_GEN STORE_GEN", then "g" lines
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"
#include "persistence/savable_api.h"

using engine::PlayerPrefs;
using namespace Template::Scripts::Savable;

namespace {

std::string Board(int g) { return "{\"units\":[" + std::to_string(g % 7) + "],\"gen\":" + std::to_string(g) + "}"; }
// One value, so a snapshot the worker takes between two saves cannot mix it.
std::string Text(int g) {
  return std::to_string(g) + ":" + std::string(static_cast<std::size_t>(g * 37 % 3000), static_cast<char>('a' + g % 26));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kill_writer DATA_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  PlayerPrefs::SetDataFolder(dir);
  const int g = PlayerPrefs::GetInt("CurrentScene", 0);
  if (PlayerPrefs::GetInt("PlayerMoney", 0) != g * 10 || (g > 0 && PlayerPrefs::GetString("unitlist") != Board(g))) {
    std::printf("mixed preferences: CurrentScene %d PlayerMoney %d unitlist %s\n", g,
                PlayerPrefs::GetInt("PlayerMoney", 0), PlayerPrefs::GetString("unitlist").c_str());
    return 3;
  }
  SavableAPI store(SavableContext{dir + "/store.bin"}, std::make_shared<PlatformFileInterface>());
  const std::string held = store.GetString(3, "");
  const int k = held.empty() ? 0 : std::atoi(held.c_str());
  if (!held.empty() && held != Text(k)) {
    std::printf("torn store: %.40s\n", held.c_str());
    return 3;
  }
  std::printf("start %d %d\n", g, k);
  std::fflush(stdout);

  engine::Engine e;
  PlayerPrefs::JoinEngine(e);
  for (int next = std::max(g, k) + 1;; ++next) {
    PlayerPrefs::SetInt("CurrentScene", next);
    PlayerPrefs::SetInt("PlayerMoney", next * 10);
    PlayerPrefs::SetString("unitlist", Board(next));
    store.SaveInt(1, next);
    store.SaveString(3, Text(next));
    e.Frame(1.0f / 60);
    ::usleep(1000);
  }
}
