#pragma once
// The injection markers, declared in a component's one schema:
//   static void Describe(DI::Schema<Door>& s) { s.Field(...).In(&Door::_signal).Find(&Door::_attack).Sub<&Door::OnStart>(); }
// Markers and handlers are kept in declaration order, the class's own before
// its base classes' (appended by `.Base<B>()`).
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component_type.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "framework/injection/type_helper_extensions.h"
#include "framework/signals/signal_bus.h"

namespace Template::Scripts::DI {

using Signal::MethodInfo;
using Signal::SignalBus;

// Base of every interface. `In` matches an object whose own type is exactly
// the field's type, or that implements the field's type when it is an
// interface; deriving from this is what makes a type an interface.
struct Interface {
  virtual ~Interface() = default;
};

// One object offered to `In` fields: a component of the scene, or the bus
// (whose life is its root's: a Ref to it reads as empty once the root is gone).
struct InjectEntry {
  engine::Object* object = nullptr;
  std::shared_ptr<engine::Life> life;
  SignalBus* bus = nullptr;

  bool empty() const { return bus == nullptr && (!object || !life || !life->alive); }

  template <class F>
  F* As() const {
    if (empty()) return nullptr;
    if (bus) return Match<F>(bus);
    return Match<F>(object);
  }

 private:
  template <class F, class P>
  static F* Match(P* p) {
    if (typeid(*p) == typeid(F)) return dynamic_cast<F*>(p);
    if constexpr (std::is_base_of_v<Interface, F>) return dynamic_cast<F*>(p);
    return nullptr;
  }
};

enum class Marker { In = 0, Get = 1, GetChild = 2, Find = 3 };

struct FieldMarker {
  Marker marker;
  engine::MethodKey member;  // identity of the field, for marker priority
  std::function<void(engine::Component& to, const std::vector<InjectEntry>& injection)> inject;
};

struct InjectionInfo {
  std::vector<FieldMarker> fields;
  std::vector<std::shared_ptr<const MethodInfo>> subs;

  void Add(FieldMarker m) {
    // A field marked twice keeps only its highest-priority marker.
    for (auto& f : fields) {
      if (f.member == m.member) {
        if (static_cast<int>(m.marker) < static_cast<int>(f.marker)) f = std::move(m);
        return;
      }
    }
    fields.push_back(std::move(m));
  }
};

namespace detail {

template <class F>
engine::Ref<F> MakeRef(F* p) {
  if (!p) return {};
  if constexpr (std::is_base_of_v<engine::Object, F>) {
    return engine::Ref<F>(p);
  } else {
    static_assert(std::is_polymorphic_v<F>, "a looked-up type must be a component or an interface");
    auto* o = dynamic_cast<engine::Object*>(p);
    return o ? engine::Ref<F>(p, o->life()) : engine::Ref<F>();
  }
}

template <class F>
struct FieldKind {
  static constexpr bool single = false, array = false, list = false;
};
template <class F>
struct FieldKind<engine::Ref<F>> {
  static constexpr bool single = true, array = false, list = false;
  using Element = F;
};
template <class F>
struct FieldKind<std::vector<engine::Ref<F>>> {
  static constexpr bool single = false, array = true, list = false;
  using Element = F;
};
template <class F, class A>
struct FieldKind<std::list<F, A>> {
  static constexpr bool single = false, array = false, list = true;
};

}  // namespace detail

template <class T>
class Schema : public engine::SchemaBase<T, Schema<T>> {
  using Super = engine::SchemaBase<T, Schema<T>>;

 public:
  explicit Schema(engine::ComponentType& type) : Super(type), info_(type.MutableExtension<InjectionInfo>()) {}

  // Offered objects: an exact type or an implemented interface, never a base class.
  template <class F, class C>
  Schema& In(F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    Add(Marker::In, member, [member](engine::Component& to, const std::vector<InjectEntry>& injection) {
      F& field = Self<C>(to).*member;
      using Kind = detail::FieldKind<F>;
      if constexpr (std::is_pointer_v<F>) {
        using E = std::remove_pointer_t<F>;
        for (const auto& e : injection)
          if (E* p = e.template As<E>()) {
            field = p;
            return;
          }
      } else if constexpr (Kind::single) {
        using E = typename Kind::Element;
        for (const auto& e : injection)
          if (E* p = e.template As<E>()) {
            field = engine::Ref<E>(p, e.life);
            return;
          }
      } else {
        static_assert(std::is_pointer_v<F>, "an In field is a pointer or a Ref");
      }
    });
    return *this;
  }

