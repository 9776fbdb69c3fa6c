#include "app/autoplay.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <ostream>

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/board/spawn_point.h"
#include "game/hud/money_system.h"
#include "game/building/door_controller.h"
#include "game/building/window_controller.h"
#include "game/units/unit.h"
#include "game/units/unit_container.h"

namespace app {
namespace {

// Where a button is found when its click is bound in code: the object names
// the level's interface gives them.
const std::map<std::string, std::vector<std::string>> kButtonNames = {
    {"BuyMelee", {"MeleeButton"}},
    {"BuyShooting", {"ShootingButton"}},
    {"StartFight", {"FightButton"}},
    {"OnPressNext", {"NextButton"}},
    {"OnPressReplay", {"ReplayButton"}},
    {"DisablePopUp", {"Collect"}},
};

// Frames the game is given to answer a gesture before the bot looks again.
constexpr int kSettleFrames = 12;
// Where a fighter is picked: its body, this far above the spawn point it stands on.
constexpr float kBodyHeight = 1.1f;

bool Calls(const engine::Button& b, const std::string& method) {
  for (const auto& call : b.onClick.persistentCalls)
    if (call.method == method) return true;
  return false;
}

// The object names a method's buttons go by, or null: looked up once per
// search, not once per button.
const std::vector<std::string>* NamesOf(const std::string& method) {
  auto it = kButtonNames.find(method);
  return it == kButtonNames.end() ? nullptr : &it->second;
}

bool Named(const engine::GameObject& go, const std::vector<std::string>* names) {
  return names && std::find(names->begin(), names->end(), go.name()) != names->end();
}

bool IsWithin(engine::GameObject* hit, engine::GameObject& root) {
  for (engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

// The price a buy button shows ("15$"), or -1 when it shows none.
int ShownPrice(engine::GameObject& button) {
  for (engine::Text* t : button.GetComponentsInChildren<engine::Text>()) {
    const std::string& s = t->text;
    if (s.size() < 2 || s.back() != '$') continue;
    int v = 0;
    bool digits = true;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) {
        digits = false;
        break;
      }
      v = std::min(v * 10 + (s[i] - '0'), 1000000000);
    }
    if (digits) return v;
  }
  return -1;
}

engine::GameObject* ButtonObject(const std::string& method) {
  const auto* names = NamesOf(method);
  for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
    if (Calls(*b, method) || Named(b->gameObject(), names)) return &b->gameObject();
  return nullptr;
}

std::string KindLetter(int type) { return type == 2 ? "S" : "M"; }

// Toughness times damage per second: how long a fighter lasts times how fast
// it wears the other side down, the measure a square-law fight goes by.
double Strength(const Unit& u) {
  const double speed = u.attackSpeed > 0 ? u.attackSpeed : 1.0;
  return std::max(1, u.hp + std::max(0, u.armor)) * std::max(1, u.damage) * speed;
}

}  // namespace

std::optional<engine::Vector2> TapPointOf(engine::GameObject& button) {
  auto* rt = button.GetComponent<engine::RectTransform>();
  if (!rt) return std::nullopt;
  const engine::Rect r = rt->screenRect();
  if (!(r.width >= 2 && r.height >= 2)) return std::nullopt;
  static const float kAt[][2] = {{0.5f, 0.5f}, {0.3f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.3f}, {0.5f, 0.7f},
                                 {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  for (const auto& at : kAt) {
    const engine::Vector2 p{r.x + r.width * at[0], r.y + r.height * at[1]};
    if (IsWithin(engine::EventSystem::current().RaycastTop(p), button)) return p;
  }
  return std::nullopt;
}

std::vector<ScreenButton> FindButtons(const std::string& method) {
  std::vector<ScreenButton> out;
  const auto* names = NamesOf(method);
  for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
    if (!Calls(*b, method) && !Named(b->gameObject(), names)) continue;
    ScreenButton s;
    s.method = method;
    if (auto p = TapPointOf(b->gameObject())) {
      s.tap = *p;
      s.usable = b->IsInteractable();
    }
    out.push_back(s);
  }
  std::stable_sort(out.begin(), out.end(), [](const ScreenButton& a, const ScreenButton& b) { return a.usable > b.usable; });
  return out;
}

std::vector<BoardFighter> BoardFighters() {
  std::vector<BoardFighter> out;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return out;
  for (Unit* u : engine::FindObjectsOfType<Unit>()) {
    if (!u->isPlayerUnit || u->gameObject().tag() != "PlayerUnit" || !u->SpawnPoint()) continue;
    // The body's collider when it has one (a drag starts on it), else above the point.
    engine::Vector3 at = u->SpawnPoint()->Position() + engine::Vector3(0, kBodyHeight, 0);
    if (auto* box = u->GetComponent<engine::BoxCollider>())
      at = u->transform().TransformPoint(box->center() + engine::Vector3(0, box->size().y * 0.4f, 0));
    const engine::Vector3 s = camera->WorldToScreenPoint(at);
    if (s.z <= 0) continue;  // behind the camera
    BoardFighter f;
    f.screen = {s.x, s.y};
    f.type = u->characterType;
    f.level = u->unitLevel;
    f.canUpgrade = u->CanUpgrade();
    f.spawnPoint = u->SpawnPoint()->ID;
    if (auto* c = u->SpawnPoint()->GetComponentInParent<UnitContainer>()) f.floor = c->floorID;
    f.strength = Strength(*u);
    out.push_back(f);
  }
  std::sort(out.begin(), out.end(), [](const BoardFighter& a, const BoardFighter& b) { return a.spawnPoint < b.spawnPoint; });
  return out;
}

std::vector<FreePoint> FreePoints() {
  std::vector<FreePoint> out;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return out;
  for (Project::Scripts::Floor::SpawnPoint* p : engine::FindObjectsOfType<Project::Scripts::Floor::SpawnPoint>()) {
    if (p->IsOccupied()) continue;
    // Where a fighter's body would be on the point: the drop is judged by it.
    const engine::Vector3 s = camera->WorldToScreenPoint(p->Position() + engine::Vector3(0, 0.2f, 0));
    if (s.z <= 0) continue;
    FreePoint f;
    f.screen = {s.x, s.y};
    f.id = p->ID;
    if (auto* c = p->GetComponentInParent<UnitContainer>()) f.floor = c->floorID;
    out.push_back(f);
  }
  std::sort(out.begin(), out.end(), [](const FreePoint& a, const FreePoint& b) { return a.id < b.id; });
  return out;
}

std::map<int, double> EnemyThreat() {
  std::map<int, double> out;
  for (Unit* u : engine::FindObjectsOfType<Unit>())
    if (u->isEnemyUnit && u->hp > 0) {
      // The room it waits in tells its floor before the fight sets the unit's own.
      auto* c = u->GetComponentInParent<UnitContainer>();
      out[c ? c->floorID : u->floorID] += Strength(*u);
    }
  return out;
}

std::map<int, std::map<std::pair<int, int>, int>> FloorPlan(const std::vector<BoardFighter>& board,
                                                             const std::map<int, double>& threat, int floors,
                                                             int perFloor) {
  std::vector<const BoardFighter*> order;
  for (const auto& f : board) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->strength > b->strength; });
  std::vector<double> given(static_cast<std::size_t>(floors), 0.0);
  std::vector<int> used(static_cast<std::size_t>(floors), 0);
  std::map<int, std::map<std::pair<int, int>, int>> plan;
  for (const BoardFighter* f : order) {
    // The floor whose enemies are least answered so far: a floor with none
    // answered first, the most dangerous of those first.
    int best = -1;
    double bestScore = 0;
    for (int fl = 0; fl < floors; ++fl) {
      if (used[static_cast<std::size_t>(fl)] >= perFloor) continue;
      auto it = threat.find(fl);
      const double t = it == threat.end() ? 0.0 : it->second;
      const double g = given[static_cast<std::size_t>(fl)];
      const double score = t <= 0 ? 1e300 : g > 0 ? g / t : -t;
      if (best < 0 || score < bestScore) {
        best = fl;
        bestScore = score;
      }
    }
    if (best < 0) break;
    given[static_cast<std::size_t>(best)] += f->strength;
    used[static_cast<std::size_t>(best)] += 1;
    plan[best][{f->type, f->level}] += 1;
  }
  return plan;
}

