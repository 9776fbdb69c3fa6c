#pragma once
// What the engine knows of a component class: its name, how to make one, which
// per-frame hooks it overrides, and its described fields. Built once per class
// from the class's `Describe(Schema<T>&)`, the one description that serves the
// content loader, cloning, and (through extension slots) the framework.
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Component;
class Object;

// Maps objects of an original tree to their clones while instantiating.
class CloneMap {
 public:
  void Add(const Object* original, Object* clone) { map_[original] = clone; }
  Object* Find(const Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// How a field value is copied into a clone. References into the cloned tree
// are remapped to the clones; everything else is copied as it is.
template <class F>
struct CloneValue {
  static void Copy(const F& from, F& to, const CloneMap&) { to = from; }
};
template <class T>
struct CloneValue<Ref<T>> {
  static void Copy(const Ref<T>& from, Ref<T>& to, const CloneMap& map) {
    to = from;
    T* p = from.get();
    if (!p) return;
    if (auto* o = dynamic_cast<const Object*>(p)) {
      if (Object* c = map.Find(o)) {
        if (auto* t = dynamic_cast<T*>(c)) to = Ref<T>(t, c->life());
      }
    }
  }
};
template <class T>
struct CloneValue<std::vector<T>> {
  static void Copy(const std::vector<T>& from, std::vector<T>& to, const CloneMap& map) {
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) CloneValue<T>::Copy(from[i], to[i], map);
  }
};

template <>
struct CloneValue<std::vector<bool>> {  // packed bits: no references to remap
  static void Copy(const std::vector<bool>& from, std::vector<bool>& to, const CloneMap&) { to = from; }
};

struct FieldInfo {
  std::string name;
  const std::type_info* type;
  std::function<void(const Component& from, Component& to, const CloneMap&)> copy;
  // Type-erased access to the field of a component (for the content loader).
  std::function<void*(Component&)> address;
};

enum HookBits : unsigned {
  kHookStart = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookFixedUpdate = 1u << 3,
  kHookTrigger = 1u << 4,  // any of the three trigger contacts
  kHookTriggerEnter = 1u << 5,
  kHookTriggerStay = 1u << 6,
  kHookTriggerExit = 1u << 7,
};

// A method that content and animation events call by name: without an
// argument (`parameter` null, `call`), or taking one value that an interface
// event passes (`parameter` its type, `callWith` given a pointer to it).
struct MethodEntry {
  std::string name;
  std::function<void(Component&)> call;
  const std::type_info* parameter = nullptr;
  std::function<void(Component&, const void*)> callWith;
};

class ComponentType {
 public:
  template <class T>
  static const ComponentType& Of();

  const std::string& name() const { return name_; }
  // With its namespaces ("Template::Scripts::DI::MonoDI").
  const std::string& qualifiedName() const { return qualifiedName_; }
  const std::type_info& type() const { return *type_; }
  unsigned hooks() const { return hooks_; }
  bool isScript() const { return script_; }    // derives from MonoBehaviour
  bool isBuiltin() const { return builtin_; }  // derives from BuiltinBehaviour
  const std::vector<MethodEntry>& methods() const { return methods_; }
  // The method of that name without an argument.
  const MethodEntry* FindMethod(std::string_view name) const {
    for (const auto& m : methods_)
      if (m.name == name && !m.parameter) return &m;
    return nullptr;
  }
  // The method of that name taking one value of type `parameter`.
  const MethodEntry* FindMethod(std::string_view name, const std::type_info& parameter) const {
    for (const auto& m : methods_)
      if (m.name == name && m.parameter && *m.parameter == parameter) return &m;
    return nullptr;
  }
  // Any method of that name, whatever it takes.
  const MethodEntry* FindAnyMethod(std::string_view name) const {
    for (const auto& m : methods_)
      if (m.name == name) return &m;
    return nullptr;
  }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  std::shared_ptr<Component> Create() const { return factory_(); }

  // True when the class is T or derives from it (T may be an interface).
  template <class T>
  bool IsA() const;

