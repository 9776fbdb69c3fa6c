#pragma once
// The autoplay bot: plays the game through the input layer alone. It looks
// at the scene (buttons by the method their click calls, fighters on the
// board, the money held) to choose, then taps and drags on screen positions:
// the buttons' rectangles as the interface lays them out, the fighters
// projected through the main camera. It never calls the game's code.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"

namespace app {

// What the bot sees of the interface and the board, in screen pixels.
struct ScreenButton {
  std::string method;  // the first method its click calls
  engine::Vector2 tap{0, 0};
  bool usable = false;  // active, interactable, laid out, and on top at `tap`
};
struct BoardFighter {
  engine::Vector2 screen{0, 0};
  int type = 1;  // characterType: 1 melee, 2 shooting
  int level = 1;
  bool canUpgrade = true;
  int spawnPoint = 0;
  int floor = 0;  // the board floor it stands on, and so the floor it storms
  double strength = 0;  // what it brings to a fight: toughness times damage per second
};
// A spawn point nobody stands on, where a dragged fighter would be dropped.
struct FreePoint {
  engine::Vector2 screen{0, 0};
  int id = 0;
  int floor = 0;
};

// The buttons of the active scene whose click calls `method`, usable ones first.
std::vector<ScreenButton> FindButtons(const std::string& method);
// A point inside the button's rectangle where a tap reaches it (its centre
// when nothing lies over it); none when no point does.
std::optional<engine::Vector2> TapPointOf(class engine::GameObject& button);
// The player's fighters standing on spawn points, at their screen positions.
std::vector<BoardFighter> BoardFighters();
// The free spawn points of the board, at their screen positions.
std::vector<FreePoint> FreePoints();

// How the bot chooses on the board.
enum class Policy {
  Sensible,  // buy what it can afford keeping a mix, merge pairs from the top level down
  Weak,      // one fighter of level 1, no merges
};

struct LevelResult {
  int levelNumber = 0;  // the number shown to the player
  int buildIndex = 0;
  std::string scene;
  bool won = false;
  double fightSeconds = 0;  // game seconds from the fight button to the outcome
  int moneyBefore = 0, moneyAfter = 0;
  std::string board;  // the board sent to fight, e.g. "M3 M2 S1"
  std::string standing;  // of a lost fight: who was still standing, e.g. "enemy M2 section 1 floor 0"
};

// One fighter still standing as the bot last looked during a fight.
struct StandingUnit {
  bool player = false;
  int type = 0, level = 0, section = 0, floor = 0;
  float x = 0, y = 0;
};

class Autoplay {
 public:
  struct Settings {
    Policy policy = Policy::Sensible;
    int levels = -1;  // stop after this many levels played; -1 never
    double levelLimitSeconds = 600;  // a level longer than this fails the run
    bool print = true;
  };
  Autoplay(engine::Engine& engine, Settings settings, std::ostream& out);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // After each frame: looks and queues the next gesture.
  void AfterFrame();
  bool finished() const { return finished_; }
  // 0, or 1 with `failure()` telling why.
  int exitCode() const { return failure_.empty() ? 0 : 1; }
  const std::string& failure() const { return failure_; }
  const std::vector<LevelResult>& results() const { return results_; }
  // The closing summary; `realSeconds` is the wall time of the run.
  void PrintSummary(double realSeconds) const;

 private:
  enum class Phase { Waiting, Board, Fight, Won };
  void OnSceneLoaded();
  void BoardStep();
  void FightStep();
  void WonStep();
  void EndLevel(bool won);
  void Fail(const std::string& why);
  bool TryTap(const std::string& method);
  int Money() const;
  std::string Describe(const std::vector<BoardFighter>& board) const;

  engine::Engine& engine_;
  Settings settings_;
  std::ostream& out_;
  engine::LogCapture log_;
  std::size_t logSeen_ = 0;
  std::shared_ptr<engine::ScriptedInput> script_;
  long long sceneLoads_ = -1;  // the engine's count when the bot last looked
  int moneyAtBuy_ = 0;
  Phase phase_ = Phase::Waiting;
  double levelStart_ = 0, phaseStart_ = 0, fightStart_ = 0, fightEnd_ = 0;
  int fightFrames_ = 0;
  int movesThisBoard_ = 0;
  int lastMoney_ = 0;
  int boardFighters_ = 0;
  bool blocked_[3] = {false, false, false};  // by characterType: the last buy changed nothing
  int pendingBuy_ = 0;  // kind of the buy awaiting its result
  int boughtThisBoard_ = 0;
  bool pendingDrag_ = false;
  std::pair<int, int> pendingDragPair_{0, 0};
  long long finishAtLoad_ = -1;  // the scene loads counted when the last level was won
  int finishWait_ = 0;
  std::vector<std::pair<int, int>> failedDrags_;  // by spawn points, on this board
  int idleFrames_ = 0;
  int fightClickFrames_ = 0;
  LevelResult current_;
  std::vector<StandingUnit> standingSeen_;  // the fight's last look at who stands
  bool standingLooked_ = false;             // in this level
  bool inLevel_ = false;
  std::vector<LevelResult> results_;
  bool finished_ = false;
  std::string failure_;
};

}  // namespace app