Autoplay::Autoplay(engine::Engine& engine, Settings settings, std::ostream& out)
    : engine_(engine), settings_(settings), out_(out), log_(true) {
  script_ = std::make_shared<engine::ScriptedInput>();
  engine::Input::AddSource(script_);
}

Autoplay::~Autoplay() {
  if (engine::Engine::TryCurrent() == &engine_) engine::Input::RemoveSource(script_);
}

int Autoplay::Money() const {
  if (auto* m = engine::FindObjectOfType<MoneySystem>()) return m->PlayerMoney();
  return lastMoney_;
}

std::string Autoplay::Describe(const std::vector<BoardFighter>& board) const {
  std::vector<std::pair<int, int>> units;  // (type, level)
  for (const auto& f : board) units.emplace_back(f.type, f.level);
  std::sort(units.begin(), units.end(), [](auto a, auto b) { return a.first != b.first ? a.first < b.first : a.second > b.second; });
  std::string s;
  for (auto [type, level] : units) s += (s.empty() ? "" : " ") + KindLetter(type) + std::to_string(level);
  return s.empty() ? "-" : s;
}

namespace {
// Where every fighter stands and how it fares: what a level that never ends
// leaves behind, so its failure line says where the fight got stuck.
std::string FighterStates() {
  std::string out;
  for (Unit* u : engine::FindObjectsOfType<Unit>()) {
    const engine::Vector3 p = u->transform().position();
    out += fmt::format("\n  {} {} level {}: tag {}, hp {}, section {} floor {}, at ({:.2f}, {:.2f}, {:.2f})",
                       u->isPlayerUnit ? "player" : u->isEnemyUnit ? "enemy" : "other",
                       KindLetter(u->characterType), u->unitLevel, u->gameObject().tag(), u->hp, u->sectionOfUnit,
                       u->floorID, p.x, p.y, p.z);
  }
  // And the entrances: a fight stuck at a closed one shows here.
  for (DoorController* d : engine::FindObjectsOfType<DoorController>())
    out += fmt::format("\n  door of section {} floor {}: {}", d->doorSector, d->doorFloor,
                       d->isOpen() ? "open" : d->isInteracted() ? "opening" : "closed");
  for (WindowController* w : engine::FindObjectsOfType<WindowController>())
    out += fmt::format("\n  window of section {} floor {}: {}", w->sectorId, w->windowId,
                       w->isBroken() ? "broken" : w->isOpen() ? "open, glass standing" : "closed");
  return out;
}
// Who still stands, by side: what a lost fight's line says about where it was
// lost. Looked at every half second, put in words only when the level ends.
void SeeStanding(std::vector<StandingUnit>& out) {
  out.clear();
  for (Unit* u : engine::FindObjectsOfType<Unit>()) {
    if (u->hp <= 0 || (!u->isPlayerUnit && !u->isEnemyUnit)) continue;
    if (u->isPlayerUnit && u->gameObject().tag() != "PlayerUnit") continue;
    // Where it stands, x along the building and y up: a fighter off its floor's line shows.
    const engine::Vector3 p = u->transform().position();
    out.push_back({u->isPlayerUnit, u->characterType, u->unitLevel, u->sectionOfUnit, u->floorID, p.x, p.y});
  }
}
std::string Standing(const std::vector<StandingUnit>& seen) {
  std::map<std::string, int> count;
  for (const StandingUnit& u : seen)
    count[fmt::format("{} {}{} section {} floor {} at ({:.1f}, {:.1f})", u.player ? "fighter" : "enemy",
                      KindLetter(u.type), u.level, u.section, u.floor, u.x, u.y)] += 1;
  std::string out;
  for (const auto& [what, n] : count) out += (out.empty() ? "" : ", ") + (n > 1 ? fmt::format("{}x ", n) : "") + what;
  return out.empty() ? "nobody" : out;
}
}  // namespace