  // Data other layers attach to a type (the framework's injection markers).
  template <class X>
  X* Extension() const {
    auto it = extensions_.find(&ExtensionKey<X>);
    return it == extensions_.end() ? nullptr : static_cast<X*>(it->second.get());
  }
  template <class X>
  X& MutableExtension() const {
    auto& slot = extensions_[&ExtensionKey<X>];
    if (!slot) slot = std::make_shared<X>();
    return *static_cast<X*>(slot.get());
  }

  // All types built so far, for registries by name.
  static const std::vector<const ComponentType*>& All();
  static const ComponentType* FindByName(std::string_view name);
  // The type content means by `name`: its qualified name, or its class name
  // when no other registered class shares it. Null when nothing matches, or
  // when several do (then `ambiguous` lists them).
  static const ComponentType* FindForContent(std::string_view name,
                                             std::vector<const ComponentType*>* ambiguous = nullptr);

 private:
  template <class, class>
  friend class SchemaBase;
  template <class T>
  static ComponentType Build();
  template <class X>
  static inline const char ExtensionKey = 0;
  // The nearest described base class of `t` among the registered types:
  // what a description that names no base of its own inherits.
  static const ComponentType* NearestRegisteredBase(const std::type_info& t);

  std::string name_;
  std::string qualifiedName_;
  const std::type_info* type_ = nullptr;
  unsigned hooks_ = 0;
  bool script_ = false;
  bool builtin_ = false;
  std::vector<MethodEntry> methods_;
  std::function<std::shared_ptr<Component>()> factory_;
  void (*thrower_)() = nullptr;
  mutable std::unordered_map<std::type_index, bool> isA_;
  mutable std::unordered_map<const void*, std::shared_ptr<void>> extensions_;
  std::vector<FieldInfo> fields_;
  bool baseNamed_ = false;  // the description appended a base itself
  const ComponentType* autoBase_ = nullptr;
  ComponentType (*rebuild_)() = nullptr;
  // Also rebuilds the types built before it that derive from it without
  // naming a base, so they gain its entries whatever the order.
  static void Register(ComponentType* t);
};

std::string UnqualifiedTypeName(const std::type_info& t);
std::string QualifiedTypeName(const std::type_info& t);

namespace detail {
template <class M>
struct SchemaArg;
template <template <class> class S, class U>
struct SchemaArg<void (*)(S<U>&)> {
  using Owner = U;
  template <class T>
  using Rebind = S<T>;
};
}  // namespace detail

// The engine's schema builder: editor fields, copied into clones. Other layers
// extend it by deriving from SchemaBase with their own Self type.
template <class T, class Self>
class SchemaBase {
 public:
  explicit SchemaBase(ComponentType& type) : type_(type) {}

  template <class F, class C>
  Self& Field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.type = &typeid(F);
    f.copy = [member](const Component& from, Component& to, const CloneMap& map) {
      CloneValue<F>::Copy(static_cast<const C&>(static_cast<const T&>(from)).*member,
                          static_cast<C&>(static_cast<T&>(to)).*member, map);
    };
    f.address = [member](Component& c) -> void* { return &(static_cast<C&>(static_cast<T&>(c)).*member); };
    type_.fields_.push_back(std::move(f));
    return self();
  }

  // A method that content or animation events may call by its name.
  template <class C>
  Self& Method(std::string name, void (C::*method)()) {
    static_assert(std::is_base_of_v<C, T>);
    type_.methods_.push_back(
        {std::move(name), [method](Component& c) { (static_cast<C&>(static_cast<T&>(c)).*method)(); }});
    return self();
  }
  // A method taking the value an interface event passes (a toggle's bool, a
  // slider's float).
  template <class C, class P>
  Self& Method(std::string name, void (C::*method)(P)) {
    static_assert(std::is_base_of_v<C, T>);
    using V = std::remove_cvref_t<P>;
    MethodEntry m;
    m.name = std::move(name);
    m.parameter = &typeid(V);
    m.callWith = [method](Component& c, const void* arg) {
      (static_cast<C&>(static_cast<T&>(c)).*method)(*static_cast<const V*>(arg));
    };
    type_.methods_.push_back(std::move(m));
    return self();
  }

