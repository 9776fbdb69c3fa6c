#include "game/units/joint_controller.h"

#include "engine/physics/physics.h"
#include "game/units/unit.h"

void JointController::Describe(Template::Scripts::DI::Schema<JointController>& s) {
  s.Field("unit", &JointController::unit)
      .Field("jointConfig", &JointController::jointConfig)
      .GetChild(&JointController::_hingeJoints)
      .Sub(&JointController::OnStart);
}
