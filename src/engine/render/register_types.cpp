#include "engine/render/register_types.h"

#include "engine/assets/registry.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

using assets::ConvertContext;
using assets::Converters;

bool ConvertMaterial(const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& path) {
  if (!v.is_object()) {
    ctx.Report(path, "expected a material object, found " + assets::JsonTypeName(v));
    return false;
  }
  Material material;
  bool ok = true;
  for (const auto& [key, value] : v.items()) {
    const std::string at = path + "/" + key;
    if (key == "color") {
      Color c;
      const assets::Converter* color = Converters::Find(typeid(Color));
      if (!color->convert(value, ctx.building() ? &c : nullptr, ctx, at)) {
        ok = false;
        continue;
      }
      material.color = {c.r, c.g, c.b, c.a};
    } else if (key == "mode") {
      static const std::pair<const char*, BlendMode> modes[] = {{"Opaque", BlendMode::Opaque},
                                                                       {"Cutout", BlendMode::Cutout},
                                                                       {"Fade", BlendMode::Fade},
                                                                       {"Transparent", BlendMode::Transparent}};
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
    } else {
      ctx.Report(at, "unknown material member \"" + key + "\"");
      ok = false;
    }
  }
  if (ok && out) *static_cast<Material*>(out) = material;
  return ok;
}

}  // namespace

void RegisterRenderTypes() {
  using namespace assets;
  if (Converters::Has(typeid(Material))) return;
  RegisterBuiltinValues();
  Converters::Add(typeid(Material), {"a material object", ConvertMaterial});
  RegisterEnum<PrimitiveType>({{"Sphere", PrimitiveType::Sphere},
                               {"Capsule", PrimitiveType::Capsule},
                               {"Cylinder", PrimitiveType::Cylinder},
                               {"Cube", PrimitiveType::Cube},
                               {"Plane", PrimitiveType::Plane},
                               {"Quad", PrimitiveType::Quad}});
  RegisterEnum<LightType>({{"Spot", LightType::Spot}, {"Directional", LightType::Directional}, {"Point", LightType::Point}});
  RegisterEnum<LightShadows>({{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
  RegisterComponent<MeshRenderer>();
  RegisterComponent<Light>();
}

}  // namespace engine