void Autoplay::Fail(const std::string& why) {
  if (!failure_.empty()) return;
  failure_ = why;
  finished_ = true;
}

bool Autoplay::TryTap(const std::string& method) {
  for (const ScreenButton& b : FindButtons(method)) {
    if (!b.usable) continue;
    script_->Click(b.tap).Wait(kSettleFrames);
    return true;
  }
  return false;
}

void Autoplay::OnSceneLoaded() {
  if (inLevel_ && phase_ == Phase::Fight) {
    // Reloaded without a win: the fight was lost.
    fightEnd_ = engine_.time;
    EndLevel(false);
  }
  sceneLoads_ = engine_.sceneLoadCount();
  phase_ = Phase::Waiting;
  phaseStart_ = levelStart_ = engine_.time;
  inLevel_ = false;
  const int index = engine_.activeScene().buildIndex();
  if (index <= 0) return;
  inLevel_ = true;
  current_ = {};
  standingLooked_ = false;
  current_.buildIndex = index;
  current_.levelNumber = engine::PlayerPrefs::GetInt("TotalFinishedScenes", 1);
  const auto& build = engine_.buildList();
  current_.scene = index < static_cast<int>(build.size()) ? build[static_cast<std::size_t>(index)].name : "?";
  current_.moneyBefore = lastMoney_ = Money();
  for (bool& b : blocked_) b = false;
  pendingBuy_ = 0;
  pendingDrag_ = false;
  failedDrags_.clear();
  boughtThisBoard_ = 0;
  movesThisBoard_ = 0;
  idleFrames_ = 0;
}

