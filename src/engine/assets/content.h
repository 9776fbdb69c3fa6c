#pragma once
// The game's data folder: scenes, prefabs and configs in JSON.
//
//   build.json          {"scenes": ["scenes/first.json", "scenes/level_01.json"],   (build order)
//                        "layers": {"Enemy": 7, "Dead": 8},                          (the game's layers, 6..31)
//                        "ignoreCollisions": [["Dead", "Dead"]]}                     (layer pairs that never collide)
//   materials/, sounds/, animation/, meshes/   asset files: {"type": "Material", ...} (see FileAssetKind)
//   scenes/NAME.json    {"objects": [OBJECT, ...]}
//   prefabs/NAME.json   OBJECT (the prefab's root)
//   configs/NAME.json   {"type": "ShopConfig", "field": value, ...}  (fields left out keep their presets)
//
//   OBJECT   {"name": "Door", "tag": "Door", "layer": "Ignore Raycast", "active": true,
//             "transform": {"position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z] or s},
//             "components": [{"type": "Camera", "fieldOfView": 40}, ...],
//             "children": [OBJECT, ...]}
//   INSTANCE {"prefab": "prefabs/door.json", name/tag/layer/active/transform as above (they replace the
//             prefab root's), "components": [...] and "children": [...] (added to the root),
//             "overrides": {"": PATCH, "Frame/Glass": PATCH}}   (paths relative to the instance root)
//   PATCH    name/tag/layer/active/transform, "components": {"TypeName": {"field": value}}
//
// Field values: numbers, strings, booleans, enums by name, [x,y,z] vectors, "#rrggbb" colours, lists.
// A reference to an object or component of the same document is its path from the top: "/System/MonoDI"
// in a scene (a root object, then children by name), "/Body/Hand" in a prefab (children of the prefab's
// root; "/" is the root). The field's type picks the component on that object. A reference that does not
// start with "/" names a file: a prefab (used as a template) or, for config fields, a config. Files are
// relative to the content folder and may not leave it.
//
// Every file is checked whole before anything is built; a file with problems is refused with one line per
// problem (file, JSON pointer, what is wrong), and nothing of it is built.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/problem.h"
#include "engine/assets/value_converter.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"

namespace engine::assets {

// The layer table and collision matrix of build.json.
struct LayerSettings {
  LayerMask::Names names = LayerMask::BuiltinNames();
  std::vector<std::pair<int, int>> ignoredCollisions;
};

class Content {
 public:
  explicit Content(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  // The layers of build.json (the engine's own alone when it names none).
  LayerSettings Layers(Problems& problems) const;
  // The scene files of build.json, in build order.
  std::vector<std::string> BuildScenes(Problems& problems) const;
  // Checks one file, named relative to the folder; its kind follows its folder.
  Problems ValidateFile(const std::string& file) const;
  // Checks every file under the folder (JSON files; others are left to their loaders).
  Problems ValidateAll() const;

  // Builds the scene file into `scene` (call it from a build-list entry, so hooks wait
  // until the tree is whole). With any problem nothing is built.
  Problems BuildScene(const std::string& file, Scene& scene) const;
  // One entry per scene of build.json. A scene that turns out broken when loaded logs
  // its problems and stays empty.
  std::vector<SceneEntry> MakeBuildList(Problems& problems) const;

  // A config asset of `type` on its own (tools and tests); null with problems.
  std::shared_ptr<const void> LoadAsset(const std::string& file, const RecordType& type, Problems& problems) const;
  template <class T>
  std::shared_ptr<const T> LoadAsset(const std::string& file, Problems& problems) const {
    const RecordType* type = RecordType::Find(typeid(T));
    if (!type) {
      problems.push_back({file, "", "no config type is registered for this record"});
      return nullptr;
    }
    return std::static_pointer_cast<const T>(LoadAsset(file, *type, problems));
  }
  // An asset file of kind T (a material, a sound, the mixer) on its own; null with problems.
  template <class T>
  std::shared_ptr<T> LoadFileAsset(const std::string& file, Problems& problems) const {
    const FileAssetKind* kind = FileAssetKind::Find(typeid(T));
    if (!kind) {
      problems.push_back({file, "", "no asset kind is registered for this type"});
      return nullptr;
    }
    return std::static_pointer_cast<T>(LoadFileAsset(file, *kind, problems));
  }
  std::shared_ptr<void> LoadFileAsset(const std::string& file, const FileAssetKind& kind, Problems& problems) const;
  // The prefab built once per engine in its template scene; null with problems.
  GameObject* LoadTemplate(const std::string& file, Problems& problems) const;

 private:
  friend class Loader;
  std::filesystem::path root_;
  // Built templates, per engine: a template from a dead engine reads empty.
  mutable std::unordered_map<std::string, Ref<GameObject>> templates_;
  // Asset files built without problems, shared by every later load.
  struct FileAsset {
    const FileAssetKind* kind = nullptr;
    std::shared_ptr<void> value;
  };
  mutable std::unordered_map<std::string, FileAsset> fileAssets_;
  // The last ValidateAll, when it found nothing wrong: scene loads build from it
  // while the files it read are unchanged. It points back to this Content, so
  // a copy starts without one.
  struct Checked;
  struct CheckedSlot {
    std::shared_ptr<Checked> value;
    CheckedSlot() = default;
    CheckedSlot(const CheckedSlot&) {}
    CheckedSlot& operator=(const CheckedSlot&) {
      value.reset();
      return *this;
    }
  };
  mutable CheckedSlot checked_;
};

}  // namespace engine::assets