  // Appends the described entries of base class B (after the class's own).
  // A description that names no base gets its nearest registered base's
  // entries all the same, whichever of the two is registered first, so a
  // derived class never loses them.
  template <class B>
  Self& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
    type_.baseNamed_ = true;
    AppendEntries(ComponentType::Of<B>());
    return self();
  }
  void AppendEntries(const ComponentType& base) {
    for (const auto& f : base.fields()) type_.fields_.push_back(f);
    for (const auto& m : base.methods()) type_.methods_.push_back(m);
    self().AppendBase(base);
  }

  void AppendBase(const ComponentType&) {}
  ComponentType& type() { return type_; }

 protected:
  Self& self() { return static_cast<Self&>(*this); }
  ComponentType& type_;
};

template <class T>
class Schema : public SchemaBase<T, Schema<T>> {
 public:
  using SchemaBase<T, Schema<T>>::SchemaBase;
};

class MonoBehaviour;
class BuiltinBehaviour;
class Collider;

template <class T>
const ComponentType& ComponentType::Of() {
  static const ComponentType* type = [] {
    auto* t = new ComponentType(Build<T>());
    t->rebuild_ = &Build<T>;
    Register(t);
    return t;
  }();
  return *type;
}

template <class T>
ComponentType ComponentType::Build() {
  ComponentType t;
  t.type_ = &typeid(T);
  t.name_ = UnqualifiedTypeName(typeid(T));
  t.qualifiedName_ = QualifiedTypeName(typeid(T));
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    t.factory_ = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
  } else {
    t.factory_ = [] { return std::shared_ptr<Component>(); };
  }
  t.thrower_ = [] { throw static_cast<T*>(nullptr); };
  if constexpr (std::is_base_of_v<MonoBehaviour, T>) {
    t.script_ = true;
    // A hook counts as overridden when its member pointer no longer names
    // MonoBehaviour's own (empty) version.
    if constexpr (!std::is_same_v<decltype(&T::Start), void (MonoBehaviour::*)()>) t.hooks_ |= kHookStart;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (MonoBehaviour::*)()>) t.hooks_ |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (MonoBehaviour::*)()>)
      t.hooks_ |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (MonoBehaviour::*)()>)
      t.hooks_ |= kHookFixedUpdate;
    using TriggerHook = void (MonoBehaviour::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook>) t.hooks_ |= kHookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook>) t.hooks_ |= kHookTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>) t.hooks_ |= kHookTriggerExit;
    if (t.hooks_ & (kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit)) t.hooks_ |= kHookTrigger;
  }
  if constexpr (std::is_base_of_v<BuiltinBehaviour, T>) t.builtin_ = true;
  if constexpr (requires { &T::Describe; }) {
    using Arg = detail::SchemaArg<decltype(&T::Describe)>;
    using S = typename Arg::template Rebind<T>;
    S s(t);
    if constexpr (std::is_same_v<typename Arg::Owner, T>) {
      T::Describe(s);
      if (!t.baseNamed_) {
        t.autoBase_ = NearestRegisteredBase(typeid(T));
        if (t.autoBase_) s.AppendEntries(*t.autoBase_);
      }
    } else {
      // Inherited description: the class adds nothing of its own.
      s.template Base<typename Arg::Owner>();
    }
  }
  return t;
}

template <class T>
bool ComponentType::IsA() const {
  auto key = std::type_index(typeid(T));
  auto it = isA_.find(key);
  if (it != isA_.end()) return it->second;
  bool result = false;
  // A thrown pointer is caught by a handler for any public base of it; this
  // tells derivation without an instance. Done once per pair of types.
  try {
    thrower_();
  } catch (T*) {
    result = true;
  } catch (...) {
  }
  isA_.emplace(key, result);
  return result;
}

}  // namespace engine
