#pragma once
// Small stateless helpers every component may use: numbers, lists, queues,
// enumerations, vectors, transforms and scene objects, and conditions.
#include <glm/glm.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <functional>
#include <iterator>
#include <queue>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace Template::Extensions {

using engine::Vector3;
using Vector2 = glm::vec2;

struct BoolExtensionMethods {
  static bool Invert(bool b) { return !b; }
  static int ToInt(bool b) { return b ? 1 : 0; }
};

struct FloatExtensionMethods {
  // Nearest integer, an exact half to the even neighbour; out of range (or
  // not a number) gives the smallest 32-bit integer.
  static int RoundToInt(float f);
  static float Clamp(float f, float min, float max) { return f < min ? min : (f > max ? max : f); }
  static float Clamp01(float f) { return Clamp(f, 0.0f, 1.0f); }
  static float Abs(float f) { return std::fabs(f); }
  static bool IsEqualToZero(float f) { return std::fabs(f) < kEpsilon; }
  static bool NotEqualToZero(float f) { return std::fabs(f) > kEpsilon; }
  static float Wrap180(float a);
  static float Wrap1(float x);
  static float GetFraction(float x) { return x - std::floor(x); }
  // The smallest positive float the platform keeps.
  static constexpr float kEpsilon = 1.401298464e-45f;
};

struct ListExtensionMethods {
  template <class T>
  static const T& GetRandomItem(const std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("GetRandomItem on an empty list");
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  }
  template <class T>
  static T RemoveRandomItem(std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("RemoveRandomItem on an empty list");
    const auto i = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())));
    T item = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return item;
  }
  // Fisher-Yates from the end.
  template <class T>
  static void ShuffleList(std::vector<T>& list) {
    for (std::size_t n = list.size(); n >= 2; --n) {
      const auto k = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(n)));
      std::swap(list[n - 1], list[k]);
    }
  }
  // Moves the item so it lands before what stood at newIndex. An item that is
  // not in the list leaves the list as it is. On a list of ints the index
  // form is the one meant, as overload resolution picks it in the original.
  template <class T>
    requires(!std::is_same_v<T, int>)
  static void Move(std::vector<T>& list, const T& item, int newIndex) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    Move(list, static_cast<int>(it - list.begin()), newIndex);
  }
  template <class T>
  static void Move(std::vector<T>& list, int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= static_cast<int>(list.size())) return;
    T item = std::move(list[static_cast<std::size_t>(oldIndex)]);
    list.erase(list.begin() + oldIndex);
    int at = oldIndex < newIndex ? newIndex - 1 : newIndex;
    at = std::clamp(at, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, std::move(item));
  }
  // A new list by ascending distance from point; equal distances keep their order.
  static std::vector<engine::GameObject*> SortByDistance(const std::vector<engine::GameObject*>& objects,
                                                         const Vector3& point);
  static std::vector<Vector3> SortListV3X(const std::vector<Vector3>& list) { return SortBy(list, 0); }
  static std::vector<Vector3> SortListV3Y(const std::vector<Vector3>& list) { return SortBy(list, 1); }
  static std::vector<Vector3> SortListV3Z(const std::vector<Vector3>& list) { return SortBy(list, 2); }

 private:
  static std::vector<Vector3> SortBy(const std::vector<Vector3>& list, int axis);
};

struct QueueExtensionMethods {
  template <class T, class C>
  static void ToQueue(std::queue<T, C>& queue, const std::vector<T>& list) {
    for (const T& item : list) queue.push(item);
  }
};

// An enumeration lists its members for a random pick by specialising this:
//   template <> struct EnumMembers<UnitType> { static constexpr UnitType values[] = {...}; };
template <class E>
struct EnumMembers;

struct EnumExtensionMethods {
  template <class E>
  static E GetRandomEnum(E /*value*/) {
    const auto& values = EnumMembers<E>::values;
    const int n = static_cast<int>(std::size(values));
    return values[engine::Random::Range(0, n)];
  }
};

struct VectorExtensionMethods {
  static Vector3 SetX(Vector3 v, float x) { return {x, v.y, v.z}; }
  static Vector3 SetY(Vector3 v, float y) { return {v.x, y, v.z}; }
  static Vector3 SetZ(Vector3 v, float z) { return {v.x, v.y, z}; }
  static Vector2 SetX(Vector2 v, float x) { return {x, v.y}; }
  static Vector2 SetY(Vector2 v, float y) { return {v.x, y}; }
  static Vector3 SetZ(Vector2 v, float z) { return {v.x, v.y, z}; }
  static Vector3 AddX(Vector3 v, float d) { return {v.x + d, v.y, v.z}; }
  static Vector3 AddY(Vector3 v, float d) { return {v.x, v.y + d, v.z}; }
  static Vector3 AddZ(Vector3 v, float d) { return {v.x, v.y, v.z + d}; }
  static Vector2 ToVector2(Vector3 v) { return {v.x, v.y}; }
  static Vector3 ToVector3(Vector2 v, float z = 0) { return {v.x, v.y, z}; }
  static Vector3 GetMidPoint(Vector3 a, Vector3 b) { return (a + b) / 2.0f; }
  static float GetDistanceTo(Vector3 a, Vector3 b) { return glm::length(a - b); }
  // The nearest of positions; position itself when there are none.
  static Vector3 GetClosest(Vector3 position, const std::vector<Vector3>& positions);
  static Vector3 down(const engine::Transform& t) { return -t.up(); }
  static Vector3 left(const engine::Transform& t) { return -t.right(); }
  static Vector3 backward(const engine::Transform& t) { return -t.forward(); }
};

