/*
 * Keeps the process-wide list of described component classes and answers lookups by name and by
 * inheritance. Inheritance is read from the C++ ABI's type records, as the classes are known here
 * only by their type_info. Registering a class adds it to the list and then rebuilds the listed
 * classes that derive from it, bases first, so inherited entries do not depend on registration
 * order.
 */
#include "engine/core/component_type.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace engine {
namespace {
// A function-local static is built on first use, so a type registered during static initialisation
// still finds the list constructed.
std::vector<const ComponentType*>& Registry() {
  static std::vector<const ComponentType*> all;
  return all;
}
}  // namespace

namespace {

// The direct public bases of a class, from its run-time type record.
std::vector<const std::type_info*> DirectBases(const std::type_info& t) {
  // A class without bases matches neither record and gives an empty list, which ends the
  // recursions below.
  std::vector<const std::type_info*> bases;
  if (auto* si = dynamic_cast<const abi::__si_class_type_info*>(&t)) {
    bases.push_back(si->__base_type);
  } else if (auto* vmi = dynamic_cast<const abi::__vmi_class_type_info*>(&t)) {
    for (unsigned i = 0; i < vmi->__base_count; ++i)
      if (vmi->__base_info[i].__is_public_p()) bases.push_back(vmi->__base_info[i].__base_type);
  }
  return bases;
}

const ComponentType* Registered(const std::type_info& t) {
  for (const ComponentType* c : Registry())
    if (c->type() == t) return c;
  return nullptr;
}

bool DerivesFrom(const std::type_info& t, const std::type_info& base) {
  for (const std::type_info* b : DirectBases(t))
    if (*b == base || DerivesFrom(*b, base)) return true;
  return false;
}

int Depth(const std::type_info& t) {
  int depth = 0;
  for (const std::type_info* b : DirectBases(t)) depth = std::max(depth, 1 + Depth(*b));
  return depth;
}

}  // namespace

// The search is depth first: a base's own ancestors come before its next sibling, so with several
// bases the first declared branch holding a registered class wins.
const ComponentType* ComponentType::NearestRegisteredBase(const std::type_info& t) {
  for (const std::type_info* b : DirectBases(t)) {
    if (const ComponentType* c = Registered(*b)) return c;
    if (const ComponentType* c = NearestRegisteredBase(*b)) return c;
  }
  return nullptr;
}

void ComponentType::Register(ComponentType* t) {
  Registry().push_back(t);
  // Types built before it that derive from it took an older base's entries
  // (or none) for want of this one, directly or through their bases.
  std::vector<ComponentType*> stale;
  for (const ComponentType* c : Registry())
    if (c != t && c->rebuild_ && DerivesFrom(c->type(), t->type())) stale.push_back(const_cast<ComponentType*>(c));
  // Bases before the classes derived from them.
  std::sort(stale.begin(), stale.end(),
            [](const ComponentType* a, const ComponentType* b) { return Depth(a->type()) < Depth(b->type()); });
  for (ComponentType* c : stale) {
    // The assignment replaces the whole object and Build leaves rebuild_ null, so it is saved and
    // put back. The object's address stays the same, which keeps references returned by Of valid.
    auto rebuild = c->rebuild_;
    *c = rebuild();
    c->rebuild_ = rebuild;
  }
}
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
  // __cxa_demangle returns a malloc'd buffer, hence std::free. If it fails, the mangled name is
  // used.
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
    // For "A::B<C::D>" the cut lands at 3; the second "::" is at depth 1 and is ignored, which
    // leaves "B<C::D>".
    if (depth == 0 && ch == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

}  // namespace engine
