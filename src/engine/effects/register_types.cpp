/*
 * Reads effect values and components from JSON content through the asset converters. Curves and
 * gradients share one template that checks a list of [time, value] pairs and hands the value half
 * to the converter registered for its type, so those converters must be in place before a curve is
 * read. Problems are reported with the path of the spot, and an output is written only when the
 * whole value is good. A null output turns a conversion into a plain check.
 */
#include "engine/effects/register_types.h"

#include <cstdint>

#include "engine/assets/registry.h"
#include "engine/effects/line_renderer.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/trail_renderer.h"

namespace engine {
namespace {

using assets::ConvertContext;
using assets::Converters;
using nlohmann::json;

// ---- effects ------------------------------------------------------------------

// Keys on 0..1 in order of time; `read` takes one key's value.
template <class Key, class Read>
bool ConvertKeys(const json& v, std::vector<Key>* out, ConvertContext& ctx, const std::string& p, const char* what,
                 Read read) {
  if (!v.is_array()) {
    ctx.Report(p, std::string("wrong value type: expected a list of ") + what + ", got " +
                      engine::assets::JsonTypeName(v));
    return false;
  }
  std::vector<Key> keys;
  // A bad key clears this flag but does not end the loop, so one run reports the later bad keys
  // too.
  bool ok = true;
  float last = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string at = p + "/" + std::to_string(i);
    Key key{};
    if (!v[i].is_array() || v[i].size() != 2 || !v[i][0].is_number()) {
      ctx.Report(at, std::string("expected ") + what);
      ok = false;
      continue;
    }
    const double t = v[i][0].get<double>();
    // Times 0, 0.5, 0.25 are reported at the third key. A key refused here leaves `last` as it
    // was, so the next one is compared with the last accepted time.
    if (!(t >= 0 && t <= 1) || t < last) {
      ctx.Report(at + "/0", "key times run from 0 to 1 in order");
      ok = false;
      continue;
    }
    // Set before the value is read: a key with a good time and a bad value still counts for the
    // order of those after it.
    last = static_cast<float>(t);
    key.time = last;
    if (!read(v[i][1], key, ctx, at + "/1")) {
      ok = false;
      continue;
    }
    keys.push_back(key);
  }
  // The caller's keys are replaced as a whole or left untouched. An empty list is accepted and
  // empties them.
  if (ok && out) *out = std::move(keys);
  return ok;
}

bool ConvertCurve(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  auto* curve = static_cast<engine::Curve*>(out);
  return ConvertKeys<engine::CurveKey>(v, curve ? &curve->keys : nullptr, ctx, p, "[time, value] keys",
                                       [](const json& value, engine::CurveKey& k, ConvertContext& c, const std::string& at) {
                                         // The result of Find is used at once, so the float
                                         // converter has to be registered by then.
                                         return Converters::Find(typeid(float))->convert(value, &k.value, c, at);
                                       });
}

bool ConvertGradient(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  auto* gradient = static_cast<engine::Gradient*>(out);
  return ConvertKeys<engine::GradientKey>(
      v, gradient ? &gradient->keys : nullptr, ctx, p, "[time, colour] keys",
      [](const json& value, engine::GradientKey& k, ConvertContext& c, const std::string& at) {
        return Converters::Find(typeid(engine::Color))->convert(value, &k.color, c, at);
      });
}

bool ConvertSeed(const json& v, void* out, ConvertContext& ctx, const std::string& p) {
  // The type test comes first, so the range tests see whole numbers only: 4294967295 passes,
  // 4294967296 and 1.5 are reported.
  if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 0xffffffffLL) {
    ctx.Report(p, "wrong value type: expected a whole number from 0 to 4294967295, got " + engine::assets::JsonTypeName(v));
    return false;
  }
  if (out) *static_cast<std::uint32_t*>(out) = static_cast<std::uint32_t>(v.get<long long>());
  return true;
}

}  // namespace

void RegisterEffectsTypes() {
  using namespace assets;
  // The Curve entry stands for the whole set: once it is there, a second call changes nothing.
  if (Converters::Has(typeid(Curve))) return;
  RegisterBuiltinValues();
  Converters::Add(typeid(Curve), {"a list of [time, value] keys", ConvertCurve});
  Converters::Add(typeid(Gradient), {"a list of [time, colour] keys", ConvertGradient});
  Converters::Add(typeid(std::uint32_t), {"a whole number from 0 to 4294967295", ConvertSeed});
  RegisterEnum<SimulationSpace>({{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
  RegisterEnum<EmitterShape>({{"Sphere", EmitterShape::Sphere}, {"Cone", EmitterShape::Cone}});
  RegisterRecord<Burst>("Burst");
  RegisterComponent<ParticleSystem>();
  RegisterComponent<TrailRenderer>();
  RegisterComponent<LineRenderer>();
}

}  // namespace engine
