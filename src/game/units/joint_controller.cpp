/*
 * Copies spring and limit settings from a joint config onto hinges, matched by position: entry i
 * goes to _hingeJoints[i]. OnSyncStart applies the config, and the game-start signal later lets
 * OnStart shift the anchor of the second hinge on higher-level player units. Both rely on the
 * fields and child hinges that Describe declares.
 */
#include "game/units/joint_controller.h"

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/units/unit.h"

namespace {
struct JointEntry {
  bool enabled;
  float spring, damper, minLimit, maxLimit;
};
}  // namespace

void JointController::OnSyncStart() {
  if (!jointConfig) return;
  const JointConfig& c = *jointConfig;
  // Row order has to follow the order of _hingeJoints, since the index is the only link between
  // them.
  const JointEntry entries[3] = {
      {c.joint1ConfigEnable, c.springBone001, c.damperBone001, c.minLimitBone001, c.maxLimitBone001},
      {c.joint2ConfigEnable, c.springBone002, c.damperBone002, c.minLimitBone002, c.maxLimitBone002},
      {c.joint3ConfigEnable, c.springBone002End, c.damperBone002End, c.minLimitBone002End, c.maxLimitBone002End},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    if (!entries[i].enabled) continue;
    engine::HingeJoint* hinge = i < _hingeJoints.size() ? _hingeJoints[i].get() : nullptr;
    if (!hinge) {
      // A template with fewer hinges than its config: set what is there.
      engine::Log::Warning("JointController on {}: hinge {} of the joint config is missing", name(), i + 1);
      continue;
    }
    // Spring and limits are read, changed and written back whole, so their other members keep the
    // hinge's values.
    engine::JointSpring spring = hinge->spring();
    spring.spring = entries[i].spring;
    spring.damper = entries[i].damper;
    hinge->spring(spring);
    engine::JointLimits limits = hinge->limits();
    limits.min = entries[i].minLimit;
    limits.max = entries[i].maxLimit;
    hinge->limits(limits);
  }
}

void JointController::OnStart(const OnStartGame&) {
  // Level 3 stops here (3 - 1 = 2), level 4 goes on (3 > 2).
  if (!unit || !unit->isPlayerUnit || unit->unitLevel - 1 <= 2) return;
  engine::HingeJoint* second = _hingeJoints.size() > 1 ? _hingeJoints[1].get() : nullptr;
  if (!second) return;
  second->SetAutoConfigureConnectedAnchor(false);
  second->SetAnchor(engine::Vector3(0, -0.7f, 0));
}

void JointController::Describe(Template::Scripts::DI::Schema<JointController>& s) {
  s.Field("unit", &JointController::unit)
      .Field("jointConfig", &JointController::jointConfig)
      .GetChild(&JointController::_hingeJoints)
      .Sub<&JointController::OnStart>();
}
