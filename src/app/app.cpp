/*
 * Takes parsed options through one whole run. The balance and validate modes return early;
 * otherwise the content is loaded and checked, the build list is filled, the engine is set up and
 * frames run in a window or headless. Trouble found before the engine exists returns 1 or 2 with
 * nothing started. Two hooks bring the replay's frame times, the recorder and the bot into either
 * loop. After the loop the recording is written, the bot's result is taken and the preferences are
 * saved, in that order.
 */
#include "app/app.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ostream>

#include "analytics/ads_system.h"
#include "analytics/analytics_clients.h"
#include "analytics/analytics_handler.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/input_module.h"
#include "game/levels/debug_panel.h"
#include "engine/audio/game_sounds.h"
#include "app/autoplay.h"
#include "app/balance.h"
#include "app/window.h"
#include "engine/input/input_recording.h"
#include "game/register_types.h"
#include "engine/assets/content.h"
#include "engine/assets/registry.h"
#include "engine/animation/register_types.h"
#include "engine/audio/register_types.h"
#include "engine/camera/register_types.h"
#include "engine/effects/register_types.h"
#include "engine/physics/register_types.h"
#include "engine/render/register_types.h"
#include "engine/ui/register_types.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/layer_settings.h"
#include "engine/physics/physics.h"
#include "engine/audio/audio_mixer.h"
#include "framework/injection/camera_handler.h"
#include "framework/injection/mono_di.h"
#include "framework/time/wait_system.h"

namespace app {
namespace fs = std::filesystem;

namespace {
// Atomic because a signal handler may write it in the middle of a frame while the headless loop
// reads it.
std::atomic<bool> stopRequested{false};

// The first signal ends the run after its frame; a second one ends it at once
// (a frame that does not end must not keep the process alive).
void OnSignal(int sig) {
  // The exchange sets the flag and returns its old value, so one step both asks for the stop and
  // tells a first signal from a second. RequestStop sets the same flag, so a signal that follows
  // it already counts as the second.
  if (stopRequested.exchange(true)) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
}

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An empty path makes SearchUpwards give up at once, and FindContent goes on to the current
  // folder.
  return ec ? fs::path() : exe.parent_path();
}

fs::path SearchUpwards(fs::path from) {
  std::error_code ec;
  // Looks in eight folders at most, the first included. From /opt/game/bin it tries that folder,
  // /opt/game, /opt and /, then stops because the root is its own parent.
  for (int i = 0; i < 8 && !from.empty(); ++i) {
    if (fs::is_regular_file(from / "content" / "build.json", ec)) return from / "content";
    if (!from.has_parent_path() || from.parent_path() == from) break;
    from = from.parent_path();
  }
  return {};
}
}  // namespace

void RegisterGameTypes() { RegisterAllTypes(); }

void ShareMixer(const engine::assets::Content& content, engine::assets::Problems& problems) {
  std::error_code ec;
  // A content folder without a mixer file is no problem: the shared mixer is left as it was.
  if (!fs::is_regular_file(content.root() / engine::AudioMixer::kGameFile, ec)) return;
  engine::AudioMixer::SetShared(content.LoadFileAsset<engine::AudioMixer>(engine::AudioMixer::kGameFile, problems));
}

void ApplyLayers(const engine::assets::LayerSettings& layers) { engine::ApplyLayerSettings(layers); }

std::string SceneFileInContent(const std::string& requested, const fs::path& contentDir) {
  std::error_code ec;
  fs::path given(requested);
  // A path that names a file from here counts first, then one relative to the content folder.
  fs::path file = fs::is_regular_file(given, ec) ? given : contentDir / given;
  if (!fs::is_regular_file(file, ec)) return {};
  // Both paths are resolved before they are compared, so "scenes/../build.json" becomes
  // "build.json" and is refused, and a file outside the folder gets a relative path that starts
  // with "..".
  const fs::path root = fs::weakly_canonical(contentDir, ec);
  const fs::path full = fs::weakly_canonical(file, ec);
  if (ec) return {};
  const fs::path rel = full.lexically_relative(root);
  if (rel.empty() || *rel.begin() != "scenes" || rel.extension() != ".json") return {};
  return rel.generic_string();
}

fs::path FindContent(const std::string& requested) {
  // A folder named by the caller is taken as it stands, without looking for build.json in it.
  if (!requested.empty()) return fs::path(requested);
  if (fs::path found = SearchUpwards(ExecutableFolder()); !found.empty()) return found;
  std::error_code ec;
  if (fs::path found = SearchUpwards(fs::current_path(ec)); !found.empty()) return found;
  return fs::path("content");
}

fs::path DataDirectory(const std::string& requested) {
  // The store's own rule, so the game and savetool always agree.
  return requested.empty() ? engine::PlayerPrefs::DefaultDataFolder() : fs::path(requested);
}

