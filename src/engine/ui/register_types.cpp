/*
 * Teaches the asset converters to read the interface's enums, records, events and components from
 * JSON content. RegisterUiTypes is the entry point; for each event signature it calls AddEvent,
 * whose converter passes the JSON on to ConvertCalls. That function checks the calls against the
 * document's nodes and the described methods of their component types, reporting problems with a
 * path into the content. Given no output event, it checks in the same way but stores nothing.
 */
#include "engine/ui/register_types.h"

#include "engine/assets/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace engine {
namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Calls bound in content: [{"target": "/Canvas/Shop", "method": "BuyMelee"}],
// the target an object path, the method a described method of one of its
// components ("component" names the type when several have one).
std::string ValueName(const std::type_info* t) {
  // A null type stands for the absence of a value, so an error can say that a method takes nothing
  // or that an event passes nothing.
  if (!t) return "nothing";
  if (*t == typeid(bool)) return "a bool";
  if (*t == typeid(float)) return "a float";
  if (*t == typeid(int)) return "an int";
  if (*t == typeid(std::string)) return "a string";
  return "a " + QualifiedTypeName(*t);
}

// `passes` is the type of the value the event hands its calls (null: none).
// A method may take that value or nothing.
bool ConvertCalls(const nlohmann::json& v, std::vector<PersistentCall>* out, assets::ConvertContext& ctx,
                  const std::string& p, const std::type_info* passes) {
  if (!v.is_array()) {
    ctx.Report(p, "wrong value type: expected a list of calls ({\"target\": PATH, \"method\": NAME}), got " +
                      assets::JsonTypeName(v));
    return false;
  }
  // Calls gather in a local list and ok records failure, so the loop can go on to report errors in
  // later entries while the caller's list stays untouched.
  std::vector<PersistentCall> calls;
  bool ok = true;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const nlohmann::json& c = v[i];
    const std::string at = p + "/" + std::to_string(i);
    // The order matters: operator[] on a const json object needs the key to exist, so both
    // contains checks come before the string checks.
    if (!c.is_object() || !c.contains("target") || !c.contains("method") || !c["target"].is_string() ||
        !c["method"].is_string()) {
      ctx.Report(at, "a call needs a \"target\" object path and a \"method\" name");
      ok = false;
      continue;
    }
    // An unknown key fails the whole list but does not skip the entry, so mistakes in its target
    // and method are still reported in the same pass.
    for (const auto& [key, member] : c.items())
      if (key != "target" && key != "method" && key != "component") {
        ctx.Report(at + "/" + key, "unknown key " + Quote(key) + " of a call");
        ok = false;
      }
    const std::string target = c["target"].get<std::string>(), method = c["method"].get<std::string>();
    // The empty test comes first because front() on an empty string is undefined.
    const assets::DocNode* node = target.empty() || target.front() != '/' ? nullptr : ctx.FindNode(target);
    if (!node) {
      ctx.Report(at + "/target", target.empty() || target.front() != '/' ? "expected an object path starting with \"/\""
                                                                          : ctx.Unresolved(target));
      ok = false;
      continue;
    }
    std::string only;
    // A "component" that is not a string becomes "?", which is compared with the type names like
    // any other and appears in the error when nothing matches.
    if (auto t = c.find("component"); t != c.end()) only = t->is_string() ? t->get<std::string>() : "?";
    const ComponentType* type = nullptr;
    const MethodEntry* misfit = nullptr;
    bool passValue = false;
    // The first component in node order with a usable method wins. Within one component the form
    // taking the event's value is tried before the form taking nothing, but an earlier component's
    // form without a parameter still beats a later component's form with one.
    for (const auto& dc : node->components) {
      if (!only.empty() && dc.type->name() != only) continue;
      if (passes && dc.type->FindMethod(method, *passes)) {
        type = dc.type;
        passValue = true;
        break;
      }
      if (dc.type->FindMethod(method)) {
        type = dc.type;
        break;
      }
      // Remembers the first method that has the right name but an unsuitable parameter. It matters
      // only if no component fits: a bool event naming a method that takes a float then reports
      // "takes a float, but this event passes a bool" instead of claiming the method does not
      // exist.
      if (!misfit) misfit = dc.type->FindAnyMethod(method);
    }
    if (!type && misfit) {
      ctx.Report(at + "/method", "method " + Quote(method) + " of " + target + " takes " + ValueName(misfit->parameter) +
                                     ", but this event passes " + ValueName(passes));
      ok = false;
      continue;
    }
    if (!type) {
      ctx.Report(at + "/method", "no component of " + target + (only.empty() ? "" : " of type " + only) +
                                     " has a method " + Quote(method));
      ok = false;
      continue;
    }
    PersistentCall call;
    call.method = method;
    // Invoke looks the method up again by name, so this flag has to record which form matched
    // here.
    call.passValue = passValue;
    // Without a built object the call is still kept, with an empty target that Invoke skips.
    // Otherwise the target is the first component of the matched type, even if the object has
    // several.
    if (GameObject* go = ctx.Built(node))
      for (const auto& comp : go->components())
        if (&comp->componentType() == type) {
          call.target = Ref<Component>(comp.get(), comp->life());
          break;
        }
    calls.push_back(std::move(call));
  }
  // All or nothing: one bad entry leaves the event's previous calls in place.
  if (ok && out) *out = std::move(calls);
  return ok;
}

template <class... Args>
void AddEvent() {
  assets::Converters::Add(typeid(UiEvent<Args...>),
                  {"a list of calls", [](const nlohmann::json& v, void* out, assets::ConvertContext& ctx, const std::string& p) {
                     auto* event = static_cast<UiEvent<Args...>*>(out);
                     const std::type_info* passes = nullptr;
                     // Only a single argument can be handed on. UiEvent<float> gives
                     // typeid(float); with no arguments or several, passes stays null and only
                     // methods without a parameter match.
                     if constexpr (sizeof...(Args) == 1) passes = &typeid(typename EventValue<Args...>::type);
                     return ConvertCalls(v, event ? &event->persistentCalls : nullptr, ctx, p, passes);
                   }});
}

}  // namespace

void RegisterUiTypes() {
  using namespace assets;
  // The converter for UiEvent<> doubles as the mark that registration has run, so the AddEvent<>()
  // call below must stay for repeated calls to return here.
  if (Converters::Has(typeid(UiEvent<>))) return;
  RegisterBuiltinValues();
  RegisterEnum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                            {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                            {"WorldSpace", RenderMode::WorldSpace}});
  RegisterEnum<ScaleMode>({{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                           {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
  RegisterComponent<Canvas>();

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
  RegisterEnum<SliderDirection>({{"LeftToRight", SliderDirection::LeftToRight},
                                 {"RightToLeft", SliderDirection::RightToLeft},
                                 {"BottomToTop", SliderDirection::BottomToTop},
                                 {"TopToBottom", SliderDirection::TopToBottom}});
  RegisterRecord<ColorBlock>("ColorBlock");
  // Each event signature is a type of its own and needs its own converter: no value for Button's
  // onClick, bool for Toggle and float for Slider.
  AddEvent<>();
  AddEvent<bool>();
  AddEvent<float>();
  // Both Toggle's graphic and the targetGraphic of Selectable are references of this type.
  Converters::Ensure<Ref<Graphic>>();
  RegisterComponent<RectTransform>();
  RegisterComponent<CanvasGroup>();
  RegisterComponent<Image>();
  RegisterComponent<Text>();
  RegisterComponent<Button>();
  RegisterComponent<Toggle>();
  RegisterComponent<Slider>();
}

}  // namespace engine
