/*
 * Stores local poses and derives world poses from the parent chain only when they are read. A
 * changed local value leads to Changed, which marks the transform and its subtree dirty and tells
 * listeners; the next read runs Refresh, which asks the parent first and so brings dirty ancestors
 * up to date. World setters convert into the parent's space and then take the same path. Listeners
 * form a linked list through their own fields, so destroying either side must unhook the other.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace engine {
namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0;
  return d;
}
}  // namespace

Quaternion EulerToQuaternion(const Vector3& e) {
  const Vector3 r = glm::radians(e);
  const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
  // The rightmost factor acts first: Z, then X, then Y. QuaternionToEuler relies on this same
  // product.
  return glm::normalize(qy * qx * qz);
}

Vector3 QuaternionToEuler(const Quaternion& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto at = [&](int row, int col) { return m[col][row]; };  // glm is column-major
  // In the matrix of Y * X * Z, row 1, column 2 holds -sin(x). The clamp stops rounding beyond 1
  // from turning asin into NaN.
  const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // With x near 90 or -90 degrees, Y and Z turn about the same axis and only their combination
    // is recoverable. It all goes to y: (90, 50, 20) reads back as (90, 30, 0).
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

void Transform::Changed() {
  ++version_;
  // Below a dirty transform everything is dirty already, and a dirty one has
  // moved on from the version its last reader saw (its listeners were told).
  if (dirty_) return;
  // Set before listeners are told, so one that reads the pose at once gets a recomputed value, not
  // the old cache.
  dirty_ = true;
  NotifyListeners();
  for (Transform* c : children_) c->Changed();
}

TransformListener::~TransformListener() { Transform::RemoveListener(*this); }

Transform::~Transform() {
  // Listeners may outlive the transform; clearing their links keeps their destructors from walking
  // a list that is gone.
  while (TransformListener* l = listeners_) {
    listeners_ = l->next_;
    l->watched_ = nullptr;
    l->next_ = nullptr;
  }
}

void Transform::AddListener(TransformListener& l) {
  if (l.watched_ == this) return;
  // A listener has a single next_ link and can sit in just one list, so it leaves the old one
  // first.
  RemoveListener(l);
  l.watched_ = this;
  l.next_ = listeners_;
  listeners_ = &l;
}

void Transform::RemoveListener(TransformListener& l) {
  Transform* t = l.watched_;
  if (!t) return;
  // Walks the links rather than the nodes, so removing the head needs no special case.
  for (TransformListener** at = &t->listeners_; *at; at = &(*at)->next_)
    if (*at == &l) {
      *at = l.next_;
      break;
    }
  l.watched_ = nullptr;
  l.next_ = nullptr;
}

void Transform::Refresh() const {
  // Applied right to left: scale, rotation, then translation.
  const glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(glm::mat4(1), localScale_);
  if (parent_) {
    const WorldPose& up = parent_->World();
    world_.matrix = up.matrix * local;
    world_.position = Vector3(up.matrix * glm::vec4(localPosition_, 1));
    world_.rotation = glm::normalize(up.rotation * localRotation_);
    // Multiplied axis by axis, so with a rotated child under an uneven parent scale this only
    // approximates what the matrix does.
    world_.scale = up.scale * localScale_;
  } else {
    world_.matrix = local;
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  dirty_ = false;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * glm::vec4(p, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * glm::vec4(p, 1));
}

void Transform::position(const Vector3& p) { localPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::rotation(const Quaternion& q) {
  // As the local setters: the rotation held (a bubble kept upright on a still
  // owner each frame) moves nothing below it.
  Set(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q));
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // A target at the transform's own position gives no direction to normalize, so the rotation is
  // kept.
  if (glm::length(dir) < 1e-6f) return;
  rotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before relinking, since afterwards the world pose would be derived from the new parent.
  const Vector3 pos = position();
  const Quaternion rot = rotation();
  const Vector3 scale = lossyScale();
  Transform* old = parent_;
  if (old) old->children_.erase(std::find(old->children_.begin(), old->children_.end(), this));
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  // The local fields are still the same, so Set has not marked anything, yet the new parent
  // changes the world pose.
  Changed();
  if (worldPositionStays) {
    position(pos);
    rotation(rot);
    const Vector3 ps = newParent ? newParent->lossyScale() : Vector3(1);
    // A world scale of 6 under a parent scale of 2 becomes 3 locally; a zero parent axis cannot be
    // divided by, so the world value is used as it is.
    localScale(Vector3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z));
  }
  gameObject().ParentChanged(old ? &old->gameObject() : nullptr);
}

// Searches direct children only and returns the first match in child order, or null.
Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name() == childName) return c;
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return gameObject().SiblingIndexAmongRoots();
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

// A transform counts as a child of itself; a null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

}  // namespace engine
