#pragma once
// Base of everything that lives in a scene. An object is "alive" until the
// end of the frame that destroys it; `Ref<T>` reads that through a small
// shared life record, so a handle never dangles.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

struct Life {
  bool alive = true;
};

// Accessing a part of an object that has been destroyed.
class MissingReferenceException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool alive() const { return life_->alive; }
  const std::shared_ptr<Life>& life() const { return life_; }
  std::uint64_t instanceId() const { return id_; }

 protected:
  void MarkDestroyed() { life_->alive = false; }

 private:
  friend class Scene;
  std::shared_ptr<Life> life_;
  std::uint64_t id_;
};

}  // namespace engine
