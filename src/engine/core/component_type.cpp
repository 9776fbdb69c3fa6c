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

const ComponentType* ComponentType::FindForContent(std::string_view name,
                                                   std::vector<const ComponentType*>* ambiguous) {
  for (const ComponentType* t : Registry())
    if (t->qualifiedName() == name) return t;
  const ComponentType* found = nullptr;
  std::vector<const ComponentType*> all;
  for (const ComponentType* t : Registry())
    if (t->name() == name) {
      if (!found) found = t;
      all.push_back(t);
    }
  if (all.size() > 1) {
    if (ambiguous) *ambiguous = std::move(all);
    return nullptr;
  }
  return found;
}

std::string QualifiedTypeName(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return (status == 0 && full) ? std::string(full.get()) : std::string(t.name());
}

std::string UnqualifiedTypeName(const std::type_info& t) {
  std::string name = QualifiedTypeName(t);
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
