// building_shots OUTDIR
// Plays the first section of the small building from content and writes one
// PNG per moment: the closed entrances, the door swinging open, the pane
// shattering, the freed citizen speaking. The fight's flags and the
// fighters' places are set as the assault would set them. Without a
// display: SDL_VIDEODRIVER=offscreen.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/effects/effects_system.h"
#include "engine/effects/particle_system.h"
#include "engine/platform/player_prefs.h"
#include "engine/gl/effects_pass.h"
#include "engine/gl/gl_renderer.h"
#include "engine/render/render_system.h"
#include "engine/gl/ui_pass.h"
#include "engine/gl/window.h"
#include "engine/ui/canvas.h"
#include "engine/core/screen.h"
#include "game/building/citizen.h"
#include "game/building/dialogue_controller.h"
#include "game/building/door_controller.h"
#include "game/building/window_controller.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"
#include "game/units/health_system.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScene = "scenes/test/building_small.json";
// Simulated step per frame. The moments below are measured on engine.time, so a delay of 0.5 s is
// about 30 frames, however long each one takes to draw.
constexpr float kFrame = 1.0f / 60.0f;

// One picture to take. The main loop polls ready once a frame, for the current shot only, and on
// the first true it fixes the due time at engine.time plus after. ready is not asked again once
// that time is set.
struct Shot {
  std::string name;
  std::function<bool()> ready;  // the moment has come
  float after = 0;              // seconds later
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: building_shots OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  // The shots never touch the player's saves.
  const fs::path data = fs::temp_directory_path() / "breachline-building-shots";
  // Clears what an earlier run may have left behind, so that every run starts from empty
  // preferences. The folder is handed to PlayerPrefs before the engine and scene exist.
  fs::remove_all(data);
  engine::PlayerPrefs::SetDataFolder(data);

  engine::WindowOptions options;
  options.width = 720;
  options.height = 1280;
  options.visible = false;
  std::string error;
  auto window = engine::Window::Create(options, &error);
  if (!window) {
    std::fprintf(stderr, "building_shots: %s\n", error.c_str());
    return 1;
  }
  auto renderer = engine::GLRenderer::Create(window->drawableWidth(), window->drawableHeight(), &error);
  if (!renderer) {
    std::fprintf(stderr, "building_shots: %s\n", error.c_str());
    return 1;
  }
  // Create was not given the pixel scale, so it is passed on here. The drawable size is used
  // throughout in place of the requested 720 by 1280, since the two can differ on a scaled
  // display.
  renderer->Resize(window->drawableWidth(), window->drawableHeight(), window->pixelScale());

  app::RegisterGameTypes();
  engine::assets::Content content(app::FindContent(BREACHLINE_CONTENT_DIR));
  engine::Engine engine;
  // Screen and canvas get the same drawable size, and both get it before the scene is loaded.
  engine::Screen::SetSize(window->drawableWidth(), window->drawableHeight());
  engine::Canvas::SetScreenSize({static_cast<float>(window->drawableWidth()), static_cast<float>(window->drawableHeight())});
  // A fixed seed makes the random draws start from the same state on each run, so that pictures
  // from different runs can be compared.
  engine::Random::InitState(1);
  int problems = 0;
  // LoadSceneNow below runs this builder, which holds content and problems by reference. Every
  // problem is printed before main gives up, so one run shows the full list.
  engine.SetBuildList({{"Building", [&](engine::Scene& s) {
                          for (const auto& p : content.BuildScene(kScene, s)) {
                            std::fprintf(stderr, "%s\n", p.Line().c_str());
                            ++problems;
                          }
                        }}});
  engine.LoadSceneNow(0);
  if (problems) return 1;

  // The pass keeps only a weak reference, so it does not prolong the life of the effects system.
  // When lock finds it gone, the pass adds no particles.
  std::weak_ptr<engine::EffectsSystem> effects = engine::EffectsSystem::For(engine);
  engine::InstallEffectsPass(*renderer, [effects](const engine::FrameContext&, std::vector<engine::EffectBatch>& batch) {
    auto fx = effects.lock();
    if (!fx) return;
    for (const engine::ParticleSystem* p : fx->particles) engine::AppendParticles(*p, batch);
  }, &error);
  engine::InstallUiPass(*renderer, &error);
  engine::RenderSystem system(engine, *renderer);