void Autoplay::EndLevel(bool won) {
  if (standingLooked_) current_.standing = Standing(standingSeen_);
  current_.won = won;
  current_.fightSeconds = std::max(0.0, fightEnd_ - fightStart_);
  current_.moneyAfter = lastMoney_;
  results_.push_back(current_);
  inLevel_ = false;
  if (settings_.print)
    out_ << "level " << current_.levelNumber << " scene " << current_.buildIndex << " (" << current_.scene << "): "
         << (won ? "won" : "lost") << " in " << fmt::format("{:.1f}", current_.fightSeconds) << " s, money "
         << current_.moneyBefore << " -> " << current_.moneyAfter << ", board " << current_.board
         << (won ? "" : "; standing: " + current_.standing) << std::endl;
  if (settings_.levels >= 0 && static_cast<int>(results_.size()) >= settings_.levels) {
    // A won level counts with its next button pressed: the run ends once the
    // press has landed and the next level is loaded (its progress saved).
    if (won) {
      finishAtLoad_ = engine_.sceneLoadCount();
      finishWait_ = 0;
    } else {
      finished_ = true;
    }
  }
}

void Autoplay::AfterFrame() {
  if (finished_) return;
  if (finishAtLoad_ >= 0) {
    if (engine_.sceneLoadCount() != finishAtLoad_ || ++finishWait_ > 600) finished_ = true;
    return;
  }
  const auto& entries = log_.entries();
  for (; logSeen_ < entries.size(); ++logSeen_)
    if (entries[logSeen_].level == engine::LogLevel::Error) {
      Fail("the game logged an error: " + entries[logSeen_].message);
      return;
    }
  if (engine_.sceneLoadCount() != sceneLoads_) {
    OnSceneLoaded();
    if (finished_) return;
  }
  if (!inLevel_) return;
  lastMoney_ = Money();
  if (engine_.time - levelStart_ > settings_.levelLimitSeconds) {
    const std::string fighters = FighterStates();
    Fail(fmt::format("level {} ({}) did not end within {:.0f} game seconds{}{}", current_.levelNumber, current_.scene,
                     settings_.levelLimitSeconds, fighters.empty() ? "" : "; the fighters:", fighters));
    return;
  }
  if (fightClickFrames_ > 0 && --fightClickFrames_ == 0) fightStart_ = engine_.time;
  if (!script_->done()) return;  // a gesture is still being played
  switch (phase_) {
    case Phase::Waiting:
      // The buttons grow in over their first second.
      if (engine_.time - phaseStart_ >= 1.3) {
        phase_ = Phase::Board;
        phaseStart_ = engine_.time;
      }
      break;
    case Phase::Board: BoardStep(); break;
    case Phase::Fight: FightStep(); break;
    case Phase::Won: WonStep(); break;
  }
}

