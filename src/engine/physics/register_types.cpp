/*
 * Enters the physics components in the asset registry by their type, and the joint settings, which
 * are plain records and not components, under explicit names.
 */
#include "engine/physics/register_types.h"

#include "engine/assets/registry.h"
#include "engine/physics/physics.h"

namespace engine {

void RegisterPhysicsTypes() {
  using namespace assets;
  RegisterComponent<Rigidbody>();
  RegisterComponent<BoxCollider>();
  RegisterComponent<SphereCollider>();
  RegisterComponent<CapsuleCollider>();
  RegisterRecord<JointSpring>("JointSpring");
  RegisterRecord<JointLimits>("JointLimits");
  RegisterRecord<JointMotor>("JointMotor");
  RegisterComponent<HingeJoint>();
  RegisterComponent<SpringJoint>();
}

}  // namespace engine
