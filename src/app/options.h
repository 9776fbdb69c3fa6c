#pragma once
// The command line of `breachline`.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  std::optional<long long> frames;  // none: run until closed or interrupted
  double fixedDt = 1.0 / 60.0;
  std::uint32_t seed = 0;
  std::string dataDir;     // "" = the user's data folder
  std::string screenshot;  // PNG to write, then exit
  int atFrame = -1;        // frame to capture; -1 = right after start-up
  std::string content;     // "" = the repository's content/ folder
  int scene = -1;          // -1 = build index 0, like the game on a phone
  std::string sceneFile;   // a scene file of the content folder to start in, outside the build order
  std::string record;  // input recording to write
  std::string replay;  // input recording to play back (its seed, frame time and start)
  bool autoplay = false;
  int levels = -1;  // autoplay: stop after this many levels; -1 never
  bool weakPolicy = false;  // autoplay: one fighter of level 1, no merges
  bool printLevels = true;  // autoplay: a line per level and the summary
  bool balance = false;
  int balanceSeeds = 5;
  int balanceTrials = 4;
  std::string balanceOut;  // "" = content/BALANCE.md
  int width = 540, height = 960;  // window and screenshot size (--size WxH)
  bool debug = false;             // designers' tools in every level
  bool validate = false;
  std::string validateDir;  // "" = the content folder
};

// Reads the command line into `options`. Returns an exit code when the
// program should stop here (0 after --help, 2 for a usage error, with one
// line on `err`), or nothing to go on.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options, std::ostream& out,
                                    std::ostream& err);

}  // namespace app
