/*
 * Carries out the number, list, vector and transform helpers that are too long or too dependent on
 * the engine to sit inline. None of them keeps state between calls: list helpers return new
 * vectors, while transform helpers change the object they are given. The single-axis setters read
 * the whole vector, replace one component and write it back, so the engine's setters see a
 * complete value. Helpers for children act on the children and leave the given parent's own
 * position and layer alone.
 */
#include "util/extension_methods.h"

#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "engine/core/layers.h"

namespace Template::Extensions {

int FloatExtensionMethods::RoundToInt(float f) {
  const double r = std::nearbyint(static_cast<double>(f));  // the default mode rounds halves to even
  // Written as a negated range test so that NaN, which fails both comparisons, also returns here;
  // casting such a value to int would be undefined. The comparison is in double because float
  // cannot hold INT_MAX exactly.
  if (!(r >= static_cast<double>(INT_MIN) && r <= static_cast<double>(INT_MAX))) return INT_MIN;
  return static_cast<int>(r);
}

float FloatExtensionMethods::Wrap180(float a) {
  // fmod keeps the sign, leaving a value between -360 and 360, so one correction is enough: 270
  // becomes -90 and -190 becomes 170. Both -180 and 180 stay as they are.
  a = std::fmod(a, 360.0f);
  if (a < -180.0f) a += 360.0f;
  if (a > 180.0f) a -= 360.0f;
  return a;
}

float FloatExtensionMethods::Wrap1(float x) {
  x = std::fmod(x, 1.0f);
  // A negative input leaves a negative remainder: -0.25 becomes 0.75, while 1.25 becomes 0.25
  // without this step.
  if (x < 0) x += 1.0f;
  return x;
}

std::vector<engine::GameObject*> ListExtensionMethods::SortByDistance(const std::vector<engine::GameObject*>& objects,
                                                                      const Vector3& point) {
  // Each distance is worked out once here instead of at every comparison. Entries must not be
  // null, since each one is dereferenced.
  std::vector<std::pair<float, engine::GameObject*>> keyed;
  keyed.reserve(objects.size());
  for (engine::GameObject* go : objects) keyed.emplace_back(glm::length(go->transform().position() - point), go);
  // Compares the distance alone; comparing whole pairs would order ties by pointer address.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<engine::GameObject*> out;
  out.reserve(keyed.size());
  for (auto& [d, go] : keyed) out.push_back(go);
  return out;
}

// The axis indexes the vector: 0 is x, 1 is y, 2 is z. Sorting is stable, so points level on that
// axis keep their order, and the input list is left untouched.
std::vector<Vector3> ListExtensionMethods::SortBy(const std::vector<Vector3>& list, int axis) {
  std::vector<Vector3> out = list;
  if (out.size() < 2) return out;
  std::stable_sort(out.begin(), out.end(), [axis](const Vector3& a, const Vector3& b) { return a[axis] < b[axis]; });
  return out;
}

Vector3 VectorExtensionMethods::GetClosest(Vector3 position, const std::vector<Vector3>& positions) {
  Vector3 best = position;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const Vector3& p : positions) {
    const float d = glm::length(p - position);
    // The strict comparison lets the first of several equally near points win.
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

void ExtensionMethods::DestroyChildrens(engine::GameObject& go) {
  // Walks a copy of the child list, so changes to the hierarchy during the loop cannot invalidate
  // the iteration.
  const std::vector<engine::Transform*> children = go.transform().children();
  for (engine::Transform* c : children) engine::Destroy(&c->gameObject());
}

void ExtensionMethods::MoveChildrens(engine::Transform& from, engine::Transform& to) {
  // Reparenting takes children away from the source, so this loop needs its own copy of the list
  // too.
  const std::vector<engine::Transform*> children = from.children();
  for (engine::Transform* c : children) c->SetParent(&to);
}

void ExtensionMethods::AddChildren(engine::Transform& parent, const std::vector<engine::GameObject*>& objects) {
  for (engine::GameObject* go : objects)
    if (go) go->transform().SetParent(&parent);
}

void ExtensionMethods::AddChildren(engine::Transform& parent, const std::vector<engine::Component*>& components) {
  for (engine::Component* c : components)
    if (c) c->transform().SetParent(&parent);
}

void ExtensionMethods::ResetChildPositions(engine::Transform& t, bool recursive) {
  for (engine::Transform* c : t.children()) {
    // This is the world position, so children go to the scene's origin wherever t stands. Each
    // child is placed before its own children, as moving it afterwards would carry them along.
    c->position(Vector3(0));
    if (recursive) ResetChildPositions(*c, true);
  }
}

namespace {
// Takes the layer number so that the name is looked up once, however deep the recursion goes.
// Without recursive only direct children change.
void SetLayers(engine::Transform& t, int layer, bool recursive) {
  for (engine::Transform* c : t.children()) {
    c->gameObject().layer(layer);
    if (recursive) SetLayers(*c, layer, true);
  }
}
}  // namespace

bool ExtensionMethods::SetChildLayers(engine::Transform& t, std::string_view layerName, bool recursive) {
  // Looked up before anything is changed, so a failure leaves no child half way through.
  const int layer = engine::LayerMask::NameToLayer(layerName);
  if (layer < 0) {
    // A misspelt name must not hide the objects on a layer no query looks at.
    engine::Log::Error("SetChildLayers: no layer is named \"{}\"; the layers of {} stay as they are", layerName,
                       t.gameObject().name());
    return false;
  }
  SetLayers(t, layer, recursive);
  return true;
}

void ExtensionMethods::AddX(engine::Transform& t, float d) { t.position(t.position() + Vector3(d, 0, 0)); }
void ExtensionMethods::AddY(engine::Transform& t, float d) { t.position(t.position() + Vector3(0, d, 0)); }
void ExtensionMethods::AddZ(engine::Transform& t, float d) { t.position(t.position() + Vector3(0, 0, d)); }
void ExtensionMethods::SetPositionX(engine::Transform& t, float v) { t.position(VectorExtensionMethods::SetX(t.position(), v)); }
void ExtensionMethods::SetPositionY(engine::Transform& t, float v) { t.position(VectorExtensionMethods::SetY(t.position(), v)); }
void ExtensionMethods::SetPositionZ(engine::Transform& t, float v) { t.position(VectorExtensionMethods::SetZ(t.position(), v)); }
void ExtensionMethods::SetLocalPositionX(engine::Transform& t, float v) {
  t.localPosition(VectorExtensionMethods::SetX(t.localPosition(), v));
}
void ExtensionMethods::SetLocalPositionY(engine::Transform& t, float v) {
  t.localPosition(VectorExtensionMethods::SetY(t.localPosition(), v));
}
void ExtensionMethods::SetLocalPositionZ(engine::Transform& t, float v) {
  t.localPosition(VectorExtensionMethods::SetZ(t.localPosition(), v));
}
void ExtensionMethods::SetScaleX(engine::Transform& t, float v) { t.localScale(VectorExtensionMethods::SetX(t.localScale(), v)); }
void ExtensionMethods::SetScaleY(engine::Transform& t, float v) { t.localScale(VectorExtensionMethods::SetY(t.localScale(), v)); }
void ExtensionMethods::SetScaleZ(engine::Transform& t, float v) { t.localScale(VectorExtensionMethods::SetZ(t.localScale(), v)); }
void ExtensionMethods::SetEulerAnglesX(engine::Transform& t, float v) {
  t.eulerAngles(VectorExtensionMethods::SetX(t.eulerAngles(), v));
}
void ExtensionMethods::SetEulerAnglesY(engine::Transform& t, float v) {
  t.eulerAngles(VectorExtensionMethods::SetY(t.eulerAngles(), v));
}
void ExtensionMethods::SetEulerAnglesZ(engine::Transform& t, float v) {
  t.eulerAngles(VectorExtensionMethods::SetZ(t.eulerAngles(), v));
}

engine::Transform& ExtensionMethods::ResetPos(engine::Transform& t) {
  t.position(Vector3(0));
  return t;
}
engine::Transform& ExtensionMethods::ResetRot(engine::Transform& t) {
  // The quaternion takes w first, so this is the identity rotation.
  t.rotation(engine::Quaternion(1, 0, 0, 0));
  return t;
}
engine::Transform& ExtensionMethods::ResetScale(engine::Transform& t) {
  t.localScale(Vector3(1));
  return t;
}
engine::Transform& ExtensionMethods::ResetPosRot(engine::Transform& t) { return ResetRot(ResetPos(t)); }
// Position and rotation are reset in world space but scale is local, so a child of a scaled parent
// still shows that parent's scale.
engine::Transform& ExtensionMethods::Reset(engine::Transform& t) { return ResetScale(ResetPosRot(t)); }

float ExtensionMethods::GetDistanceTo(const engine::Transform& t, const engine::Transform& other) {
  return glm::length(t.position() - other.position());
}
Vector3 ExtensionMethods::GetDirectionTo(const engine::Transform& t, const Vector3& point) {
  // The point must differ from t's position: normalising a zero vector yields NaN components.
  return glm::normalize(point - t.position());
}
Vector3 ExtensionMethods::GetDirectionTo(const engine::Transform& t, const engine::Transform& other) {
  return GetDirectionTo(t, other.position());
}

}  // namespace Template::Extensions

namespace Template::Scripts::Utils {

// Folds only the upper side: 270 becomes -90, but -270 stays -270, where Wrap180 gives 90.
float MathUtils::WrapAngle(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  return a;
}

// Turns negative angles into their positive equivalent: -90 and -450 both give 270, and -360 gives
// 360. Angles from zero up pass through unreduced, so 450 stays 450.
float MathUtils::UnwrapAngle(float a) { return a >= 0 ? a : 360.0f - std::fmod(-a, 360.0f); }

void LookAtMyTarget::LookAtThis(engine::Transform& t, const engine::Vector3& target, float f) {
  const engine::Vector3 dir = target - t.position();
  // With the target practically at t's own position there is no direction to normalise, so the
  // rotation is kept.
  if (glm::length(dir) < 1e-6f) return;
  const engine::Quaternion look = glm::quatLookAtLH(glm::normalize(dir), engine::Vector3(0, 1, 0));
  // With f at 0 nothing turns and at 1 the turn is complete. Repeated calls with a fixed f close a
  // share of the remaining angle: at 0.5, a target 90 degrees off is 45 and then 22.5 degrees off.
  t.rotation(glm::slerp(t.rotation(), look, f));
}

}  // namespace Template::Scripts::Utils
