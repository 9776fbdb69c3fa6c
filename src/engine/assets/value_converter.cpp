/*
 * Keeps process-wide tables of converters, record types and file asset kinds, and turns JSON
 * values into C++ fields through them. Types are registered first; a load then finds the converter
 * by the field's type_info and calls it with the JSON value, an output pointer, a context that
 * takes the problem reports, and the path to report them under. ConvertRecordObject goes back to
 * the same table for its members, so records and lists can nest. A null output pointer means the
 * value is only checked. The tables take no lock, so registration must not overlap with lookups on
 * another thread.
 */
#include "engine/assets/value_converter.h"

#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

#include "engine/core/layers.h"
#include "engine/core/transform.h"

namespace engine::assets {
namespace {

// A function-local static is built on first call, so registrations that run during static
// initialisation find it ready. The tables below rely on the same rule.
std::uint64_t& Registrations() {
  static std::uint64_t count = 0;
  return count;
}

std::unordered_map<std::type_index, Converter>& Table() {
  static std::unordered_map<std::type_index, Converter> table;
  return table;
}

// Held by unique_ptr so a record's address survives growth of the vector: RegisterRecord keeps a
// pointer to the stored record in its converter and fills in the fields after registering it.
std::vector<std::unique_ptr<RecordType>>& Records() {
  static std::vector<std::unique_ptr<RecordType>> records;
  return records;
}

// Why a value was refused: a number of the right kind refused for its size is out of range.
std::string Refusal(const std::string& expected, const nlohmann::json& value) {
  // Compares the display texts of JsonTypeName with the converter's own. For an int field,
  // 3000000000 is "a whole number" and gets the range message, while 3.5 is "a number" and gets
  // the type message.
  if (value.is_number() && (JsonTypeName(value) == expected || expected == "a number"))
    return "value out of range: " + value.dump() + " does not fit " + expected;
  return "wrong value type: expected " + expected + ", got " + JsonTypeName(value);
}

// Wraps a reader that knows nothing of contexts or paths into a full converter, and adds the
// matching list converter.
template <class T>
void AddSimple(std::string expected, std::function<bool(const nlohmann::json&, T&)> read) {
  Converters::Add(typeid(T), {expected, [expected, read](const nlohmann::json& v, void* out, ConvertContext& ctx,
                                                        const std::string& p) {
                                // Parsing into a local runs the same tests when only checking, and
                                // leaves the field untouched when the read fails.
                                T value{};
                                if (!read(v, value)) {
                                  ctx.Report(p, Refusal(expected, v));
                                  return false;
                                }
                                if (out) *static_cast<T*>(out) = value;
                                return true;
                              }});
  Converters::Ensure<std::vector<T>>();
}

// A finite number; JSON cannot spell NaN, but very large values overflow float.
bool ReadFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // The range test must come before the cast, since converting a double beyond float's range is
  // undefined. 1e39 is refused here.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Writes straight into out, so a bad third element leaves the first two already stored. Callers
// therefore pass scratch storage or AddSimple's local.
template <int N>
bool ReadFloats(const nlohmann::json& v, float* out) {
  if (!v.is_array() || v.size() != N) return false;
  for (int i = 0; i < N; ++i)
    if (!ReadFloat(v[static_cast<std::size_t>(i)], out[i])) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadColor(const nlohmann::json& v, Color& c) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    // Sizes 7 and 9 mean '#' plus three or four digit pairs, so s[i + 1] below stays inside the
    // string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
      const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
      if (hi < 0 || lo < 0) return false;
      // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0; alpha keeps its preset 1 because
      // no fourth pair is read.
      channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    c = {channels[0], channels[1], channels[2], channels[3]};
    return true;
  }
  float f[4] = {1, 1, 1, 1};
  // A list of three leaves alpha at 1. Anything else goes to ReadFloats<4>, which also turns away
  // values that are not lists. List channels are not clamped to 0..1.
  if (v.is_array() && v.size() == 3 ? ReadFloats<3>(v, f) : ReadFloats<4>(v, f)) {
    c = {f[0], f[1], f[2], f[3]};
    return true;
  }
  return false;
}

// Elements keep their address as the vector grows; the converters made by RegisterFileAsset hold
// on to such pointers.
std::vector<std::unique_ptr<FileAssetKind>>& Kinds() {
  static std::vector<std::unique_ptr<FileAssetKind>> kinds;
  return kinds;
}

// A layer mask is a list of layer names; raw bit numbers would break when the
// table changes.
bool ConvertLayerMask(const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& p) {
  if (!v.is_array()) {
    ctx.Report(p, "wrong value type: expected a list of layer names, got " + JsonTypeName(v));
    return false;
  }
  int mask = 0;
  // A bad entry clears this flag but the loop goes on, so one pass reports all the bad names in
  // the list.
  bool ok = true;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string at = p + "/" + std::to_string(i);
    if (!v[i].is_string()) {
      ctx.Report(at, "wrong value type: expected a layer name, got " + JsonTypeName(v[i]));
      ok = false;
      continue;
    }
    const int layer = ctx.NameToLayer(v[i].get_ref<const std::string&>());
    if (layer < 0) {
      ctx.Report(at, "unknown layer \"" + v[i].get<std::string>() + "\"");
      ok = false;
      continue;
    }
    // Layers 0 and 3 give 1 | 8 = 9. A repeated name changes nothing, and an empty list yields
    // mask 0.
    mask |= 1 << layer;
  }
  if (ok && out) *static_cast<LayerMask*>(out) = LayerMask(mask);
  return ok;
}

}  // namespace

