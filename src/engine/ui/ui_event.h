#pragma once
// Callback lists of interface elements (a button's click, a slider's value).
// Listeners added by code are engine::Actions; calls set up in content name a
// component's described method and are the only ones copied into clones.
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

struct PersistentCall {
  Ref<Component> target;
  std::string method;
  bool passValue = false;  // the method takes the event's value
};

template <>
struct CloneValue<PersistentCall> {
  static void Copy(const PersistentCall& from, PersistentCall& to, const CloneMap& map) {
    to.method = from.method;
    to.passValue = from.passValue;
    CloneValue<Ref<Component>>::Copy(from.target, to.target, map);
  }
};

// The one value an event passes (void when it passes none or several).
template <class... A>
struct EventValue {
  using type = void;
};
template <class A>
struct EventValue<A> {
  using type = std::remove_cvref_t<A>;
};

template <class... Args>
class UiEvent {
 public:
  std::vector<PersistentCall> persistentCalls;

  void AddListener(Action<Args...> a) { listeners_.push_back(std::move(a)); }
  // Removes the listeners with the same target and method.
  void RemoveListener(const Action<Args...>& a) {
    std::erase_if(listeners_, [&](const Action<Args...>& l) {
      return l.target() == a.target() && l.method() == a.method();
    });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  // Content calls first, then code listeners in the order added. A listener
  // whose target is gone is skipped; an error is logged and the rest still run.
  void Invoke(Args... args) const {
    for (const auto& call : persistentCalls) {
      Component* c = call.target.get();
      if (!c) continue;
      const MethodEntry* m = nullptr;
      if constexpr (sizeof...(Args) == 1) {
        if (call.passValue) m = c->componentType().FindMethod(call.method, typeid(typename EventValue<Args...>::type));
      }
      if (!call.passValue) m = c->componentType().FindMethod(call.method);
      if (!m) {
        Log::Error("{} has no method {} to call from an interface event", c->componentType().name(), call.method);
        continue;
      }
      try {
        if constexpr (sizeof...(Args) == 1) {
          if (call.passValue) {
            CallWith(*m, *c, args...);
            continue;
          }
        }
        m->call(*c);
      } catch (...) {
        Log::CaughtException(c->componentType().name() + "." + call.method);
      }
    }
    const auto listeners = listeners_;  // a listener may change the list
    for (const auto& l : listeners) {
      if (l.targetLife() && !l.targetLife()->alive) continue;
      try {
        l(args...);
      } catch (...) {
        Log::CaughtException("UiEvent.Invoke");
      }
    }
  }

 private:
  template <class A>
  static void CallWith(const MethodEntry& m, Component& c, const A& value) {
    m.callWith(c, &value);
  }
  std::vector<Action<Args...>> listeners_;
};

template <class... Args>
struct CloneValue<UiEvent<Args...>> {
  static void Copy(const UiEvent<Args...>& from, UiEvent<Args...>& to, const CloneMap& map) {
    CloneValue<std::vector<PersistentCall>>::Copy(from.persistentCalls, to.persistentCalls, map);
  }
};

}  // namespace engine
