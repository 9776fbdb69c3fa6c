#pragma once
// Position, rotation and scale of a game object, local to its parent, with
// the world pose derived through the parent chain. Euler angles are degrees
// in the engine's Z, then X, then Y order.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/component.h"

namespace engine {

using Vector3 = glm::vec3;
using Quaternion = glm::quat;

Quaternion EulerToQuaternion(const Vector3& degrees);
Vector3 QuaternionToEuler(const Quaternion& q);  // each angle in [0, 360)

class Transform;

// Told when an object's world pose or layer may have changed: at the first
// change after the pose was last read (so at most once between reads), and at
// every layer change. Lets a system keep only what changed up to date.
class TransformListener {
 public:
  virtual void TransformChanged() = 0;
  Transform* watched() const { return watched_; }

 protected:
  ~TransformListener();

 private:
  friend class Transform;
  Transform* watched_ = nullptr;
  TransformListener* next_ = nullptr;
};

class Transform final : public Component {
 public:
  ~Transform() override;
  // Writing the very value a transform holds (an animation on a still pose)
  // changes nothing, and nobody is told.
  Vector3 localPosition() const { return localPosition_; }
  void localPosition(const Vector3& p) { Set(localPosition_, p); }
  Quaternion localRotation() const { return localRotation_; }
  void localRotation(const Quaternion& q) { Set(localRotation_, glm::normalize(q)); }
  Vector3 localScale() const { return localScale_; }
  void localScale(const Vector3& s) { Set(localScale_, s); }
  Vector3 localEulerAngles() const { return QuaternionToEuler(localRotation_); }
  void localEulerAngles(const Vector3& e) { Set(localRotation_, EulerToQuaternion(e)); }

  // The world pose is kept from the last read until this transform or a
  // parent changes, so reading an unchanged one is a load.
  Vector3 position() const { return World().position; }
  void position(const Vector3& p);
  Quaternion rotation() const { return World().rotation; }
  void rotation(const Quaternion& q);
  Vector3 eulerAngles() const { return QuaternionToEuler(rotation()); }
  void eulerAngles(const Vector3& e) { rotation(EulerToQuaternion(e)); }
  Vector3 lossyScale() const { return World().scale; }
  // Changes each time the world pose may have changed (this transform's or a
  // parent's); equal values mean the same pose. Lets a system skip unmoved objects.
  std::uint64_t poseVersion() const { return version_; }

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

  glm::mat4 localToWorldMatrix() const { return World().matrix; }
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

  void Translate(const Vector3& d) { position(position() + d); }
  void Rotate(const Vector3& eulerDegrees) { localRotation(localRotation_ * EulerToQuaternion(eulerDegrees)); }
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

  Transform* parent() const { return parent_; }
  // Keeps the world pose unless worldPositionStays is false.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* Find(std::string_view childName) const;
  Transform* root();
  int GetSiblingIndex() const;
  bool IsChildOf(const Transform* other) const;

  // A listener watches one transform at a time; adding it elsewhere moves it.
  void AddListener(TransformListener& l);
  static void RemoveListener(TransformListener& l);
  void NotifyListeners() {
    for (TransformListener* l = listeners_; l; l = l->next_) l->TransformChanged();
  }

 private:
  friend class GameObject;
  friend class Scene;
  friend class Engine;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  struct WorldPose {
    glm::mat4 matrix{1};
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1};
  };
  // Marks this transform and every child below it as needing a new world pose.
  void Changed();
  template <class T>
  void Set(T& field, const T& value) {
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
    field = value;
    Changed();
  }
  const WorldPose& World() const {
    if (dirty_) Refresh();
    return world_;
  }
  void Refresh() const;
  mutable WorldPose world_;
  mutable bool dirty_ = true;
  std::uint64_t version_ = 0;
  TransformListener* listeners_ = nullptr;
};

}  // namespace engine