// The default answer comes from LayerMask's own table; a context with a different layer table
// overrides this.
int ConvertContext::NameToLayer(std::string_view name) { return LayerMask::NameToLayer(name); }

const FileAssetKind* FileAssetKind::Find(std::string_view type) {
  for (const auto& k : Kinds())
    if (k->type == type) return k.get();
  return nullptr;
}
const FileAssetKind* FileAssetKind::FindByFolder(std::string_view folder) {
  for (const auto& k : Kinds())
    if (k->folder == folder) return k.get();
  return nullptr;
}
// Compares the type_info objects themselves, not their addresses, and dereferences cpp, so a
// registered kind must have cpp set.
const FileAssetKind* FileAssetKind::Find(const std::type_info& t) {
  for (const auto& k : Kinds())
    if (*k->cpp == t) return k.get();
  return nullptr;
}
// A kind with a known type name is overwritten in place, so pointers handed out earlier stay valid
// and see the new reader. The count rises in that case too.
void FileAssetKind::Register(FileAssetKind kind) {
  ++Registrations();
  for (auto& k : Kinds())
    if (k->type == kind.type) {
      *k = std::move(kind);
      return;
    }
  Kinds().push_back(std::make_unique<FileAssetKind>(std::move(kind)));
}

// Checks member names only, not their values. "type" is let through whether listed or not, and
// paths start at the root of the asset's own object.
bool CheckMembers(const nlohmann::json& j, std::initializer_list<std::string_view> known, ConvertContext& ctx,
                  const std::string& what) {
  if (!j.is_object()) {
    ctx.Report("", "wrong value type: expected an object (" + what + "), got " + JsonTypeName(j));
    return false;
  }
  bool ok = true;
  for (const auto& [key, member] : j.items()) {
    if (key == "type") continue;
    bool found = false;
    for (auto k : known) found |= k == key;
    if (!found) {
      ctx.Report("/" + key, "unknown field \"" + key + "\" of " + what);
      ok = false;
    }
  }
  return ok;
}

// These texts are more than display: Refusal matches "a number" and "a whole number" against
// converters' expected texts, so rewording one side alone would turn range messages into type
// messages.
std::string JsonTypeName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "a whole number";
    default: return "something else";
  }
}

std::string WrongType(const Converter& c, const nlohmann::json& value) { return Refusal(c.expected, value);
}

// The pointer stays good while more converters are added, because unordered_map does not move its
// elements on a rehash.
const Converter* Converters::Find(const std::type_info& t) {
  auto it = Table().find(std::type_index(t));
  return it == Table().end() ? nullptr : &it->second;
}

// The last registration for a type wins, unlike RecordType::Register, where the first one stays.
void Converters::Add(const std::type_info& t, Converter c) {
  ++Registrations();
  Table().insert_or_assign(std::type_index(t), std::move(c));
}

std::uint64_t RegistrationCount() { return Registrations(); }

const RecordType* RecordType::Find(const std::type_info& t) {
  for (const auto& r : Records())
    if (*r->type == t) return r.get();
  return nullptr;
}

const RecordType* RecordType::FindByName(std::string_view name) {
  for (const auto& r : Records())
    if (r->name == name) return r.get();
  return nullptr;
}

void RecordType::Register(RecordType type) {
  // Replacing a stored record would drop the fields already described on it, so a repeat is
  // ignored and does not raise the count.
  if (Find(*type.type)) return;
  ++Registrations();
  Records().push_back(std::make_unique<RecordType>(std::move(type)));
}

