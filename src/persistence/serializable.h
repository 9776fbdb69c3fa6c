/*
 * Describes plain values as named JSON members: each record's JsonFields pairs a member name with
 * a pointer to that member, for the JSON layer to use. The vector and quaternion records also
 * convert implicitly from and to the engine's own types, so engine values can be stored in a list
 * of records and taken back without explicit calls.
 */
#pragma once
// Small serialisable records for writing lists and engine vectors as JSON.
#include <fmt/format.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/transform.h"
#include "engine/platform/json_record.h"

namespace Template::Scripts::Savable {

// A list as the top level of a JSON text.
template <class T>
struct SerializableList {
  std::vector<T> list;
  // The vector sits under a named member, so the text is an object such as {"list":[...]} and not
  // a bare array.
  static constexpr auto JsonFields() { return std::make_tuple(engine::json::Field("list", &SerializableList::list)); }
};

namespace SerializableUtils {

struct SerializableVector3 {
  float x = 0, y = 0, z = 0;

  SerializableVector3() = default;
  SerializableVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  SerializableVector3(const engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
  operator engine::Vector3() const { return {x, y, z}; }
  std::string ToString() const { return fmt::format("[{}, {}, {}]", x, y, z); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("x", &SerializableVector3::x), Field("y", &SerializableVector3::y),
                           Field("z", &SerializableVector3::z));
  }
};

struct SerializableQuaternion {
  // All zero by default, which is not the identity rotation; that needs w = 1.
  float x = 0, y = 0, z = 0, w = 0;

  SerializableQuaternion() = default;
  SerializableQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  SerializableQuaternion(const engine::Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
  // glm's constructor takes w first.
  operator engine::Quaternion() const { return engine::Quaternion(w, x, y, z); }
  // Prints w last, unlike the argument order of the engine's constructor.
  std::string ToString() const { return fmt::format("[{}, {}, {}, {}]", x, y, z, w); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("x", &SerializableQuaternion::x), Field("y", &SerializableQuaternion::y),
                           Field("z", &SerializableQuaternion::z), Field("w", &SerializableQuaternion::w));
  }
};

}  // namespace SerializableUtils
}  // namespace Template::Scripts::Savable
