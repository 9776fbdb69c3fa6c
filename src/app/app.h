#pragma once
// The executable's body: finds the content, checks it, fills the engine's
// build list and runs frames headless or in the window.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/assets/content.h"

namespace app {

// Every component, enum and config type that content may name. Idempotent.
void RegisterGameTypes();
// Names the game's layers and sets which of them collide, from build.json.
void ApplyLayers(const engine::assets::LayerSettings& layers);
// The game's one mixer, which every source without a group of its own plays through.
void ShareMixer(const engine::assets::Content& content, engine::assets::Problems& problems);

// The content folder: --content, else the first content/ with a build.json
// found upwards from the executable's folder, then from the current folder.
std::filesystem::path FindContent(const std::string& requested);

// `--scene-file`: the file as a path inside the content folder's scenes/
// ("scenes/gallery.json"), given from the current folder or from the content
// folder; "" when it is no such file.
std::string SceneFileInContent(const std::string& requested, const std::filesystem::path& contentDir);

// The folder for saves: --data-dir, else $XDG_DATA_HOME/breachline or
// ~/.local/share/breachline.
std::filesystem::path DataDirectory(const std::string& requested);

// `breachline validate [DIR]`: one line per problem on `out`; 0 when clean, 1 otherwise.
int Validate(const std::filesystem::path& dir, std::ostream& out);

struct LevelResult;

// The whole program after the command line; returns the exit code. With
// --autoplay, `results` (when given) receives the levels the bot played.
int Run(const Options& options, std::ostream& out, std::ostream& err, std::vector<LevelResult>* results = nullptr);

// Asks a running loop to stop at the end of its frame (signal handlers).
void RequestStop();

}  // namespace app
