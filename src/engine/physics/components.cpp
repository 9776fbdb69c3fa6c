/*
 * Connects colliders, rigid bodies and joints to the Bullet world and forwards the static physics
 * queries to it. A component finds its PhysicsWorld when it is activated, registers there and
 * keeps the pointer for leaving again. A rigid body gets its Bullet body later, at a sync, so its
 * setters store the value first and touch Bullet only if the body exists. Hinges become Bullet
 * constraints whose settings are refreshed before each step, while spring joints are plain forces
 * worked out at that moment. Scale is multiplied into shapes and anchors here, since Bullet's
 * poses carry none.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/layers.h"
#include "engine/physics/world.h"

namespace engine {

namespace {
float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// Goes through the accessors, so a body not yet in the Bullet world gives its transform's pose.
btTransform BodyPose(const Rigidbody& b) { return btTransform(ToBt(b.rotation()), ToBt(b.position())); }

// Shortest rotation taking +x onto `axis`.
Quaternion FromXTo(const Vector3& axis) {
  // A zero axis has no direction and counts as +x, which gives no rotation.
  Vector3 to = glm::length(axis) > 0 ? glm::normalize(axis) : Vector3(1, 0, 0);
  const Vector3 from(1, 0, 0);
  float d = glm::dot(from, to);
  // Opposite vectors make both 1 + d and the cross product vanish, leaving nothing to normalise
  // below.
  if (d < -0.999999f) return Quaternion(0, 0, 1, 0);  // half turn about y
  Vector3 c = glm::cross(from, to);
  // With w = 1 + cos and the cross product as the vector part, normalising gives the half-angle
  // quaternion without trigonometry. For +y, d is 0 and c is (0, 0, 1): a quarter turn about z.
  return glm::normalize(Quaternion(1 + d, c.x, c.y, c.z));
}

// Takes a scaled offset back to local units. An axis scaled to zero gives 0 instead of an infinity
// that would spoil the anchor.
Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}
}  // namespace

// ---- colliders -----------------------------------------------------------------

Collider::Collider() { watch_.owner = this; }
Collider::~Collider() {
  if (world_) world_->RemoveCollider(*this, false);
}

void Collider::ShapeChanged() {
  // A layer change reaches the world's query lists at once, also between
  // two queries of a frame.
  // Triggers test again too: their lists keep only the layers they meet.
  if (world_ && gameObject_ && listedLayer_ != gameObject_->layer()) {
    // The epoch moves together with the dirty mark, so results kept for the old layer are not
    // taken as current.
    world_->byLayerDirty_ = true;
    ++world_->epoch_;
  }
  // Only a collider the world holds is queued; one that joins later is
  // looked at whole when it joins.
  if (!queued_ && world_ && watch_.watched()) world_->Queue(*this);
}

// Looked up again at each activation. Leaving uses the stored world_, so a collider departs from
// the world it joined even if another engine is current by then.
void Collider::OnActivate() {
  world_ = PhysicsWorld::For(Engine::Current());
  world_->AddCollider(*this);
}

void Collider::OnDeactivate() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::OnRemove() {
  if (world_) world_->RemoveCollider(*this, false);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& scale) const {
  // Mirroring scales are negative but extents must not be: size (1, 2, 1) under scale (-2, 1, 1)
  // gives half extents (1, 1, 0.5).
  const Vector3 half = glm::abs(size_ * scale) * 0.5f;
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  // The margin lies inside the box; keep it smaller than tiny boxes.
  const float smallest = std::min({half.x, half.y, half.z});
  // Half the smallest extent, capped at 0.04: a half extent of 0.05 gives 0.025, one of 0.5 gives
  // 0.04. The floor keeps the margin above zero for a box flattened to nothing.
  shape->setMargin(std::min(0.04f, std::max(smallest * 0.5f, 1e-5f)));
  return shape;
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& scale) const {
  // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1, 3, 2)
  // becomes 1.5.
  const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  return std::make_unique<btSphereShape>(std::abs(radius_) * s);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vector3& scale) const {
  const int dir = std::clamp(direction_, 0, 2);
  float along = std::abs(scale[dir]);
  // The radius follows the larger of the two scales across the capsule's axis, the height the
  // scale along it.
  float across = dir == 0 ? MaxAbs(scale.y, scale.z) : dir == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y);
  const float r = std::abs(radius_) * across;
  // Bullet's capsule height leaves out the round caps. Height 2 with radius 0.5 gives a cylinder
  // of 1; doubled across only, the radius is 1, the cylinder 0, and the capsule a sphere.
  const float cylinder = std::max(0.0f, std::abs(height_) * along - 2 * r);
  if (dir == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (dir == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

// ---- rigid body ------------------------------------------------------------------

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnActivate() {
  world_ = PhysicsWorld::For(Engine::Current());
  world_->AddBody(*this);
}

void Rigidbody::OnDeactivate() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnRemove() {
  if (world_) world_->RemoveBody(*this);
}

// Zeroes the frozen components. The y and z flags must be the two bits just above the x flag, for
// position and rotation alike. Called with (1, 1, 1) it yields Bullet's per-axis factors; with z
// frozen, (3, 4, 5) becomes (3, 4, 0).
Vector3 Rigidbody::Mask(const Vector3& v, bool angular) const {
  const int base = angular ? kFreezeRotationX : kFreezePositionX;
  return {(constraints_ & base) ? 0.0f : v.x, (constraints_ & (base << 1)) ? 0.0f : v.y,
          (constraints_ & (base << 2)) ? 0.0f : v.z};
}

// Brings the Bullet body in line with the stored settings; body_ must exist. It can be repeated,
// since both branches set or clear the kinematic flag explicitly.
void Rigidbody::ApplyFlags() {
  btRigidBody& b = *body_;
  if (isKinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    // A sleeping kinematic body would not have its motion followed, so it is kept from ever
    // falling asleep.
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    btVector3 inertia(0, 0, 0);
    // Bullet reads a mass of zero as immovable, so a dynamic body needs at least a tiny one.
    const float m = mass_ > 0 ? mass_ : 1e-7f;
    // The placeholder shape of a body without colliders has no useful inertia. 0.4 * m * 0.25 is
    // two fifths of the mass times a radius of 0.5 squared: 0.2 for a mass of 2.
    if (b.getCollisionShape() == empty_.get()) {
      inertia = btVector3(m, m, m) * 0.4f * 0.25f;  // a small solid sphere's
    } else {
      b.getCollisionShape()->calculateLocalInertia(m, inertia);
    }
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(m, inertia);
    // Forced because an ordinary state change cannot leave DISABLE_DEACTIVATION, which the
    // kinematic branch sets.
    b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  }
  b.setLinearFactor(ToBt(Mask(Vector3(1), false)));
  b.setAngularFactor(ToBt(Mask(Vector3(1), true)));
  b.setDamping(0, 0);
  // The solver uses the inertia turned into world space; this recomputes it from the new local
  // values.
  b.updateInertiaTensor();
  // Has to follow setMassProps: Bullet turns the acceleration into a force with the mass the body
  // has at that moment.
  if (inWorld_) b.setGravity(useGravity_ && !isKinematic_ ? ToBt(world_->gravity) : btVector3(0, 0, 0));
}

void Rigidbody::mass(float m) {
  mass_ = m > 0 ? m : 1e-7f;
  // A kinematic body has no mass in Bullet; the value waits in mass_ until ApplyFlags runs for a
  // dynamic body.
  if (body_ && !isKinematic_) world_->BodyFlagsChanged(*this);
}

void Rigidbody::useGravity(bool g) {
  useGravity_ = g;
  if (body_ && inWorld_) {
    body_->setGravity(g && !isKinematic_ ? ToBt(world_->gravity) : btVector3(0, 0, 0));
    // A sleeping body is not integrated and would ignore the change, hanging in the air or staying
    // put.
    body_->activate(true);
  }
}

void Rigidbody::isKinematic(bool k) {
  // Setting the same value again must not run ApplyFlags, which zeroes a kinematic body's
  // velocities and wakes a dynamic one.
  if (isKinematic_ == k) return;
  isKinematic_ = k;
  if (body_) world_->BodyFlagsChanged(*this);
}

void Rigidbody::constraints(int mask) {
  constraints_ = mask & kFreezeAll;
  if (!body_) return;
  body_->setLinearFactor(ToBt(Mask(Vector3(1), false)));
  body_->setAngularFactor(ToBt(Mask(Vector3(1), true)));
  // The factors act only on forces and impulses still to come; speed already gathered along a
  // newly frozen axis has to be removed by hand.
  body_->setLinearVelocity(ToBt(Mask(FromBt(body_->getLinearVelocity()), false)));
  body_->setAngularVelocity(ToBt(Mask(FromBt(body_->getAngularVelocity()), true)));
  body_->activate(true);
}

// Called by everything that pushes the body. The sync may create the body on the spot; a false
// result means there is still none in the world, and the push is dropped.
bool Rigidbody::Ready() {
  // A body joins Bullet at the next sync; a script may push it before that.
  if (!body_ && world_ && participating()) world_->Sync(true);
  return body_ && inWorld_;
}

Vector3 Rigidbody::velocity() const { return body_ ? FromBt(body_->getLinearVelocity()) : Vector3(0); }
// Setting a velocity bypasses Bullet's factors, hence the mask. Kinematic bodies ignore the call,
// as their motion comes from their transform.
void Rigidbody::velocity(const Vector3& v) {
  if (!Ready() || isKinematic_) return;
  body_->setLinearVelocity(ToBt(Mask(v, false)));
  body_->activate(true);
}
Vector3 Rigidbody::angularVelocity() const { return body_ ? FromBt(body_->getAngularVelocity()) : Vector3(0); }
void Rigidbody::angularVelocity(const Vector3& w) {
  if (!Ready() || isKinematic_) return;
  body_->setAngularVelocity(ToBt(Mask(w, true)));
  body_->activate(true);
}
float Rigidbody::speed() const { return glm::length(velocity()); }

// While the body is in the world Bullet's pose is the one that counts; the transform stands in
// before it joins and after it leaves.
Vector3 Rigidbody::position() const {
  return body_ && inWorld_ ? FromBt(body_->getWorldTransform().getOrigin()) : transform().position();
}
Quaternion Rigidbody::rotation() const {
  return body_ && inWorld_ ? FromBt(body_->getWorldTransform().getRotation()) : transform().rotation();
}

// Writes the transform and notifies the world. position() reads Bullet's pose, so it shows the
// move only once the world has carried it over.
void Rigidbody::MovePosition(const Vector3& p) {
  transform().position(p);
  if (body_) world_->BodyFlagsChanged(*this);
}
void Rigidbody::MoveRotation(const Quaternion& q) {
  transform().rotation(q);
  if (body_) world_->BodyFlagsChanged(*this);
}

// With mass 2 and a step of 0.02 s, a value of 10 adds 0.1 to the velocity as Force, 0.2 as
// Acceleration, 5 as Impulse and 10 as VelocityChange. The first two take effect in the step, the
// others at once.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  if (!Ready() || isKinematic_) return;
  btRigidBody& b = *body_;
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      b.applyCentralForce(ToBt(f * mass_));
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      // The one mode that writes the velocity itself and so has to respect the frozen axes here;
      // Bullet's force and impulse calls apply the linear factor themselves.
      b.setLinearVelocity(b.getLinearVelocity() + ToBt(Mask(f, false)));
      break;
  }
  b.activate(true);
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  if (!Ready() || isKinematic_) return;
  btRigidBody& b = *body_;
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(ToBt(t));
      break;
    case ForceMode::Acceleration:
      // Torque is inertia times angular acceleration. Bullet stores the inverse world tensor, so
      // it is inverted back to cancel the division made in the step.
      b.applyTorque(b.getInvInertiaTensorWorld().inverse() * ToBt(t));
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(ToBt(t));
      break;
    case ForceMode::VelocityChange:
      b.setAngularVelocity(b.getAngularVelocity() + ToBt(Mask(t, true)));
      break;
  }
  b.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& point, ForceMode mode) {
  if (!Ready() || isKinematic_) return;
  // The arm starts at the body's origin, which Bullet takes as the centre of mass. A force (2, 0,
  // 0) applied one unit above it adds the torque (0, 0, -2).
  const Vector3 rel = point - position();
  AddForce(f, mode);
  AddTorque(glm::cross(rel, f), mode);
}

bool Rigidbody::IsSleeping() const { return body_ && inWorld_ && !isKinematic_ && !body_->isActive(); }
void Rigidbody::WakeUp() {
  if (body_) body_->activate(true);
}
void Rigidbody::Sleep() {
  if (!body_ || !inWorld_ || isKinematic_) return;
  // Cleared first, so the body does not resume its old motion when something wakes it.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

// ---- joints -----------------------------------------------------------------------

Joint::~Joint() {
  if (world_) world_->RemoveJoint(*this);
}
void Joint::OnActivate() {
  world_ = PhysicsWorld::For(Engine::Current());
  world_->AddJoint(*this);
}
void Joint::OnDeactivate() {
  if (world_) world_->RemoveJoint(*this);
}
void Joint::OnRemove() {
  if (world_) world_->RemoveJoint(*this);
}

// The hinge of a body held to the z plane (a fighter's limb) on another so
// held, turning about z: neither body can move out of the plane or turn
// about x or y, so only the two in-plane rows of the anchor and the hinge's
// own rows are solved; the other four would push along frozen axes. Any
// other case is solved whole.
class PlaneHinge final : public btGeneric6DofSpring2Constraint {
 public:
  using btGeneric6DofSpring2Constraint::btGeneric6DofSpring2Constraint;

  // Frames and angles from the bodies' poses. The same poses give the same
  // frames and angles, so they are read again only when a pose moved or the
  // frames were read since from other poses (Bullet reads them while solving).
  void Read() {
    const btTransform& a = m_rbA.getCenterOfMassTransform();
    const btTransform& b = m_rbB.getCenterOfMassTransform();
    if (SameBits(a, readA_) && SameBits(b, readB_) && SameBits(m_calculatedTransformA, readFrameA_) &&
        SameBits(m_calculatedTransformB, readFrameB_))
      return;
    calculateTransforms(a, b);
    KeepBits(a, readA_);
    KeepBits(b, readB_);
    KeepBits(m_calculatedTransformA, readFrameA_);
    KeepBits(m_calculatedTransformB, readFrameB_);
  }

  void getInfo1(btConstraintInfo1* info) override {
    // Chosen anew for each solve and kept for getInfo2: both must take the same branch, since the
    // rows announced here are the rows filled in there.
    plane_ = Flat(m_rbA) && Flat(m_rbB);
    if (plane_) {
      Read();
      // The first column of the frame is the hinge axis. It has to lie within about 0.8 degrees of
      // the z axis, in either direction.
      plane_ = std::abs(m_calculatedTransformA.getBasis().getColumn(0).z()) > 0.9999f;
    }
    if (!plane_) {
      btGeneric6DofSpring2Constraint::getInfo1(info);
      return;
    }
    // Sets m_currentLimit from the present angle, which the row count below depends on.
    testAngularLimitMotor(0);
    const btRotationalLimitMotor2& m = m_angularLimits[0];
    int rows = 2;
    // A range (4) needs a row for each stop, an axis held at one angle a single row, a free axis
    // none. A held hinge with a spring therefore takes 2 + 1 + 1 = 4 rows.
    if (m.m_currentLimit == 4)
      rows += 2;
    else if (m.m_currentLimit != 0)
      rows += 1;
    if (m.m_enableMotor) ++rows;
    if (m.m_enableSpring) ++rows;
    info->m_numConstraintRows = rows;
    info->nub = 6 - rows;
  }

  void getInfo2(btConstraintInfo2* info) override {
    if (!plane_) {
      btGeneric6DofSpring2Constraint::getInfo2(info);
      return;
    }
    const btTransform& transA = m_rbA.getCenterOfMassTransform();
    const btTransform& transB = m_rbB.getCenterOfMassTransform();
    int row = 0;
    // The hinge's limit, motor and spring first, as the whole form orders them.
    btRotationalLimitMotor2& m = m_angularLimits[0];
    if (m.m_currentLimit || m.m_enableMotor || m.m_enableSpring) {
      btVector3 axis = getAxis(0);
      // The flags of the three linear axes come first, so the hinge's own start after three
      // groups.
      const int flags = m_flags >> (3 * BT_6DOF_FLAGS_AXIS_SHIFT2);
      // Softness and error correction that were not set on the joint itself come from the solver's
      // current values.
      if (!(flags & BT_6DOF_FLAGS_CFM_STOP2)) m.m_stopCFM = info->cfm[0];
      if (!(flags & BT_6DOF_FLAGS_ERP_STOP2)) m.m_stopERP = info->erp;
      if (!(flags & BT_6DOF_FLAGS_CFM_MOTO2)) m.m_motorCFM = info->cfm[0];
      if (!(flags & BT_6DOF_FLAGS_ERP_MOTO2)) m.m_motorERP = info->erp;
      // Returns how many rows it wrote, so the anchor rows follow directly behind them.
      row += get_limit_motor_info2(&m, transA, transB, m_rbA.getLinearVelocity(), m_rbB.getLinearVelocity(),
                                   m_rbA.getAngularVelocity(), m_rbB.getAngularVelocity(), info, row, axis, 1);
    }
    // The anchors held together along x and y.
    const btVector3 pA = m_calculatedTransformA.getOrigin();
    const btVector3 pB = m_calculatedTransformB.getOrigin();
    const btVector3 relA = pA - transA.getOrigin();
    const btVector3 relB = pB - transB.getOrigin();
    // The part of the gap to close per second: 50 steps a second with an erp of 0.2 give 10, so
    // anchors 0.01 apart are drawn together at 0.1 units per second.
    const btScalar k = info->fps * info->erp;
    for (int i = 0; i < 2; ++i, ++row) {
      btVector3 e(0, 0, 0);
      e[i] = 1;
      const btVector3 turnA = relA.cross(e);
      const btVector3 turnB = relB.cross(e);
      // The solver's rows lie rowskip scalars apart in one array.
      const int s = row * info->rowskip;
      for (int j = 0; j < 3; ++j) {
        info->m_J1linearAxis[s + j] = e[j];
        info->m_J2linearAxis[s + j] = -e[j];
        // The arm crossed with the row's axis turns spin into anchor speed along that axis. The
        // second body has the opposite signs, so the row measures the relative speed of the two
        // anchors.
        info->m_J1angularAxis[s + j] = turnA[j];
        info->m_J2angularAxis[s + j] = -turnB[j];
      }
      // Positive when the second anchor lies further along the axis, which drives the first body
      // towards it.
      info->m_constraintError[s] = k * (pB[i] - pA[i]);
    }
  }

 private:
  // Constraint impulses cannot move it off the plane.
  static bool Flat(const btRigidBody& b) {
    // Without inverse mass no impulse moves the body, whatever its factors say.
    if (b.getInvMass() == 0) return true;
    return b.getLinearFactor().z() == 0 && b.getAngularFactor().x() == 0 && b.getAngularFactor().y() == 0;
  }
  bool plane_ = false;
  PoseBits readA_, readB_, readFrameA_, readFrameB_;
};

HingeJoint::HingeJoint() = default;
HingeJoint::~HingeJoint() {
  // Unlink before the constraint goes with this class's members.
  if (world_) world_->RemoveJoint(*this);
}

void HingeJoint::Build(PhysicsWorld& w) {
  const Vector3 scaleA = own_->transform().lossyScale();
  // Bullet's angular axis 0 is x, so the frame turns x onto the hinge axis.
  btTransform frameA(ToBt(FromXTo(axis)), ToBt(anchor * scaleA));
  btTransform world = BodyPose(*own_) * frameA;
  btTransform frameB;
  if (other_) {
    const Vector3 scaleB = other_->transform().lossyScale();
    // The same world pose seen from the other body, so the angle is zero as built. A connected
    // anchor set by hand replaces only the origin, not this orientation.
    frameB = BodyPose(*other_).inverse() * world;
    if (autoConfigureConnectedAnchor)
      connectedAnchor = SafeDivide(FromBt(frameB.getOrigin()), scaleB);
    else
      frameB.setOrigin(ToBt(connectedAnchor * scaleB));
    // The connected body is Bullet's first: angles read as this body's turn
    // relative to it.
    constraint_ = std::make_unique<PlaneHinge>(*other_->body_, *own_->body_, frameB, frameA, RO_XYZ);
  } else {
    // Without a connected body Bullet uses a fixed one at the origin, so its frame, and
    // connectedAnchor with it, are in world space.
    frameB = world;
    if (autoConfigureConnectedAnchor)
      connectedAnchor = FromBt(world.getOrigin());
    else
      frameB.setOrigin(ToBt(connectedAnchor));
    constraint_ = std::make_unique<PlaneHinge>(*own_->body_, frameA, RO_XYZ);
    // The constructor for one body derives the fixed side's frame from the body's pose; this
    // replaces it with the one holding the connected anchor.
    constraint_->setFrames(frameB, frameA);
  }
  // Remembered so that BeforeStep can tell when a changed field calls for a rebuild.
  builtAnchor_ = anchor;
  builtAxis_ = axis;
  builtAuto_ = autoConfigureConnectedAnchor;
  appliedUseSpring_ = !useSpring;  // force the first apply
  Apply();
  // Bullet's second argument disables collisions between the linked bodies, hence the negation.
  w.dynamics().addConstraint(constraint_.get(), !enableCollision);
  own_->body_->activate(true);
  if (other_) other_->body_->activate(true);
}

void HingeJoint::Teardown(PhysicsWorld& w) {
  if (!constraint_) return;
  // The Bullet world keeps a plain pointer to the constraint, so it must be taken out before it is
  // destroyed.
  w.dynamics().removeConstraint(constraint_.get());
  constraint_.reset();
}

// Bullet measures the turn the other way round: angles, targets and limits
// change sign on the way in and out.
void HingeJoint::Apply() {
  // Setters may run before Build; the values stay in the fields and Build applies them.
  if (!constraint_) return;
  auto& c = *constraint_;
  // This runs before every step, so waking the bodies without a real change would never let them
  // sleep.
  if (useSpring != appliedUseSpring_ || useLimits != appliedUseLimits_ || spring_.spring != appliedSpring_.spring ||
      spring_.damper != appliedSpring_.damper || spring_.targetPosition != appliedSpring_.targetPosition ||
      limits_.min != appliedLimits_.min || limits_.max != appliedLimits_.max || useMotor != appliedUseMotor_ ||
      motor_.targetVelocity != appliedMotor_.targetVelocity || motor_.force != appliedMotor_.force ||
      motor_.freeSpin != appliedMotor_.freeSpin) {
    // A resting body sleeps; new settings must reach it.
    if (own_ && own_->body_) own_->body_->activate(true);
    if (other_ && other_->body_) other_->body_->activate(true);
  }
  appliedUseSpring_ = useSpring;
  appliedUseLimits_ = useLimits;
  appliedSpring_ = spring_;
  appliedLimits_ = limits_;
  appliedUseMotor_ = useMotor;
  appliedMotor_ = motor_;
  // Between two kinematic bodies Bullet never solves the joint; the settings
  // reach it at the first step either end is dynamic (this runs before each).
  if (own_ && own_->isKinematic_ && (!other_ || other_->isKinematic_)) return;
  // Equal lower and upper limits lock the three linear axes, which holds the anchors together.
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  // The axis is free (lower above upper) unless the next step would carry
  // it past a limit: then it is held at that limit for the step. Bullet's
  // own range limit brakes the hinge well inside the range.
  float lock = 0;
  bool locked = false;
  if (useLimits) {
    // Limits given in the wrong order are swapped.
    const float lo = glm::radians(std::min(limits_.min, limits_.max));
    const float hi = glm::radians(std::max(limits_.min, limits_.max));
    ReadAngles();
    const float angle = -c.getAngle(0);
    const btVector3 axisWorld = c.getAxis(0);
    // The turn of this body relative to the connected one, or to the world when there is none.
    btVector3 w = own_->body_->getAngularVelocity();
    if (other_) w -= other_->body_->getAngularVelocity();
    const float dt = Engine::Current().fixedDeltaTime;
    // With an upper limit of 45 degrees, an angle of 44 and 100 degrees per second, a step of 0.02
    // s would end at 46, so the hinge is held at 45 for this step.
    const float next = angle + static_cast<float>(w.dot(axisWorld)) * dt;
    if (next > hi || angle > hi) {
      lock = hi;
      locked = true;
    } else if (next < lo || angle < lo) {
      lock = lo;
      locked = true;
    }
  }
  // Equal limits hold the axis at one angle, 1 over -1 leaves it free. The other two axes stay
  // locked at zero.
  c.setAngularLowerLimit(btVector3(locked ? -lock : 1.0f, 0, 0));
  c.setAngularUpperLimit(btVector3(locked ? -lock : -1.0f, 0, 0));
  // Bullet counts the linear axes as 0 to 2, so index 3 is the turn about the hinge axis.
  c.enableSpring(3, useSpring);
  if (useSpring) {
    c.setStiffness(3, spring_.spring);
    c.setDamping(3, spring_.damper);
    c.setEquilibriumPoint(3, -glm::radians(spring_.targetPosition));
  }
  // The constraint's own angular motor on the hinge axis. A free-spinning
  // motor pushes only while the hinge turns slower than the target.
  bool drive = useMotor && motor_.force > 0;
  if (drive && motor_.freeSpin) {
    btVector3 w = own_->body_->getAngularVelocity();
    if (other_) w -= other_->body_->getAngularVelocity();
    const float speed = glm::degrees(static_cast<float>(w.dot(c.getAxis(0))));
    // The comparison follows the target's sign: a target of 90 stops pushing at 120, a target of
    // -90 at -120.
    drive = motor_.targetVelocity >= 0 ? speed < motor_.targetVelocity : speed > motor_.targetVelocity;
  }
  // Set on every pass, so a motor that has reached its speed or was switched off lets go.
  c.enableMotor(3, drive);
  if (drive) {
    c.setTargetVelocity(3, -glm::radians(motor_.targetVelocity));
    c.setMaxMotorForce(3, motor_.force);
  }
}

void HingeJoint::ReadAngles() { constraint_->Read(); }

// anchor, axis and the other public fields can be written directly, without a setter; comparing
// them with the built values catches that.
void HingeJoint::BeforeStep(float) {
  if (anchor != builtAnchor_ || axis != builtAxis_ || autoConfigureConnectedAnchor != builtAuto_ ||
      connectedBody.get() != other_) {
    Reconnect();
    return;  // made again at the next step
  }
  Apply();
}

void HingeJoint::spring(const JointSpring& s) {
  spring_ = s;
  Apply();
}
void HingeJoint::limits(const JointLimits& l) {
  limits_ = l;
  Apply();
}
void HingeJoint::motor(const JointMotor& m) {
  motor_ = m;
  Apply();
}
void HingeJoint::SetUseMotor(bool on) {
  useMotor = on;
  Apply();
}
void HingeJoint::SetUseSpring(bool on) {
  useSpring = on;
  Apply();
}
void HingeJoint::SetUseLimits(bool on) {
  useLimits = on;
  Apply();
}
void HingeJoint::SetAnchor(const Vector3& a) {
  anchor = a;
  Reconnect();
}
// Updating the built value as well keeps BeforeStep from seeing a difference and rebuilding the
// joint.
void HingeJoint::SetAutoConfigureConnectedAnchor(bool on) {
  autoConfigureConnectedAnchor = on;
  builtAuto_ = on;  // the connected anchor keeps its value either way
}

float HingeJoint::angle() const {
  if (!constraint_) return 0;
  // Refreshes the frames from the present poses, so the angle is also current between steps.
  constraint_->Read();
  return -glm::degrees(constraint_->getAngle(0));
}

// Creates no Bullet constraint: it only settles the connected anchor and the rest length, and
// BeforeStep supplies the force. The connected anchor is local to the other body, or a world
// position without one.
void SpringJoint::Build(PhysicsWorld&) {
  const btTransform world = BodyPose(*own_) * btTransform(btQuaternion::getIdentity(),
                                                          ToBt(anchor * own_->transform().lossyScale()));
  if (autoConfigureConnectedAnchor) {
    connectedAnchor = other_ ? SafeDivide(FromBt((BodyPose(*other_).inverse() * world).getOrigin()),
                                          other_->transform().lossyScale())
                             : FromBt(world.getOrigin());
  }
  Vector3 b = other_ ? FromBt(BodyPose(*other_) * ToBt(connectedAnchor * other_->transform().lossyScale()))
                     : connectedAnchor;
  // Measured at the first build only, so a later rebuild keeps the original length.
  if (!connectedAnchorComputed_) {
    restLength_ = glm::length(b - FromBt(world.getOrigin()));
    connectedAnchorComputed_ = true;
  }
}

void SpringJoint::BeforeStep(float) {
  btRigidBody* ra = own_->body_.get();
  btRigidBody* rb = other_ ? other_->body_.get() : nullptr;
  const btVector3 a = BodyPose(*own_) * ToBt(anchor * own_->transform().lossyScale());
  const btVector3 b = other_ ? BodyPose(*other_) * ToBt(connectedAnchor * other_->transform().lossyScale())
                             : ToBt(connectedAnchor);
  btVector3 d = b - a;
  distance_ = d.length();
  // A maximum below the minimum counts as equal to it, which keeps the range valid for clamp.
  float lo = minDistance, hi = std::max(minDistance, maxDistance);
  // With no range given, the spring pulls towards its rest length.
  if (minDistance == 0 && maxDistance == 0) lo = hi = restLength_;
  // Signed distance outside the range. For 1 to 3, a distance of 4 gives 1 and pulls, 0.5 gives
  // -0.5 and pushes, 2 gives 0.
  const float stretch = distance_ - std::clamp(distance_, lo, hi);
  // Inside the range neither spring nor damper acts. Ends that coincide have no direction to push
  // along, and dividing by their distance would fail.
  if (stretch == 0 || distance_ < 1e-6f) return;
  const btVector3 dir = d / distance_;
  const btVector3 relA = a - ra->getCenterOfMassPosition();
  // The speed of the anchor point itself, including what the body's spin adds.
  btVector3 va = ra->getVelocityInLocalPoint(relA);
  btVector3 vb(0, 0, 0);
  btVector3 relB(0, 0, 0);
  if (rb) {
    relB = b - rb->getCenterOfMassPosition();
    vb = rb->getVelocityInLocalPoint(relB);
  }
  // Positive pulls the ends together. Spring 10 at stretch 1, with damper 2 and ends parting at
  // 0.5, gives 10 + 1 = 11.
  const float f = spring * stretch + damper * (vb - va).dot(dir);
  if (!own_->isKinematic()) {
    ra->applyForce(dir * f, relA);
    ra->activate(true);
  }
  // The other body gets the opposite force at its own anchor. A kinematic end takes none but still
  // pulls on its partner.
  if (rb && !other_->isKinematic()) {
    rb->applyForce(-dir * f, relB);
    rb->activate(true);
  }
}

// ---- queries ----------------------------------------------------------------------

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

namespace {
// UseGlobal reads the shared setting at the moment of the query; the other values decide by
// themselves.
bool Triggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::UseGlobal ? PhysicsWorld::queriesHitTriggers_
                                                 : q == QueryTriggerInteraction::Collide;
}
}  // namespace

int Physics::DefaultMask() { return LayerMask::DefaultRaycastLayers(); }

Vector3 Physics::gravity() { return PhysicsWorld::Current()->gravity; }
void Physics::gravity(const Vector3& g) {
  PhysicsWorld& w = *PhysicsWorld::Current();
  w.gravity = g;
  w.dynamics().setGravity(ToBt(g));
  // Bullet's setGravity also writes to awake bodies that have useGravity off and passes over
  // sleeping ones, so the refresh has to come after it.
  w.RefreshGravity();
}
bool Physics::queriesHitTriggers() { return PhysicsWorld::queriesHitTriggers_; }
void Physics::queriesHitTriggers(bool on) { PhysicsWorld::queriesHitTriggers_ = on; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  // Written both ways round, so the order in which two layers are asked about does not matter.
  // Layers outside 0 to 31 are ignored.
  PhysicsWorld::ignore_[a][b] = PhysicsWorld::ignore_[b][a] = ignore;
  PhysicsWorld::BumpLayerMatrix();
}
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !PhysicsWorld::LayersCollide(a, b); }
void Physics::SyncTransforms() { PhysicsWorld::Current()->Sync(true); }

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, QueryTriggerInteraction q) {
  return PhysicsWorld::Current()->OverlapBox(center, halfExtents, orientation, layerMask, Triggers(q));
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  return PhysicsWorld::Current()->OverlapSphere(center, radius, layerMask, Triggers(q));
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
  auto hits = PhysicsWorld::Current()->Ray(origin, direction, maxDistance, layerMask, Triggers(q), false);
  // On a miss `hit` keeps whatever the caller had in it, so only the return value tells.
  // SphereCast behaves the same.
  if (hits.empty()) return false;
  hit = hits[0];
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
  return PhysicsWorld::Current()->Ray(origin, direction, maxDistance, layerMask, Triggers(q), true);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
  auto hits = PhysicsWorld::Current()->Sweep(origin, radius, direction, maxDistance, layerMask, Triggers(q), false);
  if (hits.empty()) return false;
  hit = hits[0];
  return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return PhysicsWorld::Current()->Sweep(origin, radius, direction, maxDistance, layerMask, Triggers(q), true);
}

}  // namespace engine