  engine::Scene& scene = engine.activeScene();
  // From in front of the first section and off to the fighters' side, so the
  // entrances (which face the fighters) are seen and not edge on.
  if (engine::GameObject* cam = scene.FindByName("Main Camera")) {
    cam->transform().position({-5.0f, 5.4f, -14.5f});
    cam->transform().eulerAngles({7, 22, 0});
  }
  auto* attack = scene.FindObjectOfType<AttackController>();
  auto* state = scene.FindObjectOfType<GameStateController>();
  // The object at a path of names from a root.
  auto at = [&](const std::string& path) -> engine::GameObject* {
    // The first name is looked up in the whole scene, each later one with Find on the transform
    // reached so far. "Building/Section 0/Floor 0/Door" takes four lookups, and a name that is not
    // found ends the walk with null.
    std::size_t from = 0, slash = path.find('/');
    engine::GameObject* go = scene.FindByName(path.substr(0, slash));
    while (go && slash != std::string::npos) {
      from = slash + 1;
      slash = path.find('/', from);
      // After the last slash the length is npos, which makes substr take the rest of the path.
      engine::Transform* t = go->transform().Find(path.substr(from, slash == std::string::npos ? slash : slash - from));
      go = t ? &t->gameObject() : nullptr;
    }
    return go;
  };
  DoorController* door = at("Building/Section 0/Floor 0/Door")->GetComponent<DoorController>();
  WindowController* pane = at("Building/Section 0/Floor 1/Window")->GetComponent<WindowController>();
  HealthSystem* glass = at("Building/Section 0/Floor 1/Window/Glass")->GetComponent<HealthSystem>();
  Citizen* citizen = at("Building/Section 0/Floor 2/Citizen")->GetComponent<Citizen>();
  // Tries the fighter's name under each of the three floors and moves it where it is found, so
  // callers need not know which floor holds it.
  auto place = [&](const std::string& fighter, engine::Vector3 where) {
    for (int f = 0; f < 3; ++f)
      if (engine::Transform* t = at("PlayerSide/Floor " + std::to_string(f))->transform().Find(fighter))
        t->position(where);
  };

  // Negative until the loop first sees the door open, then the engine time of that frame.
  double kickedAt = -1;
  // Taken strictly in this order: a shot's ready is not polled until the one before it has been
  // requested. With a clock that starts at zero, the closed shot falls due at 0.5, ahead of the
  // storming at 0.6.
  std::vector<Shot> shots = {
      {"1_closed", [] { return true; }, 0.5f},
      {"2_door_swinging", [&] { return door->isOpen(); }, 0.2f},
      {"3_glass_shattering", [&] { return pane->isBroken(); }, 0.1f},
      {"4_citizen_speaks", [&] { return citizen->isRescued; }, 0.8f},
  };

  // The script of the assault: fight on, every floor's fighter at its entrance.
  bool stormed = false, smashed = false, freed = false;
  // next is the shot being waited for. A negative dueAt means that its moment has not come yet.
  std::size_t next = 0;
  double dueAt = -1;
  // Gives up after 1800 frames, which is 30 simulated seconds, so a moment that never comes cannot
  // hang the tool.
  for (long long frame = 0; frame < 60 * 30 && next < shots.size(); ++frame) {
    if (!stormed && engine.time > 0.6) {
      stormed = true;
      state->isAttack = true;
      attack->interactableBottomHasUnit = attack->interactableMiddleHasUnit = attack->interactableTopHasUnit = true;
      place("Fighter A", {-0.7f, 0.25f, 0});
      place("Fighter C", {-0.7f, 3.25f, 0});
    }
    if (!smashed && pane->GlassIsTarget() && door->isOpen()) {
      // The fighters' blows on the pane.
      smashed = true;
      glass->hp = 0;
      glass->gameObject().SetActive(false);
    }
    // The test for a positive kickedAt matters on the frame where the door is first seen open.
    // kickedAt is still -1 there, because it is set further down, and -1 + 1.5 would let any time
    // past 0.5 through.
    if (!freed && smashed && engine.time > kickedAt + 1.5 && kickedAt > 0) {
      freed = true;
      place("Fighter D", {2.2f, 6.25f, 0});  // beside the citizen, not in front of it
    }
    if (kickedAt < 0 && door->isOpen()) kickedAt = engine.time;
    // Repeated every frame while the citizen is rescued, so the bubble is still being asked for
    // when the shot falls due 0.8 s later.
    if (freed && citizen->isRescued) {
      if (auto* bubble = citizen->GetComponent<DialogueController>()) bubble->ShowDialogue();
    }

    // Set once per shot. A door first seen open at 2.0 makes its shot due at 2.2.
    if (dueAt < 0 && shots[next].ready()) dueAt = engine.time + shots[next].after;
    // The tiny tolerance stops rounding in the summed clock from delaying a shot by a frame. A
    // capture still pending holds the next request back.
    if (dueAt >= 0 && engine.time + 1e-9 >= dueAt && !system.capturePending()) {
      const fs::path file = out / (shots[next].name + ".png");
      // The callback takes file by value because it may run after this block has ended.
      system.CaptureFrame(file.string(), engine.frameCount + 1, [file](bool ok) {
        std::printf("%s %s\n", ok ? "wrote" : "could not write", file.c_str());
      });
      dueAt = -1;
      ++next;
    }
    window->PollEvents();
    engine.Frame(kFrame);
  }
  // The loop can end with the last capture still pending, so these extra frames give it a chance
  // to finish before the engine goes away.
  engine.Frame(kFrame);
  engine.Frame(kFrame);
  fs::remove_all(data);
  if (next < shots.size()) {
    std::fprintf(stderr, "building_shots: the moment \"%s\" never came\n", shots[next].name.c_str());
    return 1;
  }
  return 0;
}
