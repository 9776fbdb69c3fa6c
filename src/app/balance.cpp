/*
 * Measures how the levels play by running the autoplay bot through them many times and tabulating
 * the outcome. For each seed the sensible policy first walks the levels in order, and the saves it
 * holds on first reaching a level are set aside in a folder. Trials then replay each reached level
 * from copies of that folder under both policies, adding to per-level statistics that are summed
 * over the seeds. The last step turns those sums into a table, a verdict on the targets and an
 * exit code. Runs hand on their progress through the data folder alone, so copying folders is what
 * separates one trial from the next.
 */
#include "app/balance.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "app/app.h"
#include "app/autoplay.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// A loss is played again; a level the sensible bot cannot pass in this many
// tries ends its seed's road there.
constexpr int kTriesPerLevel = 4;

// Sums for one level under one policy, over all seeds. A run that fails outright is left out of
// them, so `plays` can be lower than seeds times trials.
struct Stats {
  int plays = 0, wins = 0;
  std::vector<double> fightSeconds;  // of the wins
  std::vector<int> earned;           // money after minus money before, every play
};

// Takes its own copy because sorting reorders it. An even count averages the middle two: 10, 1, 3,
// 2 sorts to 1, 2, 3, 10 and gives 2.5. No values give 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  // Cleared first, so that files an earlier trial left in the folder do not mix with the new
  // saves. A missing source leaves an empty folder.
  fs::remove_all(to);
  fs::create_directories(to);
  if (fs::exists(from)) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// One autoplay run of one level in `data`; nothing when the run failed.
std::optional<LevelResult> PlayOne(const Options& base, const fs::path& data, std::uint32_t seed, bool weak,
                                   std::ostream& err) {
  Options o = base;
  o.balance = false;
  o.headless = true;
  o.autoplay = true;
  o.levels = 1;
  o.weakPolicy = weak;
  o.printLevels = false;
  o.seed = seed;
  o.dataDir = data.string();
  std::vector<LevelResult> results;
  std::ostringstream quiet, why;
  const int code = Run(o, quiet, why, &results);
  // With `levels` at 1 a good run reports exactly one result; any other count is treated as a
  // failure, even when the exit code is 0.
  if (code != 0 || results.size() != 1) {
    err << "balance: a run in " << data.string() << " failed: " << why.str();
    return std::nullopt;
  }
  return results.front();
}

// The weak player's board: empty, so it buys its one fighter itself.
void EmptyTheBoard(const fs::path& data) {
  // The folder is chosen first, so that the delete and the save act on the trial's copy and not on
  // the road's saves.
  engine::PlayerPrefs::SetDataFolder(data);
  engine::PlayerPrefs::DeleteKey("unitlist");
  engine::PlayerPrefs::Save();
}

}  // namespace