struct GameObjectExtensionMethods {
  template <class T>
  static T* GetOrAddComponent(engine::GameObject& go) {
    if (T* t = go.GetComponent<T>()) return t;
    return go.AddComponent<T>();
  }
  template <class T>
  static bool HasComponent(const engine::GameObject& go) {
    return go.GetComponent<T>() != nullptr;
  }
};

struct ComponentExtensionMethods {
  template <class T>
  static T* GetOrAddComponent(const engine::Component& c) {
    return GameObjectExtensionMethods::GetOrAddComponent<T>(c.gameObject());
  }
  template <class T>
  static bool HasComponent(const engine::Component& c) {
    return c.GetComponent<T>() != nullptr;
  }
  template <class T>
  static T* AddComponent(const engine::Component& c) {
    return c.gameObject().AddComponent<T>();
  }
};

// Transforms and their children.
struct ExtensionMethods {
  static void DestroyChildrens(engine::GameObject& go);
  static void MoveChildrens(engine::Transform& from, engine::Transform& to);
  static void AddChildren(engine::Transform& parent, const std::vector<engine::GameObject*>& objects);
  static void AddChildren(engine::Transform& parent, const std::vector<engine::Component*>& components);
  static void ResetChildPositions(engine::Transform& t, bool recursive);
  // The parent keeps its own layer. False (logged, nothing changed) for a
  // layer name the table does not have.
  static bool SetChildLayers(engine::Transform& t, std::string_view layerName, bool recursive);
  static void AddX(engine::Transform& t, float d);
  static void AddY(engine::Transform& t, float d);
  static void AddZ(engine::Transform& t, float d);
  static void SetPositionX(engine::Transform& t, float v);
  static void SetPositionY(engine::Transform& t, float v);
  static void SetPositionZ(engine::Transform& t, float v);
  static void SetLocalPositionX(engine::Transform& t, float v);
  static void SetLocalPositionY(engine::Transform& t, float v);
  static void SetLocalPositionZ(engine::Transform& t, float v);
  static void SetScaleX(engine::Transform& t, float v);
  static void SetScaleY(engine::Transform& t, float v);
  static void SetScaleZ(engine::Transform& t, float v);
  static void SetEulerAnglesX(engine::Transform& t, float v);
  static void SetEulerAnglesY(engine::Transform& t, float v);
  static void SetEulerAnglesZ(engine::Transform& t, float v);
  static engine::Transform& ResetPos(engine::Transform& t);
  static engine::Transform& ResetRot(engine::Transform& t);
  static engine::Transform& ResetScale(engine::Transform& t);
  static engine::Transform& ResetPosRot(engine::Transform& t);
  static engine::Transform& Reset(engine::Transform& t);
  static float GetDistanceTo(const engine::Transform& t, const engine::Transform& other);
  // No guard for a zero distance, as callers expect of a direction.
  static Vector3 GetDirectionTo(const engine::Transform& t, const Vector3& point);
  static Vector3 GetDirectionTo(const engine::Transform& t, const engine::Transform& other);
};

struct LogExtensions {
  static bool If(bool b, const std::function<void()>& action) {
    if (b && action) action();
    return b;
  }
  static bool Else(bool b, const std::function<void()>& action) {
    if (!b && action) action();
    return b;
  }
  static Vector3 IfMagnitude(Vector3 v, float dist, const std::function<void()>& action) {
    if (glm::length(v) <= dist && action) action();
    return v;
  }
  static bool IfMagnitude(Vector3 v, float dist) { return glm::length(v) <= dist; }
  template <class X>
  static const X& Log(const X& x) {
    engine::Log::Info("{}", x);
    return x;
  }
};

}  // namespace Template::Extensions

namespace Template::Scripts::Utils {

struct GameObjectUtils {
  // Every T on the active scene's objects, root by root in scene order, depth
  // first; inactive objects are skipped.
  template <class T>
  static std::vector<T*> Find() {
    std::vector<T*> out;
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
      for (T* t : root->GetComponentsInChildren<T>(false)) out.push_back(t);
    return out;
  }
};

struct MathUtils {
  static float WrapAngle(float a);
  static float UnwrapAngle(float a);
};

struct LookAtMyTarget {
  // Turns t by spherical interpolation with factor f towards looking at target.
  static void LookAtThis(engine::Transform& t, const engine::Vector3& target, float f);
};

}  // namespace Template::Scripts::Utils
