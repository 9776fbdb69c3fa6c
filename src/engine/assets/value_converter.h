#pragma once
// Turning JSON values into field values, one converter per C++ field type,
// looked up by the field's std::type_info. Every converter can run in two
// modes: checking only (no output) and writing into the field. Records (plain
// structs and configuration assets) describe their fields with RecordSchema.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/assets/document.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine::assets {

struct RecordType;

// What a converter may ask of the load in progress.
class ConvertContext {
 public:
  virtual ~ConvertContext() = default;
  // True when values are written; false while only checking (out is null).
  virtual bool building() const = 0;
  virtual void Report(const std::string& jsonPath, std::string message) = 0;
  // An object path ("/System/Camera") in the scope of the value being read.
  virtual const DocNode* FindNode(std::string_view path) = 0;
  // Why FindNode(path) found nothing, as a problem message.
  virtual std::string Unresolved(std::string_view path) {
    return "reference \"" + std::string(path) + "\" resolves to nothing";
  }
  virtual GameObject* Built(const DocNode* node) = 0;
  // A file reference: inside the content folder and present. Reports otherwise.
  virtual bool CheckFile(const std::string& file, const std::string& jsonPath) = 0;
  // A configuration asset of `type`, checked (and built when building).
  // Null when it has problems or while only checking.
  virtual std::shared_ptr<const void> Asset(const std::string& file, const RecordType& type,
                                            const std::string& jsonPath, bool* ok) = 0;
  // A prefab used as a template: its checked document root, or null.
  virtual const DocNode* TemplateDoc(const std::string& file, const std::string& jsonPath) = 0;
  // The template built in the engine's template scene (building only).
  virtual GameObject* TemplateObject(const std::string& file) = 0;
  // An asset file of `kind` (a material, a sound...), checked, and built when
  // building. Null with problems or while only checking.
  virtual std::shared_ptr<const void> FileAsset(const std::string& file, const struct FileAssetKind& kind,
                                                const std::string& jsonPath, bool* ok) {
    (void)file;
    (void)kind;
    (void)jsonPath;
    *ok = false;
    return nullptr;
  }
  // The object whose component's field is being read (null for configs and assets).
  virtual const DocNode* Owner() { return nullptr; }
  // The layer of `name` in the content's layer table, -1 when there is none.
  virtual int NameToLayer(std::string_view name);
};

using ConvertFn = std::function<bool(const nlohmann::json& value, void* out, ConvertContext& ctx,
                                     const std::string& jsonPath)>;

struct Converter {
  std::string expected;  // "a number", "an object path or prefab"...
  ConvertFn convert;
};

std::string WrongType(const Converter& c, const nlohmann::json& value);
std::string JsonTypeName(const nlohmann::json& value);

// A plain record: nested values (list entries) and configuration assets.
struct RecordField {
  std::string name;
  const std::type_info* type = nullptr;
  std::function<void*(void*)> address;
};

struct RecordType {
  std::string name;
  const std::type_info* type = nullptr;
  bool asset = false;  // a file of its own under configs/
  std::function<std::shared_ptr<void>()> make;
  std::vector<RecordField> fields;

  const RecordField* FindField(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  static const RecordType* Find(const std::type_info& t);
  static const RecordType* FindByName(std::string_view name);
  static void Register(RecordType type);
};

// Bumped by every registration of a converter, record type or asset kind:
// what content means may have changed with it.
std::uint64_t RegistrationCount();

class Converters {
 public:
  static const Converter* Find(const std::type_info& t);
  static void Add(const std::type_info& t, Converter c);
  static bool Has(const std::type_info& t) { return Find(t) != nullptr; }

  // Makes sure there is a converter for T: lists, references, asset
  // references and enums built from registered parts.
  template <class T>
  static void Ensure();
};

// An asset kind with files of its own under one folder (materials/, sounds/...):
// a JSON object whose "type" names the kind. `read` checks the file's members
// (out is null) or builds the asset into *out; problems go to the context,
// whose pointers are inside the asset file.
struct FileAssetKind {
  std::string type;    // "Material"
  std::string folder;  // "materials"
  const std::type_info* cpp = nullptr;
  std::function<bool(const nlohmann::json& file, std::shared_ptr<void>* out, ConvertContext& ctx)> read;

  static const FileAssetKind* Find(std::string_view type);
  static const FileAssetKind* FindByFolder(std::string_view folder);
  static const FileAssetKind* Find(const std::type_info& t);
  static void Register(FileAssetKind kind);
};

// Registers an asset kind of class T: fields of type std::shared_ptr<const T>
// (and std::shared_ptr<T>) then take a file name of that folder. `read`
// checks the file and makes the asset (left null when it has problems).
template <class T>
void RegisterFileAsset(std::string type, std::string folder,
                       std::function<bool(const nlohmann::json& file, std::shared_ptr<T>& out, ConvertContext& ctx)> read);

// Converts an object's members into a record (used by records and assets).
bool ConvertRecordObject(const RecordType& type, const nlohmann::json& value, void* out, ConvertContext& ctx,
                         const std::string& jsonPath);

template <class T>
class RecordSchema {
 public:
  explicit RecordSchema(RecordType& t) : t_(t) {}
  template <class F>
  RecordSchema& Field(std::string name, F T::*member) {
    Converters::Ensure<F>();
    t_.fields.push_back({std::move(name), &typeid(F),
                         [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); }});
    return *this;
  }

