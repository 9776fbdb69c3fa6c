#pragma once
// A callback with a target object, like a delegate: the target and the method
// give it an identity (for unsubscribing), and a callback on an engine object
// keeps that object's memory until the call is over, so calling back into a
// destroyed component is safe (its references then read as empty).
#include <array>
#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/core/object.h"

namespace engine {

// Identity of a method: its class and the bytes of its member pointer; for a
// lambda, the lambda's own type.
struct MethodKey {
  const std::type_info* owner = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> bytes{};

  template <class M>
  static MethodKey Of(M member) {
    static_assert(sizeof(M) <= sizeof(bytes));
    MethodKey k;
    k.owner = &typeid(M);
    std::memcpy(k.bytes.data(), &member, sizeof(M));
    return k;
  }
  template <class F>
  static MethodKey OfCallable() {
    MethodKey k;
    k.owner = &typeid(F);
    return k;
  }
  friend bool operator==(const MethodKey& a, const MethodKey& b) {
    return a.owner && b.owner && *a.owner == *b.owner && a.bytes == b.bytes;
  }
};

// Most-derived address, so a pointer through any base names the same object.
template <class O>
const void* IdentityOf(const O* p) {
  if constexpr (std::is_polymorphic_v<O>) {
    return p ? dynamic_cast<const void*>(p) : nullptr;
  } else {
    return p;
  }
}

template <class... Args>
class Action {
 public:
  Action() = default;

  template <class O, class F>
    requires std::invocable<F&, Args...>
  Action(O* target, F fn) : fn_(std::move(fn)), key_(MethodKey::OfCallable<F>()) {
    Bind(target);
  }

  template <class O, class C>
    requires std::is_base_of_v<C, O>
  Action(O* target, void (C::*method)(Args...)) : key_(MethodKey::Of(method)) {
    Bind(target);
    C* self = target;
    fn_ = [self, method](Args... a) { (self->*method)(std::forward<Args>(a)...); };
  }

  // A callback without a target object (a static function).
  template <class F>
    requires std::invocable<F&, Args...>
  static Action Static(F fn) {
    Action a;
    a.fn_ = std::move(fn);
    a.key_ = MethodKey::OfCallable<F>();
    return a;
  }

  const void* target() const { return target_; }
  const MethodKey& method() const { return key_; }
  // Set when the target is an engine object: tells whether it still lives.
  const std::shared_ptr<Life>& targetLife() const { return life_; }
  explicit operator bool() const { return static_cast<bool>(fn_); }

  void operator()(Args... a) const {
    auto keep = keep_;  // the target stays in memory through the call
    fn_(std::forward<Args>(a)...);
  }

 private:
  template <class O>
  void Bind(O* target) {
    target_ = IdentityOf(target);
    if constexpr (std::is_base_of_v<Object, O>) {
      if (target) {
        life_ = target->life();
        keep_ = target->weak_from_this().lock();
      }
    }
  }

  const void* target_ = nullptr;
  std::shared_ptr<Life> life_;
  std::shared_ptr<const void> keep_;
  std::function<void(Args...)> fn_;
  MethodKey key_;
};

}  // namespace engine