int Balance(const Options& options, std::ostream& out, std::ostream& err) {
  RegisterGameTypes();
  const fs::path contentDir = FindContent(options.content);
  engine::assets::Content content(contentDir);
  engine::assets::Problems problems;
  const int scenes = static_cast<int>(content.BuildScenes(problems).size());
  if (!problems.empty() || scenes < 2) {
    err << "balance: the content in " << contentDir.string() << " has no levels to play\n";
    return 1;
  }
  // The first scene of the build order is not counted as a level: 11 scenes make 10 levels.
  const int levels = scenes - 1;
  // The process id keeps two balance commands running at once out of each other's folders.
  const fs::path work = fs::temp_directory_path() / ("breachline-balance-" + std::to_string(::getpid()));
  std::map<int, Stats> sensible, weak;
  int failures = 0;
  for (int seed = 1; seed <= options.balanceSeeds; ++seed) {
    const fs::path road = work / ("seed" + std::to_string(seed));
    fs::create_directories(road / "now");
    int level = 1, tries = 0;
    while (level <= levels && tries < kTriesPerLevel) {
      const fs::path before = road / ("level" + std::to_string(level));
      // Taken on the first try alone, so the trials start from the level as it was first reached.
      // A retry goes on from whatever the lost run left in `now`.
      if (tries == 0) CopyFolder(road / "now", before);
      // Each try gets another random seed, or a retry could repeat the loss: seed 2, level 3,
      // second try runs with 2031.
      auto r = PlayOne(options, road / "now", static_cast<std::uint32_t>(seed * 1000 + level * 10 + tries), false, err);
      if (!r) {
        ++failures;
        break;
      }
      if (r->won) {
        ++level;
        tries = 0;
      } else {
        ++tries;
      }
    }
    // One past the last level when all were won. No snapshot exists for that number, hence the
    // `std::min` below.
    const int reached = level;
    for (int l = 1; l <= std::min(reached, levels); ++l) {
      const fs::path before = road / ("level" + std::to_string(l));
      for (int t = 0; t < options.balanceTrials; ++t) {
        for (bool isWeak : {false, true}) {
          const fs::path trial = work / "trial";
          // A run changes the saves it plays in, so both policies get a fresh copy of the same
          // snapshot for each trial.
          CopyFolder(before, trial);
          if (isWeak) EmptyTheBoard(trial);
          auto r = PlayOne(options, trial, static_cast<std::uint32_t>(seed * 7919 + l * 101 + t * 2 + isWeak), isWeak, err);
          // Unlike a failure on the road, which ends the seed's walk, a failed trial is counted
          // and the others go on.
          if (!r) {
            ++failures;
            continue;
          }
          // What a designer tunes by: which floor the sensible board did not clear.
          if (!isWeak && !r->won)
            err << "balance: seed " << seed << " level " << l << " lost with " << r->board << "; standing: " << r->standing
                << "\n";
          Stats& s = (isWeak ? weak : sensible)[l];
          ++s.plays;
          if (r->won) {
            ++s.wins;
            s.fightSeconds.push_back(r->fightSeconds);
          }
          s.earned.push_back(r->moneyAfter - r->moneyBefore);
        }
      }
    }
    out << "balance: seed " << seed << " reached level " << std::min(reached, levels) << (reached > levels ? " (all won)" : "")
        << std::endl;
  }
  fs::remove_all(work);

  std::ostringstream table;
  table << "# Balance\n\n"
        << "How each level plays for the autoplay bot's sensible policy (buy what it can afford keeping a mix of\n"
        << "melee and shooting, merge equal pairs from the highest level down) and a weak one (one fighter of\n"
        << "level 1, no merges), from the saves reached by playing the levels before it. Written by\n\n"
        << "    ./build/release/src/app/breachline balance --seeds " << options.balanceSeeds << " --trials "
        << options.balanceTrials << "\n\n"
        << "| level | sensible wins | weak wins | median fight (s), sensible | median money earned, sensible |\n"
        << "|---:|---:|---:|---:|---:|\n";
  bool holds = true;
  double lastFight = 0;
  for (int l = 1; l <= levels; ++l) {
    // A level that no seed reached gets an empty entry here, and its row reads 0% of 0.
    const Stats& s = sensible[l];
    const Stats& w = weak[l];
    auto pct = [](const Stats& x) { return x.plays ? 100.0 * x.wins / x.plays : 0.0; };
    std::vector<double> earned(s.earned.begin(), s.earned.end());
    const double fight = Median(s.fightSeconds);
    table << "| " << l << " | " << fmt::format("{:.0f}% of {}", pct(s), s.plays) << " | "
          << fmt::format("{:.0f}% of {}", pct(w), w.plays) << " | " << fmt::format("{:.1f}", fight) << " | "
          << fmt::format("{:.0f}", Median(earned)) << " |\n";
    // With 20 plays a level, 16 sensible wins are just enough and 4 weak wins are the most allowed
    // after level 2. The 0.05 s is slack for the fight time: after 20.00 a median of 19.96 still
    // passes, 19.90 does not.
    if (s.plays == 0 || pct(s) < 80 || (l > 2 && 100 - pct(w) < 80) || fight + 0.05 < lastFight) holds = false;
    // Compared with the longest median so far and not with the level before, so small drops cannot
    // add up: 20.00, 19.96, 19.92 fails at the third.
    lastFight = std::max(lastFight, fight);
  }
  table << "\n" << (holds ? "Every level is won by the sensible policy at least 80% of the time, lost by the weak one "
                            "at least 80% of the time after level 2, and the fight time does not fall as levels rise.\n"
                          : "The levels do not yet hold the targets (sensible wins at least 80%, weak losses at least "
                            "80% after level 2, fight time not falling).\n");
  if (failures) table << "\n" << failures << " runs failed (see the command's error output).\n";
  const fs::path file = options.balanceOut.empty() ? contentDir / "BALANCE.md" : fs::path(options.balanceOut);
  std::ofstream f(file, std::ios::trunc);
  f << table.str();
  // Writing to a file that did not open fails too, so this test also covers a bad path.
  if (!f) {
    err << "balance: cannot write " << file.string() << "\n";
    return 1;
  }
  out << table.str();
  // Missed targets show in the table but do not change the exit code; failed runs do.
  return failures ? 1 : 0;
}

}  // namespace app