int Validate(const fs::path& dir, std::ostream& out) {
  RegisterGameTypes();
  engine::assets::Content content(dir);
  const auto problems = content.ValidateAll();
  for (const auto& p : problems) out << p.Line() << "\n";
  // Every problem is printed, but only those that HasErrors counts make the exit code 1.
  return engine::assets::HasErrors(problems) ? 1 : 0;
}

void RequestStop() { stopRequested = true; }

int Run(const Options& given, std::ostream& out, std::ostream& err, std::vector<LevelResult>* results) {
  // Comes before the modes part, so that balance, validate and a normal run all know the component
  // types.
  RegisterGameTypes();
  Options options = given;
  if (options.balance) return Balance(options, out, err);
  if (options.validate)
    return Validate(options.validateDir.empty() ? FindContent(options.content) : fs::path(options.validateDir), out);

  // A replay runs as it was recorded: same seed, frame time, start and length.
  std::shared_ptr<engine::InputRecording> replay;
  if (!options.replay.empty()) {
    std::string why;
    auto loaded = engine::InputRecording::Load(options.replay, &why);
    if (!loaded) {
      err << "breachline: --replay: " << why << "\n";
      return 2;
    }
    replay = std::make_shared<engine::InputRecording>(std::move(*loaded));
    // The recorded values replace those from the command line, which is why Run works on its own
    // copy of the options.
    options.seed = replay->seed;
    options.fixedDt = replay->fixedDt;
    options.scene = replay->start;
    options.frames = replay->frames;
  }

  const fs::path contentDir = FindContent(options.content);
  engine::assets::Content content(contentDir);
  engine::assets::Problems problems;
  std::vector<engine::SceneEntry> build = content.MakeBuildList(problems);
  const engine::assets::LayerSettings layers = content.Layers(problems);
  ShareMixer(content, problems);
  // A broken scene is refused before anything runs, with the validator's lines.

  // The whole folder by the validator's rules, so the game never starts on
  // content that `validate` refuses (a config nothing references included).
  {
    auto found = content.ValidateAll();
    problems.insert(problems.end(), found.begin(), found.end());
  }
  std::string sceneFile;
  if (!options.sceneFile.empty()) {
    sceneFile = SceneFileInContent(options.sceneFile, contentDir);
    if (sceneFile.empty()) {
      err << "breachline: --scene-file " << options.sceneFile << " is not a scene file under "
          << (contentDir / "scenes").string() << "\n";
      return 2;
    }
    auto found = content.ValidateFile(sceneFile);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  {
    // Several passes add to the same list, so one fault can be in it twice; equal lines are
    // printed once, in the order they were first found.
    std::vector<std::string> seen;
    for (const auto& p : problems) {
      const std::string line = p.Line();
      if (std::find(seen.begin(), seen.end(), line) != seen.end()) continue;
      seen.push_back(line);
      err << line << "\n";
    }
  }
  // An empty build list is refused even without an error, as there would be no scene 0 to start.
  if (engine::assets::HasErrors(problems) || build.empty()) {
    err << "breachline: the content in " << contentDir.string() << " has problems; nothing was started\n";
    return 1;
  }
  int start = options.scene < 0 ? 0 : options.scene;
  if (!sceneFile.empty()) {
    // Started after the build order, which stays as it is for the scene's own loads.
    build.push_back({fs::path(sceneFile).stem().string(), [&content, sceneFile](engine::Scene& scene) {
                       for (const auto& p : content.BuildScene(sceneFile, scene)) engine::Log::Error("{}", p.Line());
                     }});
    start = static_cast<int>(build.size()) - 1;
  }
  // With five scenes, 0 to 4 are accepted and 5 is refused. This has to be checked before the list
  // is moved into the engine.
  if (start >= static_cast<int>(build.size())) {
    err << "breachline: --scene " << start << " is out of range: the build has " << build.size() << " scenes\n";
    return 2;
  }

  if (options.debug) {
    // Every level (not the first scene) gets the designers' panel.
    for (std::size_t i = 1; i < build.size(); ++i) {
      auto inner = std::move(build[i].build);
      // The wrapper takes over the original builder and runs it first, so the panel is added to a
      // scene that already has its own objects. A scene given by file was appended above and is
      // wrapped as well.
      build[i].build = [inner = std::move(inner)](engine::Scene& scene) {
        inner(scene);
        DebugPanel::AddTo(scene);
      };
    }
  }

  const fs::path dataDir = DataDirectory(options.dataDir);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    err << "breachline: cannot use the data folder " << dataDir.string() << ": " << ec.message() << "\n";
    return 1;
  }

  // Both folders are set before the first scene loads, since its components may already read saved
  // progress or report events.
  engine::PlayerPrefs::SetDataFolder(dataDir);
  Template::Scripts::Analytics::AnalyticsLog::SetDirectory(dataDir);

  ApplyLayers(layers);
  // Seeded before the first load, so that random draws made while the scene is built also follow
  // the seed.
  engine::Random::InitState(options.seed);
  Template::Scripts::Analytics::ProgressionAnalyticsProvider::ForgetInit();
  engine::GameSounds::Prepare();  // synthesised, not shipped
  engine::Engine engine;
  engine.SetBuildList(std::move(build));
  engine::InputModule::Attach(engine);  // taps reach the interface
  engine.LoadSceneNow(start);

  // The session: what records, replays or plays around the frames.
  engine::InputRecording recording;
  recording.seed = options.seed;
  recording.fixedDt = options.fixedDt;
  recording.start = options.sceneFile.empty() ? options.scene : -1;
  engine::InputRecorder recorder(recording);
  if (!options.record.empty()) recorder.Attach();
  std::shared_ptr<engine::ReplayInput> replaySource;
  if (replay) {
    replaySource = std::make_shared<engine::ReplayInput>(replay);
    engine::Input::AddSource(replaySource);
  }
  // Declared after the engine and so destroyed before it: the bot's destructor removes its input
  // source only while this engine is the current one.
  std::unique_ptr<Autoplay> bot;
  if (options.autoplay) {
    Autoplay::Settings settings;
    settings.levels = options.levels;
    settings.policy = options.weakPolicy ? Policy::Weak : Policy::Sensible;
    settings.print = options.printLevels;
    bot = std::make_unique<Autoplay>(engine, settings, out);
  }
  long long frame = 0;
  FrameHooks hooks;
  hooks.ignorePointer = replay != nullptr;
  hooks.frameTime = [&](float real) {
    // The frame counter goes up in afterFrame, so the first frame asks for FrameSeconds(0). The
    // recorder gets the same value as the engine, whether it came from the replay or the loop.
    const float dt = replay ? static_cast<float>(replay->FrameSeconds(frame)) : real;
    recorder.FrameTime(dt);
    return dt;
  };
  // Returning false ends the run. The bot acts before it is asked whether it has finished, so the
  // run stops on the very frame in which it finishes.
  hooks.afterFrame = [&] {
    ++frame;
    if (bot) bot->AfterFrame();
    if (bot && bot->finished()) return false;
    return !(replaySource && replaySource->finished());
  };
  // A run whose progress could not be kept has failed, whatever else went well.
  auto finish = [&](int code) {
    // A failed save turns 0 into 1 but keeps any other code, so an earlier failure is not hidden.
    if (engine::PlayerPrefs::Save()) return code;
    err << "breachline: the preferences could not be saved to " << engine::PlayerPrefs::FilePath().string() << "\n";
    return code == 0 ? 1 : code;
  };
  const auto began = std::chrono::steady_clock::now();
  int code = 0;
  // A screenshot takes the windowed path even when headless was asked for.
  if (!options.headless || !options.screenshot.empty()) {
    code = RunWindowed(options, engine, hooks);
  } else {
    // The flag outlives a run, so one that was stopped earlier in this process would otherwise end
    // this loop before its first frame.
    stopRequested = false;
    auto previousInt = std::signal(SIGINT, OnSignal);
    auto previousTerm = std::signal(SIGTERM, OnSignal);
    if (!options.frames && !bot) out << "breachline: running headless until interrupted (Ctrl+C)" << std::endl;
    // The same frames as in a window, with a renderer that draws nothing.
    engine::HeadlessRenderer renderer;
    engine::RenderSystem renderSystem(engine, renderer);
    const float fixed = static_cast<float>(options.fixedDt);
    while (!stopRequested && (!options.frames || frame < *options.frames)) {
      // Game time advances by the fixed step and nothing here waits for the clock: 600 frames of
      // 0.02 s make 12 game seconds, however long they take.
      engine.Frame(hooks.frameTime(fixed));
      if (!hooks.afterFrame()) break;
    }
    // Puts back the handlers that were in place before the loop, for a caller that goes on after
    // Run.
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
  }
  const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (replaySource) engine::Input::RemoveSource(replaySource);
  if (!options.record.empty()) {
    recorder.Detach();
    std::string why;
    if (!recording.Save(options.record, &why)) {
      err << "breachline: --record: " << why << "\n";
      code = 1;
    }
  }
  if (bot) {
    // Handed over before the exit code is looked at, so the caller also gets the levels played
    // before a failure.
    if (results) *results = bot->results();
    if (options.printLevels) bot->PrintSummary(realSeconds);
    if (bot->exitCode() != 0) {
      err << "breachline: autoplay failed: " << bot->failure() << "\n";
      code = bot->exitCode();
    }
  }
  return finish(code);
}

}  // namespace app