// Walks the members present in the JSON, not the record's fields, so a field the content leaves
// out keeps the value the object already had. When building, members converted before a failure
// stay written.
bool ConvertRecordObject(const RecordType& type, const nlohmann::json& value, void* out, ConvertContext& ctx,
                         const std::string& jsonPath) {
  if (!value.is_object()) {
    ctx.Report(jsonPath, "wrong value type: expected an object (" + type.name + "), got " + JsonTypeName(value));
    return false;
  }
  bool ok = true;
  for (const auto& [key, member] : value.items()) {
    const std::string p = jsonPath + "/" + key;
    // Only configuration assets carry a "type" member beside their fields; in a nested record the
    // name is treated like any other.
    if (type.asset && key == "type") continue;
    const RecordField* field = type.FindField(key);
    if (!field) {
      ctx.Report(p, "unknown field \"" + key + "\" of " + type.name);
      ok = false;
      continue;
    }
    // Looked up at conversion time, so a field's type may be registered later than the record that
    // holds it.
    const Converter* c = Converters::Find(*field->type);
    if (!c) {
      ctx.Report(p, "field \"" + key + "\" of " + type.name + " has a type content cannot set");
      ok = false;
      continue;
    }
    // &= does not short-circuit, so later members are still converted and reported after a
    // failure. The address is taken only when there is an object to take it from.
    ok &= c->convert(member, out ? field->address(out) : nullptr, ctx, p);
  }
  return ok;
}

void RegisterBuiltinValues() {
  // bool is the first type added below and stands for the whole set; if it has a converter,
  // nothing here runs again.
  if (Converters::Has(typeid(bool))) return;
  AddSimple<bool>("true or false", [](const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
  });
  AddSimple<int>("a whole number", [](const nlohmann::json& v, int& out) {
    // 3.0 is stored as a floating-point number and is refused, even though its value is whole.
    if (!v.is_number_integer()) return false;
    // Each signedness is compared in its own type, so a huge unsigned value cannot wrap to a
    // negative one and pass. 2147483647 fits, 2147483648 does not.
    if (v.is_number_unsigned() ? v.get<unsigned long long>() > static_cast<unsigned long long>(INT32_MAX)
                               : (v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX))
      return false;
    out = v.get<int>();
    return true;
  });
  AddSimple<float>("a number", [](const nlohmann::json& v, float& out) { return ReadFloat(v, out); });
  AddSimple<double>("a number", [](const nlohmann::json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
  });
  AddSimple<std::string>("a string", [](const nlohmann::json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
  });
  // Passing &out.x fills the following components too, relying on glm storing them side by side as
  // floats.
  AddSimple<glm::vec2>("a list of 2 numbers",
                       [](const nlohmann::json& v, glm::vec2& out) { return ReadFloats<2>(v, &out.x); });
  AddSimple<glm::vec3>("a list of 3 numbers",
                       [](const nlohmann::json& v, glm::vec3& out) { return ReadFloats<3>(v, &out.x); });
  AddSimple<glm::vec4>("a list of 4 numbers",
                       [](const nlohmann::json& v, glm::vec4& out) { return ReadFloats<4>(v, &out.x); });
  // Rotations are written as Euler degrees, like transforms.
  AddSimple<glm::quat>("a list of 3 angles in degrees", [](const nlohmann::json& v, glm::quat& out) {
    glm::vec3 e;
    if (!ReadFloats<3>(v, &e.x)) return false;
    out = EulerToQuaternion(e);
    return true;
  });
  AddSimple<Color>("a colour (\"#rrggbb\", \"#rrggbbaa\" or a list of 3 or 4 numbers)", ReadColor);

  // Written out by hand because it needs the context to check the file, which AddSimple's readers
  // never receive. Null and an empty string both pass without a file check.
  Converters::Add(typeid(AssetPath), {"a file", [](const nlohmann::json& v, void* out, ConvertContext& ctx,
                                                    const std::string& p) {
                                        if (v.is_null()) {
                                          if (out) *static_cast<AssetPath*>(out) = {};
                                          return true;
                                        }
                                        if (!v.is_string()) {
                                          ctx.Report(p, "wrong value type: expected a file, got " + JsonTypeName(v));
                                          return false;
                                        }
                                        const std::string& s = v.get_ref<const std::string&>();
                                        // CheckFile reports its own problem, so a second report
                                        // here would duplicate it.
                                        if (!s.empty() && !ctx.CheckFile(s, p)) return false;
                                        if (out) *static_cast<AssetPath*>(out) = {s};
                                        return true;
                                      }});
  Converters::Ensure<std::vector<AssetPath>>();
  Converters::Add(typeid(LayerMask), {"a list of layer names", ConvertLayerMask});
  // Ensure builds these converters from the type alone. References to other component types get
  // theirs when RecordSchema::Field or another caller asks for them.
  Converters::Ensure<Ref<GameObject>>();
  Converters::Ensure<std::vector<Ref<GameObject>>>();
  Converters::Ensure<Ref<Transform>>();
  Converters::Ensure<std::vector<Ref<Transform>>>();
}

}  // namespace engine::assets
