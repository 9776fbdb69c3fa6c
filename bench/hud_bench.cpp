// A fight frame of the heads-up display: the money text (credited three
// times a second, as kills and pick-ups do, each stored at once), the progress bar (an enemy death every
// tenth frame: its fill tween and its text) and the bars of 40 fighters
// (health and armour fills moving by the bars' own tweens, level labels).
// Each frame also lays out every text and shapes every filled image, the
// interface's CPU side of a draw; the GL calls themselves are not timed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"
#include "game/hud/money_system.h"
#include "game/hud/money_text.h"
#include "game/hud/progress_bar.h"
#include "game/units/characteristics_ui_controller.h"
#include "game/units/enemy.h"
#include "game/units/unit.h"

namespace {

using namespace engine;

// Even indices become player units and odd ones enemies, so the crowd is 20 against 20.
constexpr int kFighters = 40;

// Holds the engine and raw pointers into the scene it loads. The pointers stay null and the lists
// empty until Build() has run, and they are good only while that scene stays loaded. The build
// callback captures this, so a Hud must stay at its address after Build().
struct Hud {
  Engine engine;
  Template::Scripts::Signal::SignalBus* bus = nullptr;
  MoneySystem* money = nullptr;
  std::vector<CharacteristicsUIController*> bars;
  std::vector<Text*> texts;
  std::vector<Image*> fills;

  // Parents the new object before adding the RectTransform; passing false keeps its local values
  // rather than its world position, so pos and size are read relative to the parent.
  GameObject* Element(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->anchoredPosition(pos);
    return go;
  }
  // Every label gets the same 300 by 80 box whatever its font size, and is recorded in texts so
  // the timed loop can lay it out.
  Text* Label(GameObject* parent, const char* name, Vector2 pos, float size) {
    auto* t = Element(parent, name, pos, {300, 80})->AddComponent<Text>();
    t->fontSize = size;
    texts.push_back(t);
    return t;
  }
  // The image is made a horizontal fill because the timed loop asks each recorded one for its
  // FilledPolygon().
  Image* Fill(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
    auto* i = Element(parent, name, pos, size)->AddComponent<Image>();
    i->type = ImageType::Filled;
    i->fillMethod = FillMethod::Horizontal;
    fills.push_back(i);
    return i;
  }

