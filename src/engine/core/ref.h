#pragma once
// A handle to a scene object or component that reads as empty once the
// object has been destroyed. Works for interfaces the object implements.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // From an object that derives from Object (the usual case).
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U>>>
  Ref(U* p) {
    if (p) {
      life_ = p->life();
      ptr_ = p;
    }
  }
  // From an object seen through an interface, with its life record.
  Ref(T* p, std::shared_ptr<Life> life) : life_(p ? std::move(life) : nullptr), ptr_(p) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    if (!p) throw MissingReferenceException("The object of this reference has been destroyed or was never set");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  // Unity-style comparisons: a destroyed object equals null.
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return a.get() == b.get();
  }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }
  // The pointer even after destruction; for identity only, never deref.
  const T* identity() const { return ptr_; }
  const std::shared_ptr<Life>& life() const { return life_; }

 private:
  template <class U>
  friend class Ref;
  std::shared_ptr<Life> life_;
  T* ptr_ = nullptr;
};

template <class T, class U>
Ref<T> DynamicRef(const Ref<U>& r) {
  U* p = r.get();
  if (!p) return {};
  return Ref<T>(dynamic_cast<T*>(p), r.life());
}

}  // namespace engine
