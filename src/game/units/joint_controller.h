#pragma once
// Applies the joint config to the first three hinge joints of the body.
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/units/configs.h"

namespace engine {
class HingeJoint;
}
class Unit;

class JointController : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<Unit> unit;
  std::shared_ptr<const JointConfig> jointConfig;

  void OnSyncStart() override;

  static void Describe(Template::Scripts::DI::Schema<JointController>& s);

 protected:
  void OnStart(const OnStartGame& signal);

  std::vector<engine::Ref<engine::HingeJoint>> _hingeJoints;
};