 private:
  RecordType& t_;
};

// A plain record that content can spell as a JSON object. `T::Describe` is
// a template over the schema, so the record's header needs no loader.
template <class T>
void RegisterRecord(std::string name, bool asset = false) {
  if (RecordType::Find(typeid(T))) return;
  RecordType t;
  t.name = std::move(name);
  t.type = &typeid(T);
  t.asset = asset;
  t.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
  // Registered before the fields, so a record may hold a list of itself.
  RecordType::Register(t);
  RecordType* stored = const_cast<RecordType*>(RecordType::Find(typeid(T)));
  RecordSchema<T> schema(*stored);
  T::Describe(schema);
  Converters::Add(typeid(T), {"an object (" + stored->name + ")",
                              [stored](const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& p) {
                                return ConvertRecordObject(*stored, v, out, ctx, p);
                              }});
  Converters::Ensure<std::vector<T>>();
  if (asset) {
    Converters::Ensure<std::shared_ptr<const T>>();
    Converters::Ensure<std::vector<std::shared_ptr<const T>>>();
  }
}

// An enum spelled by name (or by its number).
template <class E>
void RegisterEnum(std::initializer_list<std::pair<std::string_view, E>> names) {
  static_assert(std::is_enum_v<E>);
  std::vector<std::pair<std::string, E>> table;
  std::string expected = "one of";
  for (auto& [n, e] : names) {
    table.emplace_back(std::string(n), e);
    expected += (table.size() == 1 ? " \"" : ", \"") + std::string(n) + "\"";
  }
  Converters::Add(typeid(E), {expected, [table, expected](const nlohmann::json& v, void* out, ConvertContext& ctx,
                                                         const std::string& p) {
                                if (v.is_string()) {
                                  for (auto& [n, e] : table)
                                    if (n == v.get_ref<const std::string&>()) {
                                      if (out) *static_cast<E*>(out) = e;
                                      return true;
                                    }
                                  ctx.Report(p, "unknown value \"" + v.get<std::string>() + "\": expected " + expected);
                                  return false;
                                }
                                if (v.is_number_integer()) {
                                  const auto n = v.get<long long>();
                                  for (auto& [name, e] : table)
                                    if (static_cast<long long>(e) == n) {
                                      if (out) *static_cast<E*>(out) = e;
                                      return true;
                                    }
                                }
                                ctx.Report(p, "wrong value type: expected " + expected + ", got " + JsonTypeName(v));
                                return false;
                              }});
  Converters::Ensure<std::vector<E>>();
}

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsAssetPtr : std::false_type {};
template <class T>
struct IsAssetPtr<std::shared_ptr<const T>> : std::true_type {
  using Target = T;
};

template <class U>
bool NodeHas(const DocNode& n) {
  if constexpr (std::is_same_v<U, GameObject> || std::is_same_v<U, Transform>) {
    (void)n;
    return true;
  } else {
    for (const auto& c : n.components)
      if (c.type->template IsA<U>()) return true;
    return false;
  }
}

template <class U>
Ref<U> Pick(GameObject* go) {
  if (!go) return {};
  if constexpr (std::is_same_v<U, GameObject>) {
    return Ref<U>(go);
  } else if constexpr (std::is_same_v<U, Transform>) {
    return Ref<U>(&go->transform());
  } else {
    for (const auto& c : go->components())
      if (auto* t = dynamic_cast<U*>(c.get())) return Ref<U>(t, c->life());
    return {};
  }
}

template <class U>
std::string TargetName() {
  return UnqualifiedTypeName(typeid(U));
}

template <class U>
bool ConvertRef(const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& p) {
  auto* ref = static_cast<Ref<U>*>(out);
  if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
    if (ref) ref->reset();
    return true;
  }
  if (!v.is_string()) {
    ctx.Report(p, "wrong value type: expected an object path or a prefab file, got " + JsonTypeName(v));
    return false;
  }
  const std::string& s = v.get_ref<const std::string&>();
  if (s.front() == '/') {
    const DocNode* node = ctx.FindNode(s);
    if (!node) {
      ctx.Report(p, ctx.Unresolved(s));
      return false;
    }
    if (!NodeHas<U>(*node)) {
      ctx.Report(p, "reference \"" + s + "\" names an object without a " + TargetName<U>());
      return false;
    }
    if (ref) *ref = Pick<U>(ctx.Built(node));
    return true;
  }
  const DocNode* root = ctx.TemplateDoc(s, p);
  if (!root) return false;
  if (!NodeHas<U>(*root)) {
    ctx.Report(p, "prefab \"" + s + "\" has no " + TargetName<U>() + " on its root");
    return false;
  }
  if (ref) *ref = Pick<U>(ctx.TemplateObject(s));
  return true;
}
}  // namespace detail

