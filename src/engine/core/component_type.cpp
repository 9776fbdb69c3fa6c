#include "engine/core/component_type.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {
namespace {
std::vector<const ComponentType*>& Registry() {
  static std::vector<const ComponentType*> all;
  return all;
}
}  // namespace

void ComponentType::Register(const ComponentType* t) { Registry().push_back(t); }
const std::vector<const ComponentType*>& ComponentType::All() { return Registry(); }

const ComponentType* ComponentType::FindByName(std::string_view name) {
  for (const ComponentType* t : Registry())
    if (t->name() == name) return t;
  return nullptr;
}

std::string UnqualifiedTypeName(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  std::string name = (status == 0 && full) ? full.get() : t.name();
  // Drop namespaces, but not the ones inside template arguments.
  int depth = 0;
  std::size_t cut = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char ch = name[i];
    if (ch == '<') ++depth;
    if (ch == '>') --depth;
    if (depth == 0 && ch == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

}  // namespace engine