  // Components on the object itself.
  template <class F, class C>
  Schema& Get(F C::*member) {
    return Lookup(Marker::Get, member, "No support for list",
                  [](engine::GameObject& go, auto* tag) {
                    using E = std::remove_pointer_t<decltype(tag)>;
                    return go.GetComponent<E>();
                  },
                  [](engine::GameObject& go, auto* tag) {
                    using E = std::remove_pointer_t<decltype(tag)>;
                    return go.GetComponents<E>();
                  });
  }

  // Components on the object and its descendants: a single field may find
  // one on an inactive descendant, an array only active ones.
  template <class F, class C>
  Schema& GetChild(F C::*member) {
    return Lookup(Marker::GetChild, member, "Not support for list",
                  [](engine::GameObject& go, auto* tag) {
                    using E = std::remove_pointer_t<decltype(tag)>;
                    return go.GetComponentInChildren<E>(true);
                  },
                  [](engine::GameObject& go, auto* tag) {
                    using E = std::remove_pointer_t<decltype(tag)>;
                    return go.GetComponentsInChildren<E>(false);
                  });
  }

  // Components anywhere in the loaded scene (active objects).
  template <class F, class C>
  Schema& Find(F C::*member) {
    return Lookup(Marker::Find, member, "No support for list",
                  [](engine::GameObject& go, auto* tag) {
                    using E = std::remove_pointer_t<decltype(tag)>;
                    return go.scene().template FindObjectOfType<E>();
                  },
                  [](engine::GameObject& go, auto* tag) {
                    using E = std::remove_pointer_t<decltype(tag)>;
                    return go.scene().template FindObjectsOfType<E>();
                  });
  }

  // A signal handler: the record type is the method's parameter type.
  // `Sub<&C::M>()` names it at compile time, so a delivery calls it directly;
  // `Sub(&C::M)` goes through the member pointer.
  template <auto kMethod>
  Schema& Sub() {
    // Subscribed with the component's Component*, which T turns into the
    // handler's own receiver.
    info_.subs.push_back(MethodInfo::OfComponentMethod<T, kMethod>());
    return *this;
  }
  template <class M>
  Schema& Sub(M method) {
    info_.subs.push_back(MethodInfo::OfComponentMethod<T>(method));
    return *this;
  }

  void AppendBase(const engine::ComponentType& base) {
    if (auto* b = base.Extension<InjectionInfo>()) {
      for (const auto& f : b->fields) info_.Add(f);
      for (const auto& s : b->subs) info_.subs.push_back(s);
    }
  }

 private:
  template <class C>
  static C& Self(engine::Component& c) {
    return static_cast<C&>(static_cast<T&>(c));
  }

  template <class F, class C, class Fn>
  void Add(Marker marker, F C::*member, Fn fn) {
    info_.Add({marker, engine::MethodKey::Of(member), std::move(fn)});
  }

  template <class F, class C, class One, class All>
  Schema& Lookup(Marker marker, F C::*member, const char* listMessage, One one, All all) {
    static_assert(std::is_base_of_v<C, T>);
    using Kind = detail::FieldKind<F>;
    static_assert(Kind::single || Kind::array || Kind::list,
                  "a Get/GetChild/Find field is a Ref<T>, a std::vector<Ref<T>> or (unsupported) a list");
    Add(marker, member, [member, listMessage, one, all](engine::Component& to, const std::vector<InjectEntry>&) {
      if (!to.alive()) return;
      F& field = Self<C>(to).*member;
      if constexpr (Kind::list) {
        engine::Log::Error("{}", listMessage);
      } else if constexpr (Kind::array) {
        using E = typename Kind::Element;
        std::vector<engine::Ref<E>> found;
        for (E* p : all(to.gameObject(), static_cast<E*>(nullptr))) found.push_back(detail::MakeRef(p));
        field = std::move(found);
      } else {
        using E = typename Kind::Element;
        field = detail::MakeRef<E>(one(to.gameObject(), static_cast<E*>(nullptr)));
      }
    });
    return *this;
  }

  InjectionInfo& info_;
};

}  // namespace Template::Scripts::DI
