/*
 * Teaches the asset loader how content spells the renderer's, physics layer's and interface's
 * types. Each Register function adds to the shared Converters table, which later turns JSON values
 * into engine values. Enums are entered as tables of names and components by type, while Material
 * has a hand-written converter, because its members go through a colour converter and a call to
 * ChangeRenderMode. The render and interface functions use one of their own entries in the table
 * as the sign that they have already run.
 */
#include "app/render_types.h"

#include "engine/assets/registry.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace app {
namespace {

using engine::assets::ConvertContext;
using engine::assets::Converters;

// Reports each bad member and keeps going, so one pass over the content lists all the mistakes in
// a material. No member is required: an empty object is accepted and gives a default Material.
// Returns false if anything was reported here or by the colour converter.
bool ConvertMaterial(const nlohmann::json& v, void* out, ConvertContext& ctx, const std::string& path) {
  if (!v.is_object()) {
    ctx.Report(path, "expected a material object, found " + engine::assets::JsonTypeName(v));
    return false;
  }
  engine::Material material;
  bool ok = true;
  for (const auto& [key, value] : v.items()) {
    // Reports name the member and not just the material: for a material at "m", a bad mode is
    // reported at "m/mode".
    const std::string at = path + "/" + key;
    if (key == "color") {
      engine::Color c;
      // A converter for Color must be registered by the time a material is read, since the result
      // is used directly.
      const engine::assets::Converter* color = Converters::Find(typeid(engine::Color));
      // When the context is not building, the value is only checked: the converter gets a null
      // target and c keeps its initial value.
      if (!color->convert(value, ctx.building() ? &c : nullptr, ctx, at)) {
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
      // Names match exactly, so "opaque" is refused. A value that is not a string, such as 3,
      // skips the search and ends in the same report.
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
      // An unknown member is an error, so a misspelling such as "colour" fails instead of leaving
      // the default in place unnoticed.
      ctx.Report(at, "unknown material member \"" + key + "\"");
      ok = false;
    }
  }
  // The target is written only when every member was good, so the caller never gets a half-filled
  // material.
  if (ok && out) *static_cast<engine::Material*>(out) = material;
  return ok;
}

}  // namespace

void RegisterRenderTypes() {
  using namespace engine;
  using namespace engine::assets;
  // Material's entry marks the whole function as done. If other code added a Material converter
  // first, the enums and components below would not be registered.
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

}  // namespace app

namespace app {

void RegisterPhysicsTypes() {
  using namespace engine;
  using namespace engine::assets;
  RegisterComponent<Rigidbody>();
  RegisterComponent<BoxCollider>();
  RegisterComponent<SphereCollider>();
  RegisterComponent<CapsuleCollider>();
}

}  // namespace app

namespace app {

void RegisterInterfaceTypes() {
  using namespace engine;
  using namespace engine::assets;
  // ImageType plays the part that Material plays in RegisterRenderTypes, so its entry must not be
  // added anywhere ahead of this call.
  if (Converters::Has(typeid(ImageType))) return;
  RegisterBuiltinValues();
  RegisterEnum<ScaleMode>({{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                           {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
  RegisterEnum<ImageType>({{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
  RegisterEnum<FillMethod>(
      {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}});
  RegisterEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                            {"UpperCenter", TextAnchor::UpperCenter},
                            {"UpperRight", TextAnchor::UpperRight},
                            {"MiddleLeft", TextAnchor::MiddleLeft},
                            {"MiddleCenter", TextAnchor::MiddleCenter},
                            {"MiddleRight", TextAnchor::MiddleRight},
                            {"LowerLeft", TextAnchor::LowerLeft},
                            {"LowerCenter", TextAnchor::LowerCenter},
                            {"LowerRight", TextAnchor::LowerRight}});
  RegisterEnum<HorizontalWrapMode>({{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
  RegisterEnum<Transition>({{"None", Transition::None}, {"ColorTint", Transition::ColorTint}});
  Converters::Ensure<Ref<Graphic>>();
  RegisterComponent<RectTransform>();
  RegisterComponent<CanvasGroup>();
  RegisterComponent<Image>();
  RegisterComponent<Text>();
  RegisterComponent<Button>();
}

}  // namespace app
