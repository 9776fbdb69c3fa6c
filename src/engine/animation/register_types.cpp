/*
 * Registers how animator controllers and animators are loaded from content. The reader parses a
 * controller file and rejects one that has no clips or a state without a clip.
 * RegisterAnimationTypes then wraps the plain file converter in one that also compares the
 * controller with the object holding the field. The reader judges the file alone, the wrapper
 * judges file and object together, and controllerFile must be filled before the wrapper runs.
 */
#include "engine/animation/register_types.h"

#include "engine/animation/animator.h"
#include "engine/assets/registry.h"

namespace engine {
namespace {

using assets::ConvertContext;
using assets::Converters;
using nlohmann::json;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// ---- animation ----------------------------------------------------------------

bool ReadController(const json& j, std::shared_ptr<engine::AnimatorController>& out, ConvertContext& ctx) {
  try {
    out = engine::AnimatorController::FromJson(j);
  } catch (const std::exception& e) {
    std::string what = e.what();
    // Cuts the library's tag: "[json.exception.type_error.302] type must be" becomes "type must
    // be". Other messages pass unchanged.
    if (auto close = what.find("] "); what.rfind("[json.", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    ctx.Report("", what);
    return false;
  }
  bool ok = true;
  if (out->clips.empty()) {
    ctx.Report("/clips", "a controller needs at least one clip");
    ok = false;
  }
  for (std::size_t i = 0; i < out->states.size(); ++i)
    if (out->states[i].clip < 0) {
      ctx.Report("/states/" + std::to_string(i), "state " + Quote(out->states[i].name) + " has no clip");
      ok = false;
    }
  // Both checks run before this, so one load reports every state without a clip.
  if (!ok) out.reset();
  return ok;
}

// Returns null at the first name without a child. For "Body/Arm", from is 0 and then 5, giving
// Child("Body") and then Child("Arm").
const engine::assets::DocNode* ChildAt(const engine::assets::DocNode* node, const std::string& path) {
  std::size_t from = 0;
  while (node && from <= path.size()) {
    const std::size_t slash = path.find('/', from);
    node = node->Child(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return node;
}

// The controller file, then what it asks of the animator's object: the
// children its curves move and a component for every event's method.
engine::assets::Converter controllerFile;  // the plain file converter, before the checks

bool ConvertAnimatorController(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  using Ptr = std::shared_ptr<const engine::AnimatorController>;
  Ptr controller;
  if (!controllerFile.convert(v, &controller, ctx, p)) return false;
  if (out) *static_cast<Ptr*>(out) = controller;
  const engine::assets::DocNode* owner = ctx.Owner();
  // A config that holds a controller has no owner, so there is nothing to compare it with.
  if (!controller || !owner) return true;
  bool ok = true;
  const std::string name = v.get<std::string>();
  for (const auto& clip : controller->clips) {
    for (const auto& curve : clip.curves)
      if (!curve.path.empty() && !ChildAt(owner, curve.path)) {
        ctx.Report(p, "clip " + Quote(clip.name) + " of " + name + " moves " + Quote(curve.path) +
                          ", which the object does not have");
        ok = false;
      }
    for (const auto& event : clip.events) {
      bool found = false;
      for (const auto& c : owner->components) found |= c.type->FindMethod(event.functionName) != nullptr;
      if (!found) {
        ctx.Report(p, "clip " + Quote(clip.name) + " of " + name + " calls " + Quote(event.functionName) +
                          ", a method no component of the object has");
        ok = false;
      }
    }
  }
  return ok;
}

}  // namespace

void RegisterAnimationTypes() {
  using namespace assets;
  if (FileAssetKind::Find(typeid(AnimatorController))) return;
  RegisterBuiltinValues();
  RegisterFileAsset<AnimatorController>("AnimatorController", "animation", ReadController);
  // Copied out before Add puts the wrapper under the same type; taken afterwards, it would be the
  // wrapper calling itself.
  controllerFile = *Converters::Find(typeid(std::shared_ptr<const AnimatorController>));
  Converters::Add(typeid(std::shared_ptr<const AnimatorController>),
                  {"an AnimatorController file under animation/", ConvertAnimatorController});
  RegisterComponent<Animator>();
}


}  // namespace engine