void Autoplay::BoardStep() {
  // A pop-up over the board (a new fighter's) is closed first: it holds the board's input.
  if (TryTap("DisablePopUp")) return;
  std::vector<BoardFighter> board = BoardFighters();
  const int money = Money();
  if (pendingBuy_) {
    // A buy that brought no fighter and took no money was refused.
    if (static_cast<int>(board.size()) <= boardFighters_ && money >= moneyAtBuy_) blocked_[pendingBuy_] = true;
    else ++boughtThisBoard_;
    pendingBuy_ = 0;
  }
  if (pendingDrag_) {
    // A drag that merged nothing is not tried again on this board.
    if (static_cast<int>(board.size()) >= boardFighters_) failedDrags_.push_back(pendingDragPair_);
    pendingDrag_ = false;
  }
  boardFighters_ = static_cast<int>(board.size());

  // The board's floors: each storms its own floor of the building, so a merge
  // that would leave one of them without a fighter waits for a purchase.
  const std::vector<FreePoint> free = FreePoints();
  int floors = 0;
  for (const auto& f : board) floors = std::max(floors, f.floor + 1);
  for (const auto& p : free) floors = std::max(floors, p.floor + 1);
  auto dragPair = [&]() -> bool {
    if (static_cast<int>(board.size()) <= floors) return false;
    // Equal pairs, from the highest level down.
    std::vector<const BoardFighter*> order;
    for (const auto& f : board) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->level > b->level; });
    for (std::size_t i = 0; i < order.size(); ++i)
      for (std::size_t j = i + 1; j < order.size(); ++j)
        if (order[i]->type == order[j]->type && order[i]->level == order[j]->level && order[i]->canUpgrade &&
            std::find(failedDrags_.begin(), failedDrags_.end(),
                      std::pair{order[i]->spawnPoint, order[j]->spawnPoint}) == failedDrags_.end()) {
          pendingDrag_ = true;
          pendingDragPair_ = {order[i]->spawnPoint, order[j]->spawnPoint};
          if (std::getenv("BREACHLINE_BOT_TRACE")) {
            engine::RaycastHit hit;
            engine::Camera* c = engine::Camera::main();
            const bool any = c && engine::Physics::Raycast(c->ScreenPointToRay({order[i]->screen.x, order[i]->screen.y, 0}), hit);
            out_ << "bot: drag " << order[i]->spawnPoint << " -> " << order[j]->spawnPoint << " from " << order[i]->screen.x
                 << "," << order[i]->screen.y << " hits " << (any ? hit.transform()->gameObject().name() : "-")
                 << " over ui " << engine::EventSystem::current().IsPointerOverUI(order[i]->screen) << std::endl;
          }
          script_->Wait(2).Drag(order[i]->screen, order[j]->screen, 14).Wait(kSettleFrames * 3);
          for (bool& b : blocked_) b = false;  // a point came free
          return true;
        }
    return false;
  };
  auto buy = [&](int type) -> bool {
    if (blocked_[type]) return false;
    const char* method = type == 2 ? "BuyShooting" : "BuyMelee";
    if (engine::GameObject* go = ButtonObject(method)) {
      const int price = ShownPrice(*go);
      if (price >= 0 && price > money) {
        blocked_[type] = true;
        return false;
      }
    }
    if (!TryTap(method)) return false;
    pendingBuy_ = type;
    moneyAtBuy_ = money;
    return true;
  };

  // Each floor of the board storms its own floor of the building: a floor
  // left empty while another holds two or more gets one of them.
  auto spreadFloors = [&]() -> bool {
    std::map<int, int> count;
    for (const auto& p : free) count[p.floor] += 0;
    for (const auto& f : board) count[f.floor] += 1;
    for (const auto& [floor, n] : count) {
      if (n > 0) continue;
      const BoardFighter* from = nullptr;
      for (const auto& f : board)
        if (count[f.floor] >= 2 && (!from || count[f.floor] > count[from->floor] ||
                                    (count[f.floor] == count[from->floor] && f.level < from->level)))
          from = &f;
      if (!from) return false;
      for (const auto& p : free) {
        if (p.floor != floor) continue;
        const std::pair<int, int> pair{from->spawnPoint, -p.id};
        if (std::find(failedDrags_.begin(), failedDrags_.end(), pair) != failedDrags_.end()) continue;
        failedDrags_.push_back(pair);  // a move is tried once on this board
        script_->Wait(2).Drag(from->screen, p.screen, 14).Wait(kSettleFrames * 3);
        return true;
      }
    }
    return false;
  };

  // Before the fight, the strongest fighters go where the enemies are
  // strongest: one move or swap a step, toward a plan by kind and level.
  auto arrangeFloors = [&]() -> bool {
    if (board.empty() || floors <= 0 || movesThisBoard_ >= 24) return false;
    int perFloor = 0;
    {
      std::map<int, int> points;
      for (const auto& f : board) points[f.floor] += 1;
      for (const auto& p : free) points[p.floor] += 1;
      for (const auto& [fl, n] : points) perFloor = std::max(perFloor, n);
    }
    auto plan = FloorPlan(board, EnemyThreat(), floors, perFloor);
    std::map<int, std::map<std::pair<int, int>, int>> have;
    for (const auto& f : board) have[f.floor][{f.type, f.level}] += 1;
    auto surplus = [&](int fl, std::pair<int, int> k) { return have[fl][k] - plan[fl][k]; };
    for (const auto& f : board) {
      const std::pair<int, int> k{f.type, f.level};
      if (surplus(f.floor, k) <= 0) continue;
      for (int to = 0; to < floors; ++to) {
        if (to == f.floor || surplus(to, k) >= 0) continue;
        auto tryDrag = [&](engine::Vector2 at, int key) -> bool {
          const std::pair<int, int> pair{f.spawnPoint, key};
          if (std::find(failedDrags_.begin(), failedDrags_.end(), pair) != failedDrags_.end()) return false;
          failedDrags_.push_back(pair);  // a move is tried once on this board
          ++movesThisBoard_;
          script_->Wait(2).Drag(f.screen, at, 14).Wait(kSettleFrames * 3);
          return true;
        };
        for (const auto& p : free)
          if (p.floor == to && tryDrag(p.screen, -p.id)) return true;
        // A swap with one the other floor has too many of (a different kind or level).
        for (const auto& g : board)
          if (g.floor == to && std::pair{g.type, g.level} != k && surplus(to, {g.type, g.level}) > 0 &&
              tryDrag(g.screen, 1000 + g.spawnPoint))
            return true;
      }
    }
    return false;
  };

  if (settings_.policy == Policy::Sensible) {
    if (dragPair()) return;
    if (spreadFloors()) return;
    int melee = 0, shooting = 0;
    for (const auto& f : board) (f.type == 2 ? shooting : melee) += 1;
    // A purchase that makes a pair first (a merge is worth more than a new
    // fighter); else keep a mix: the kind there is less of, else the cheaper one.
    int first = 1;
    int single[3] = {0, 0, 0};
    for (const auto& f : board)
      if (f.level == 1) single[f.type == 2 ? 2 : 1] ^= 1;
    if (single[1] != single[2]) first = single[2] ? 2 : 1;
    else if (shooting < melee) first = 2;
    else if (shooting == melee) {
      engine::GameObject* m = ButtonObject("BuyMelee");
      engine::GameObject* s = ButtonObject("BuyShooting");
      const int pm = m ? ShownPrice(*m) : -1, ps = s ? ShownPrice(*s) : -1;
      if (pm >= 0 && ps >= 0 && ps < pm) first = 2;
    }
    if (buy(first) || buy(3 - first)) return;
    if (arrangeFloors()) return;
  } else if (board.empty() && boughtThisBoard_ == 0) {
    if (buy(1) || buy(2)) return;
  }

  current_.board = Describe(board);
  if (TryTap("StartFight")) {
    phase_ = Phase::Fight;
    fightStart_ = engine_.time;
    fightClickFrames_ = 2;  // the click lands with the release, a frame after the press
    fightFrames_ = 0;
    idleFrames_ = 0;
    return;
  }
  if (++idleFrames_ > 60 * 30)
    Fail(fmt::format("stuck on the board of level {} ({}): board {}, money {}, no usable button",
                     current_.levelNumber, current_.scene, Describe(board), money));
}