template <class T>
void Converters::Ensure() {
  if (Has(typeid(T))) return;
  if constexpr (detail::IsVector<T>::value) {
    using E = typename detail::IsVector<T>::Element;
    Ensure<E>();
    Add(typeid(T), {"a list", [](const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& p) {
                      if (!v.is_array()) {
                        ctx.Report(p, "wrong value type: expected a list, got " + JsonTypeName(v));
                        return false;
                      }
                      const Converter* element = Find(typeid(E));
                      auto* list = static_cast<T*>(out);
                      T values;
                      bool ok = true;
                      for (std::size_t i = 0; i < v.size(); ++i) {
                        E value{};  // by value: std::vector<bool> has no element addresses
                        ok &= element->convert(v[i], list ? &value : nullptr, ctx, p + "/" + std::to_string(i));
                        if (list) values.push_back(std::move(value));
                      }
                      if (list) *list = std::move(values);
                      return ok;
                    }});
  } else if constexpr (detail::IsRef<T>::value) {
    Add(typeid(T), {"an object path or a prefab file", &detail::ConvertRef<typename detail::IsRef<T>::Target>});
  } else if constexpr (detail::IsAssetPtr<T>::value) {
    using U = typename detail::IsAssetPtr<T>::Target;
    Add(typeid(T), {"a config file", [](const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& p) {
                      auto* ptr = static_cast<T*>(out);
                      if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
                        if (ptr) ptr->reset();
                        return true;
                      }
                      if (!v.is_string()) {
                        ctx.Report(p, "wrong value type: expected a config file, got " + JsonTypeName(v));
                        return false;
                      }
                      const RecordType* type = RecordType::Find(typeid(U));
                      bool ok = false;
                      auto asset = ctx.Asset(v.get<std::string>(), *type, p, &ok);
                      if (ptr) *ptr = std::static_pointer_cast<const U>(asset);
                      return ok;
                    }});
  }
  // Anything else must be registered by name (builtins, enums, records);
  // a field without a converter is reported when content tries to set it.
}

template <class T>
void RegisterFileAsset(std::string type, std::string folder,
                       std::function<bool(const nlohmann::json& file, std::shared_ptr<T>& out, ConvertContext& ctx)> read) {
  FileAssetKind kind;
  kind.type = type;
  kind.folder = folder;
  kind.cpp = &typeid(T);
  kind.read = [read](const nlohmann::json& j, std::shared_ptr<void>* out, ConvertContext& ctx) {
    std::shared_ptr<T> value;
    const bool ok = read(j, value, ctx);
    if (out) *out = std::const_pointer_cast<void>(std::static_pointer_cast<const void>(value));
    return ok && value;
  };
  FileAssetKind::Register(kind);
  const FileAssetKind* stored = FileAssetKind::Find(typeid(T));
  const std::string expected = "a " + type + " file under " + folder + "/";
  auto convert = [stored, expected](const nlohmann::json& v, std::shared_ptr<const void>* out, ConvertContext& ctx,
                                    const std::string& p) {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
      if (out) out->reset();
      return true;
    }
    if (!v.is_string()) {
      ctx.Report(p, "wrong value type: expected " + expected + ", got " + JsonTypeName(v));
      return false;
    }
    bool ok = false;
    auto asset = ctx.FileAsset(v.get<std::string>(), *stored, p, &ok);
    if (out) *out = asset;
    return ok;
  };
  Converters::Add(typeid(std::shared_ptr<const T>),
                  {expected, [convert](const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& p) {
                     std::shared_ptr<const void> asset;
                     const bool ok = convert(v, out ? &asset : nullptr, ctx, p);
                     if (out) *static_cast<std::shared_ptr<const T>*>(out) = std::static_pointer_cast<const T>(asset);
                     return ok;
                   }});
  // Engine fields that hold a mutable pointer share the loaded asset all the same.
  Converters::Add(typeid(std::shared_ptr<T>),
                  {expected, [convert](const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& p) {
                     std::shared_ptr<const void> asset;
                     const bool ok = convert(v, out ? &asset : nullptr, ctx, p);
                     if (out)
                       *static_cast<std::shared_ptr<T>*>(out) =
                           std::const_pointer_cast<T>(std::static_pointer_cast<const T>(asset));
                     return ok;
                   }});
  Converters::Ensure<std::vector<std::shared_ptr<const T>>>();
  Converters::Ensure<std::vector<std::shared_ptr<T>>>();
}

// Reads the members of a file asset's object through a record-like table:
// each member's converter by name; unknown members and a missing "type" are
// reported. For asset readers that keep their own parsing simple.
bool CheckMembers(const nlohmann::json& j, std::initializer_list<std::string_view> known, ConvertContext& ctx,
                  const std::string& what);

// Registers the converters of the plain value types (numbers, text, vectors,
// colours, file references). Idempotent.
void RegisterBuiltinValues();

}  // namespace engine::assets
