#pragma once
// Objects of a loaded scene by a path of names from a root
// ("Building/Section 0/Floor 1"), for the scenario fixtures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace testing_support {

inline engine::GameObject* ObjectAt(engine::Scene& scene, const std::string& path) {
  std::istringstream in(path);
  std::string part;
  std::getline(in, part, '/');
  engine::GameObject* root = nullptr;
  for (engine::GameObject* r : scene.GetRootGameObjects())
    if (r->name() == part) root = r;
  engine::Transform* t = root ? &root->transform() : nullptr;
  while (t && std::getline(in, part, '/')) t = t->Find(part);
  if (!t) ADD_FAILURE() << "no object at " << path;
  return t ? &t->gameObject() : nullptr;
}

// `required`: a missing component is a failure, not just an empty answer.
template <class T>
T* ComponentAt(engine::Scene& scene, const std::string& path, bool required = true) {
  engine::GameObject* go = ObjectAt(scene, path);
  T* c = go ? go->GetComponent<T>() : nullptr;
  if (required && go && !c) ADD_FAILURE() << path << " has no such component";
  return c;
}

}  // namespace testing_support