void Autoplay::FightStep() {
  // Half a second apart: the last look before a lost level reloads.
  if (fightFrames_++ % 30 == 0) {
    SeeStanding(standingSeen_);
    standingLooked_ = true;
  }
  for (const ScreenButton& b : FindButtons("OnPressNext")) {
    if (!b.usable) continue;
    fightEnd_ = engine_.time;
    phase_ = Phase::Won;
    phaseStart_ = engine_.time;
    return;
  }
}

void Autoplay::WonStep() {
  // The panel bounces in over half a second; tap once it rests.
  if (engine_.time - phaseStart_ < 1.0) return;
  lastMoney_ = Money();
  if (TryTap("OnPressNext")) {
    EndLevel(true);
    phase_ = Phase::Waiting;
    inLevel_ = false;
  }
}

void Autoplay::PrintSummary(double realSeconds) const {
  int won = 0;
  double gameSeconds = 0;
  for (const auto& r : results_) won += r.won ? 1 : 0;
  gameSeconds = engine_.time;
  out_ << "autoplay: " << results_.size() << " levels played, " << won << " won, " << (results_.size() - won)
       << " lost; " << fmt::format("{:.1f}", gameSeconds) << " game seconds in " << fmt::format("{:.2f}", realSeconds)
       << " s (" << fmt::format("{:.0f}", realSeconds > 0 ? gameSeconds / realSeconds : 0.0) << "x real time)";
  if (!failure_.empty()) out_ << "; failed: " << failure_;
  out_ << std::endl;
}

}  // namespace app