  // Call it once per Hud: loading runs the callback, which appends to texts, fills and bars
  // without clearing them, so a second load would leave pointers to the first scene's objects in
  // the lists.
  void Build() {
    engine.SetBuildList({{"Hud", [this](Scene& s) {
                            // The name matters: the signal bus is fetched below by looking up
                            // "System", with no null check.
                            GameObject* sys = s.CreateGameObject("System");
                            sys->AddComponent<Template::Scripts::DI::MonoDI>();
                            sys->AddComponent<Template::Scripts::WaitSystem>();
                            money = sys->AddComponent<MoneySystem>();
                            GameObject* canvas = s.CreateGameObject("Canvas");
                            canvas->AddComponent<RectTransform>();
                            canvas->AddComponent<Canvas>();
                            Text* moneyLabel = Label(canvas, "Money", {300, 880}, 56);
                            moneyLabel->gameObject().AddComponent<MoneyText>()->moneyText = Ref<Text>(moneyLabel);
                            GameObject* progress = Element(canvas, "Progress", {0, 760}, {700, 60});
                            auto* bar = progress->AddComponent<ProgressBar>();
                            bar->progressObject = Ref<GameObject>(progress);
                            bar->filler = Ref<Image>(Fill(progress, "Filler", {0, 0}, {700, 60}));
                            bar->progressText = Ref<Text>(Label(progress, "Count", {0, 0}, 40));
                            for (int i = 0; i < kFighters; ++i) {
                              GameObject* f = s.CreateGameObject("Fighter");
                              // The tag and the Enemy component added below follow the same
                              // parity, so the two marks of a side agree.
                              f->tag(i % 2 ? "EnemyUnit" : "PlayerUnit");
                              auto* unit = f->AddComponent<Unit>();
                              // Current and starting values are equal, so the bars begin full; 100
                              // and 50 are also the maxima the timed loop passes to them.
                              unit->hp = unit->startHp = 100;
                              unit->armor = unit->startArmor = 50;
                              if (i % 2) f->AddComponent<Enemy>();
                              // A world bar per fighter, as on the fighter prefabs.
                              GameObject* ui = s.CreateGameObject("Bars");
                              ui->transform().SetParent(&f->transform(), false);
                              ui->AddComponent<RectTransform>();
                              ui->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
                              auto* c = ui->AddComponent<CharacteristicsUIController>();
                              c->unit = Ref<Unit>(unit);
                              c->hpImage = Ref<Image>(Fill(ui, "Hp", {0, 0}, {100, 12}));
                              c->armorImage = Ref<Image>(Fill(ui, "Armor", {0, 14}, {100, 8}));
                              c->levelText = Ref<Text>(Label(ui, "Level", {-60, 0}, 24));
                              bars.push_back(c);
                            }
                          }}});
    engine.LoadSceneNow(0);
    bus = &engine.activeScene().FindByName("System")->GetComponent<Template::Scripts::DI::MonoDI>()->signal();
    // Half a second of game time passes before the start signal, so the scene's components have
    // run some frames by the time it is fired.
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
    bus->Fire(OnStartGame{.IsGameStarted = true});
  }
};

void BM_HudFightFrame(benchmark::State& state) {
  LogCapture quiet;
  // The process id keeps two runs at once out of each other's folder. The folder is set before the
  // Hud exists, so the scene's components start on this store and not the player's own.
  const auto dir = std::filesystem::temp_directory_path() / ("breachline-hud-bench-" + std::to_string(::getpid()));
  PlayerPrefs::SetDataFolder(dir);
  Hud hud;
  hud.Build();
  long long frame = 0;
  std::size_t work = 0;
  for (auto _ : state) {
    if (frame % 20 == 0) hud.money->Add(3);  // three credits a second: a busy fight
    // One fighter is hit per frame, in turn, so each bar changes every 40 frames.
    CharacteristicsUIController* c = hud.bars[static_cast<std::size_t>(frame) % hud.bars.size()];
    // The value drops by one per full round of the 40 bars: frames 0 to 39 give 100, frames 40 to
    // 79 give 99, down to 11, then back to 100 at frame 3600. It never reaches zero. Armour gets
    // the integer half, so 99 and 98 both give 49.
    const int hp = 100 - static_cast<int>(frame / 40 % 90);
    c->DecreaseHpBar(hp, 100);
    c->DecreaseArmorBar(hp / 2, 50);
    if (frame % 10 == 0) hud.bus->Fire(OnUnitDie{.IsEnemyUnit = true});
    hud.engine.Frame(1.0f / 60);
    // Done after the frame, so layout and shaping work on the texts and fill amounts that frame
    // has just set.
    if (state.range(0)) {
      for (Text* t : hud.texts) work += t->layout().quads.size();
      for (Image* i : hud.fills) work += i->FilledPolygon().size();
    }
    ++frame;
  }
  // Uses the sum, so the compiler can't drop the layout and polygon calls as dead work.
  benchmark::DoNotOptimize(work);
  // The store is pointed elsewhere before its folder is deleted.
  PlayerPrefs::SetDataFolder(dir / "unused");
  std::filesystem::remove_all(dir);
  // 42 texts: the money, the progress count and 40 levels. The fills come to 81, the progress
  // bar's and two per fighter.
  state.counters["texts"] = static_cast<double>(hud.texts.size());
  state.counters["fills"] = static_cast<double>(hud.fills.size());
  state.counters["fighters"] = kFighters;
}
// 0: the scripts' frame alone; 1: with the texts laid out and the fills shaped.
BENCHMARK(BM_HudFightFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
