// Any bytes as a small content folder: a scene and a chain of two prefabs
// (the input's parts, split at "\n--\n"). Loading never crashes, hangs or runs
// out of memory; a scene with problems builds nothing.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/assets/content.h"
#include "engine/assets/registry.h"
#include "engine/camera/register_types.h"
#include "engine/ui/register_types.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "breachline-fuzz-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
  }();
  return root;
}

void Write(const std::string& file, std::string_view text) {
  const auto full = Root() / file;
  fs::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::RegisterCameraTypes();
  engine::RegisterUiTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* kFiles[] = {"scenes/s.json", "prefabs/a.json", "prefabs/b.json"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* file : kFiles) {
    const auto cut = rest.find("\n--\n");
    Write(file, rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
  }
  engine::LogCapture quiet;
  engine::Engine engine;
  engine::assets::Content content(Root());
  engine::assets::Problems problems;
  engine.SetBuildList({{"S", [&](engine::Scene& s) { problems = content.BuildScene("scenes/s.json", s); }}});
  engine.LoadSceneNow(0);
  if (!problems.empty() && !engine.activeScene().GetRootGameObjects().empty()) std::abort();
  (void)content.ValidateAll();
  return 0;
}
