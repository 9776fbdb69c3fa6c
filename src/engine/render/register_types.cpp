/*
 * Lets content files describe materials, meshes, renderers and lights by registering JSON
 * converters for them. ReadMaterial serves both routes to a material: written in place through
 * ConvertMaterial, or as a file of its own, which passes an empty path. Readers report problems
 * through the context and return false, and their callers take a result only when the whole value
 * was good. RegisterRenderTypes must run before such content is read.
 */
#include "engine/render/register_types.h"

#include "engine/assets/registry.h"
#include "engine/render/mesh_renderer.h"

#include <climits>

namespace engine {
namespace {

using assets::ConvertContext;
using assets::Converters;

// The members of a material, inline or in a file ("type" is the file's kind).
bool ReadMaterial(const nlohmann::json& v, engine::Material& material, ConvertContext& ctx, const std::string& path) {
  if (!v.is_object()) {
    ctx.Report(path, "wrong value type: expected a material object or a Material file, got " +
                         engine::assets::JsonTypeName(v));
    return false;
  }
  // A bad member does not stop the loop, so one pass reports the others too. The material may then
  // be half filled, which is why both callers read into a fresh one and discard it on failure.
  bool ok = true;
  // These are used below without a null test, so both converters must be registered before a
  // material is read.
  const engine::assets::Converter* color = Converters::Find(typeid(engine::Color));
  const engine::assets::Converter* vec4 = Converters::Find(typeid(glm::vec4));
  // The JSON library's default object type iterates in key order, not file order. "mode" therefore
  // comes before "properties" and "renderQueue", which can override what it set: "Fade" sets queue
  // 3000, then a "renderQueue" of 3100 replaces it. "keywords" comes earlier, so "mode" has the
  // last word on the three keywords it switches.
  for (const auto& [key, value] : v.items()) {
    const std::string at = path + "/" + key;
    if (key == "color") {
      engine::Color c;
      if (!color->convert(value, &c, ctx, at)) {
        ok = false;
        continue;
      }
      material.color = {c.r, c.g, c.b, c.a};
    } else if (key == "mode") {
      static const std::pair<const char*, engine::BlendMode> modes[] = {{"Opaque", engine::BlendMode::Opaque},
                                                                       {"Cutout", engine::BlendMode::Cutout},
                                                                       {"Fade", engine::BlendMode::Fade},
                                                                       {"Transparent", engine::BlendMode::Transparent}};
      bool found = false;
      if (value.is_string())
        for (auto& [name, mode] : modes)
          if (value.get<std::string>() == name) {
            material.ChangeRenderMode(mode);
            found = true;
          }
      if (!found) {
        ctx.Report(at, "expected one of \"Opaque\", \"Cutout\", \"Fade\", \"Transparent\", found " + value.dump());
        ok = false;
      }
    } else if (key == "renderQueue") {
      // The range is tested on the wide type, since 4294967297 narrowed to int first would pass as
      // 1. A number written as 2450.0 is refused because it is not stored as an integer.
      if (!value.is_number_integer() || value.get<long long>() < -1 || value.get<long long>() > 5000) {
        ctx.Report(at, "expected a render queue from 0 to 5000, or -1 for the shader's own");
        ok = false;
        continue;
      }
      material.renderQueue = value.get<int>();
    } else if (key == "properties") {
      // Named shader properties: a whole number is an integer, another number
      // a float, a colour or a list of 4 numbers a vector.
      if (!value.is_object()) {
        ctx.Report(at, "wrong value type: expected an object of properties, got " + engine::assets::JsonTypeName(value));
        ok = false;
        continue;
      }
      for (const auto& [name, prop] : value.items()) {
        const std::string pat = at + "/" + name;
        // How a number is written picks its store: 1 becomes an integer property and 1.0 a float,
        // and GetFloat does not look among the integers. A whole number beyond 32 bits, such as
        // 3000000000, goes on to the float branch.
        if (prop.is_number_integer() && prop.get<long long>() >= INT32_MIN && prop.get<long long>() <= INT32_MAX) {
          material.SetInt(name, prop.get<int>());
        } else if (prop.is_number()) {
          float f = 0;
          if (!Converters::Find(typeid(float))->convert(prop, &f, ctx, pat)) {
            ok = false;
            continue;
          }
          material.SetFloat(name, f);
        } else if (prop.is_string()) {
          engine::Color c;
          if (!color->convert(prop, &c, ctx, pat)) {
            ok = false;
            continue;
          }
          // SetColor sends "_Color" to the main colour; a list of numbers under that name takes
          // the branch below and becomes a plain vector property.
          material.SetColor(name, c);
        } else {
          // What is left, including booleans and null, is for the vec4 converter to accept or
          // refuse.
          glm::vec4 vec;
          if (!vec4->convert(prop, &vec, ctx, pat)) {
            ok = false;
            continue;
          }
          material.SetVector(name, vec);
        }
      }
    } else if (key == "keywords") {
      std::vector<std::string> words;
      if (!Converters::Find(typeid(std::vector<std::string>))->convert(value, &words, ctx, at)) {
        ok = false;
        continue;
      }
      // Words are only added here, so keywords already on the material stay.
      for (const auto& w : words) material.EnableKeyword(w);
    } else if (key != "type" || !path.empty()) {
      // "type" is accepted only at the top level of a file, where the path is empty; in a material
      // written in place it is an unknown member.
      ctx.Report(at, "unknown material member \"" + key + "\"");
      ok = false;
    }
  }
  return ok;
}

// A field of type Material takes a material written in place or a file under materials/.
bool ConvertMaterial(const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& path) {
  // Filled aside so that `out` is untouched on failure. `out` may be null, in which case the value
  // is only checked.
  engine::Material material;
  if (v.is_string()) {
    bool ok = false;
    auto file = ctx.FileAsset(v.get<std::string>(), *engine::assets::FileAssetKind::Find(typeid(engine::Material)),
                              path, &ok);
    if (!ok || !file) return false;
    // Copied, so later changes to one renderer's material do not reach the shared file asset.
    material = *std::static_pointer_cast<const engine::Material>(file);
  } else if (!ReadMaterial(v, material, ctx, path)) {
    return false;
  }
  if (out) *static_cast<engine::Material*>(out) = material;
  return true;
}

bool ReadMesh(const nlohmann::json& j, std::shared_ptr<engine::Mesh>& out, ConvertContext& ctx) {
  if (!engine::assets::CheckMembers(j, {"primitive", "parts"}, ctx, "Mesh")) return false;
  auto mesh = std::make_shared<engine::Mesh>();
  const bool one = j.contains("primitive"), many = j.contains("parts");
  // Equal flags mean that neither or both were given, and both cases are refused.
  if (one == many) {
    ctx.Report("", "a mesh is one \"primitive\" or a list of \"parts\"");
    return false;
  }
  bool ok = true;
  if (one) {
    // The part's defaults leave the shape unmoved, at its own size, in slot 0.
    engine::MeshPart part;
    ok = Converters::Find(typeid(engine::PrimitiveType))->convert(j["primitive"], &part.primitive, ctx, "/primitive");
    mesh->parts.push_back(part);
  } else {
    ok = Converters::Find(typeid(std::vector<engine::MeshPart>))->convert(j["parts"], &mesh->parts, ctx, "/parts");
    // Skipped when the list failed to convert, and stopped at the first bad slot. Slot 15 passes
    // and 16 does not, so slotCount is at most 16.
    for (std::size_t i = 0; ok && i < mesh->parts.size(); ++i)
      if (mesh->parts[i].material < 0 || mesh->parts[i].material > 15) {
        ctx.Report("/parts/" + std::to_string(i) + "/material", "a material slot is from 0 to 15");
        ok = false;
      }
  }
  if (ok) out = mesh;
  return ok;
}

}  // namespace

void RegisterRenderTypes() {
  using namespace assets;
  // Material stands for the whole set: once it has a converter, a repeated call does nothing.
  // Registering it elsewhere first would skip everything below.
  if (Converters::Has(typeid(Material))) return;
  RegisterBuiltinValues();
  Converters::Add(typeid(Material), {"a material object or a Material file", ConvertMaterial});
  // MeshRenderer's additionalMaterials field is a list of this type.
  Converters::Ensure<std::vector<Material>>();
  RegisterFileAsset<Material>("Material", "materials",
                              [](const nlohmann::json& j, std::shared_ptr<Material>& out, ConvertContext& ctx) {
                                auto m = std::make_shared<Material>();
                                // The empty path marks the top level of a file for ReadMaterial
                                // and makes reported paths start at the file's root.
                                if (!ReadMaterial(j, *m, ctx, "")) return false;
                                out = m;
                                return true;
                              });
  RegisterEnum<PrimitiveType>({{"Sphere", PrimitiveType::Sphere},
                               {"Capsule", PrimitiveType::Capsule},
                               {"Cylinder", PrimitiveType::Cylinder},
                               {"Cube", PrimitiveType::Cube},
                               {"Plane", PrimitiveType::Plane},
                               {"Quad", PrimitiveType::Quad}});
  RegisterRecord<MeshPart>("MeshPart");
  // ReadMesh looks up the converters for PrimitiveType and lists of MeshPart when it runs, so they
  // must exist by the time a mesh file is read.
  RegisterFileAsset<Mesh>("Mesh", "meshes", ReadMesh);
  RegisterEnum<LightType>({{"Spot", LightType::Spot}, {"Directional", LightType::Directional}, {"Point", LightType::Point}});
  RegisterEnum<LightShadows>({{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
  RegisterComponent<MeshRenderer>();
  RegisterComponent<Light>();
}

}  // namespace engine

