#pragma once
// A scene or prefab file read into memory, prefabs expanded and overrides
// applied, before anything is built. Checking and building both walk this
// tree, so a scene is either refused whole or built whole.
#include <nlohmann/json.hpp>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_type.h"

namespace engine::assets {

struct DocNode;

// Where a piece of a document was written: the file and its JSON pointer.
struct Origin {
  std::string file;
  std::string path;
};

struct DocField {
  const FieldInfo* field = nullptr;
  nlohmann::json value;
  Origin origin;
  // Object paths ("/A/B") in the value name children of this node: the scene's
  // virtual root in a scene file, the prefab's root in a prefab file.
  const DocNode* scope = nullptr;
};

struct DocComponent {
  const ComponentType* type = nullptr;
  Origin origin;
  std::vector<DocField> fields;
};

struct DocNode {
  std::string name = "GameObject";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  glm::vec3 position{0, 0, 0};
  glm::vec3 euler{0, 0, 0};  // degrees, the engine's Z-X-Y order
  glm::vec3 scale{1, 1, 1};
  std::vector<DocComponent> components;
  std::vector<std::unique_ptr<DocNode>> children;
  DocNode* parent = nullptr;
  Origin origin;

  // The child named `name`, or null.
  DocNode* Child(std::string_view childName) const {
    for (const auto& c : children)
      if (c->name == childName) return c.get();
    return nullptr;
  }
};

}  // namespace engine::assets
