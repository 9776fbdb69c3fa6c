#pragma once
// Rigid-body physics on Bullet: bodies, colliders, joints, trigger contacts and
// scene queries. One world per Engine, made on demand the first time a
// physics component takes part or a query runs; it steps after every fixed
// step's FixedUpdate and dies with its engine.
//
// Bodies: a Rigidbody gathers the enabled colliders of its object and of
// descendants without a nearer body into one compound body. A collider with
// no body above it is static. Trigger colliders never push; they report
// enter/stay/exit after each step to the scripts of both objects (and of the
// body's object when the collider sits on a child) when at least one side has
// a body. Collision between bodies follows the layer matrix, using the layer
// of each body's own object; queries test each collider's own object layer.
//
// Transforms reach the world before every step and at the first query of a
// frame; a query later in the same frame sees moves made since only after
// Physics::SyncTransforms(). A dynamic body whose transform the game sets is
// placed there at the next sync.
//
// Bullet itself is used for stepping, rays and sweeps; overlap queries and
// box/sphere triggers use exact tests of their own (much cheaper than
// Bullet's general closest-point search).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/ray.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/transform.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btCompoundShape;
class btDefaultMotionState;

namespace engine {

class PhysicsWorld;
class PlaneHinge;
class Rigidbody;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Bit set of frozen axes (world axes).
enum RigidbodyConstraints : int {
  kConstraintsNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = 14,
  kFreezeRotation = 112,
  kFreezeAll = 126,
};

// Shape fields are read by the world only after a setter, a move, a layer
// change or a switch on; an unchanged collider costs nothing per step.
class Collider : public BuiltinBehaviour {
 public:
  Collider();
  ~Collider() override;
  bool isTrigger() const { return isTrigger_; }
  void isTrigger(bool t) {
    isTrigger_ = t;
    ShapeChanged();
  }
  Vector3 center() const { return center_; }
  void center(const Vector3& c) {
    center_ = c;
    ShapeChanged();
  }

  // The body this collider moves with, or null when static.
  Rigidbody* attachedRigidbody() const { return attached_; }

  static void Describe(Schema<Collider>& s) {
    s.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
  }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRemove() override;
  // Bullet shape in world scale, centred on the collider's centre.
  virtual std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const = 0;
  // Values that require a new shape when they change.
  virtual glm::vec4 ShapeKey() const = 0;
  // Setters call it: the world looks at this collider again at its next sync.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  // The world's hot loops: the object of a collider it holds (alive).
  GameObject& owner() const { return *gameObject_; }
  struct Watch final : TransformListener {
    Collider* owner = nullptr;
    void TransformChanged() override { owner->ShapeChanged(); }
  };
  bool isTrigger_ = false;
  Vector3 center_{0, 0, 0};
  std::shared_ptr<PhysicsWorld> world_;
  Watch watch_;
  bool queued_ = false;        // on the world's list of colliders to look at
  bool attachQueued_ = false;  // on its list of colliders whose body may have changed
  Rigidbody* attached_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> standalone_;  // static or trigger
  bool inWorld_ = false;                           // standalone_ added
  int childIndex_ = -1;                            // in the body's compound
  glm::vec4 builtKey_{};
  Vector3 builtScale_{};
  Vector3 builtCenter_{};
  bool builtTrigger_ = false;
  bool hasShape_ = false;
  Vector3 lastPos_{};  // pose last given to Bullet (standalone or compound child)
  Quaternion lastRot_{0, 0, 0, 0};
  std::uint64_t childPose_ = ~std::uint64_t{0};  // compound child: its own and its body's pose versions
  std::uint64_t childBodyPose_ = ~std::uint64_t{0};
  int addedLayer_ = 0;
  std::uint64_t order_ = 0;  // registration order: stable result order
  // A trigger's last overlap test, kept while nothing near it moved or changed.
  std::vector<Collider*> touching_;
  std::uint64_t touchingEpoch_ = ~std::uint64_t{0};
  std::uint64_t movedPass_ = 0;  // the trigger pass in which its pose last changed
  // Hooks of the scripts on its object and its body's object, as of the
  // component additions counted in receiversSeen_ and the body it had then.
  unsigned receiverHooks_ = 0;
  std::uint64_t receiversSeen_ = ~std::uint64_t{0};
  const Rigidbody* receiversBody_ = nullptr;
  // Those scripts, in the order they are told, also as of the removals
  // counted in receiversGone_.
  std::vector<MonoBehaviour*> receivers_;
  std::uint64_t receiversGone_ = ~std::uint64_t{0};
  int listedLayer_ = -1000;  // the layer the world's query lists hold it under
};

class BoxCollider : public Collider {
 public:
  Vector3 size() const { return size_; }
  void size(const Vector3& s) {
    size_ = s;
    ShapeChanged();
  }
  static void Describe(Schema<BoxCollider>& s) { s.Field("size", &BoxCollider::size_).Base<Collider>(); }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
  glm::vec4 ShapeKey() const override { return {size_, 0}; }

 private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void radius(float r) {
    radius_ = r;
    ShapeChanged();
  }
  static void Describe(Schema<SphereCollider>& s) { s.Field("radius", &SphereCollider::radius_).Base<Collider>(); }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
  glm::vec4 ShapeKey() const override { return {radius_, 0, 0, 0}; }

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void radius(float r) {
    radius_ = r;
    ShapeChanged();
  }
  float height() const { return height_; }
  void height(float h) {
    height_ = h;
    ShapeChanged();
  }
  int direction() const { return direction_; }  // 0 x, 1 y, 2 z
  void direction(int d) {
    direction_ = d;
    ShapeChanged();
  }
  static void Describe(Schema<CapsuleCollider>& s) {
    s.Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_)
        .Base<Collider>();
  }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
  glm::vec4 ShapeKey() const override { return {radius_, height_, static_cast<float>(direction_), 0}; }

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

// A Bullet pose bit for bit (origin, then the basis by rows): the same bits
// read the same, so what did not move skips reading it again. Never kept
// with a NaN in it, which never reads equal.
struct PoseBits {
  float v[12];
  bool kept = false;
};

class Rigidbody : public BuiltinBehaviour {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void mass(float m);
  float drag() const { return drag_; }
  void drag(float d) { drag_ = d < 0 ? 0 : d; }
  float angularDrag() const { return angularDrag_; }
  void angularDrag(float d) { angularDrag_ = d < 0 ? 0 : d; }
  bool useGravity() const { return useGravity_; }
  void useGravity(bool g);
  bool isKinematic() const { return isKinematic_; }
  // Keeps the body where it is; a body made dynamic starts at rest.
  void isKinematic(bool k);
  int constraints() const { return constraints_; }
  void constraints(int mask);

  Vector3 velocity() const;
  void velocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void angularVelocity(const Vector3& w);
  float speed() const;  // length of the velocity

  Vector3 position() const;
  Quaternion rotation() const;
  // Places the body (and its object) at once.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  // Forces and torques act on dynamic bodies only; Force and Acceleration act
  // over the next step, Impulse and VelocityChange at once.
  void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& f, const Vector3& point, ForceMode mode = ForceMode::Force);
  bool IsSleeping() const;
  void WakeUp();
  // Stops the body and lets it sleep until a push, a velocity change or a
  // moving body touching it (or anything jointed to it) wakes it.
  void Sleep();

  static void Describe(Schema<Rigidbody>& s) {
    s.Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("constraints", &Rigidbody::constraints_);
  }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRemove() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;
  friend class HingeJoint;
  friend class SpringJoint;
  // The world's hot loops: the object of a body it holds (alive).
  GameObject& owner() const { return *gameObject_; }
  void ApplyFlags();
  bool Ready();
  Vector3 Mask(const Vector3& v, bool angular) const;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int constraints_ = 0;

  std::shared_ptr<PhysicsWorld> world_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btCollisionShape> empty_;
  std::unique_ptr<btDefaultMotionState> motion_;
  std::unique_ptr<btRigidBody> body_;
  std::vector<Collider*> colliders_;  // solid colliders in the compound
  bool inWorld_ = false;
  bool shapeDirty_ = true;
  Vector3 lastPos_{};  // the transform's pose as it read after the last write-back
  Quaternion lastRot_{0, 0, 0, 0};
  // After the last write-back: the transform's version and the pose Bullet gave.
  std::uint64_t pulledPose_ = ~std::uint64_t{0};
  Vector3 pulledPos_{};
  Quaternion pulledRot_{0, 0, 0, 0};
  // Bullet's pose the pulled values above were read from, and its pose at
  // the last trigger pass (whether it moved since).
  PoseBits pulledBits_, passBits_;
  bool shapeMoved_ = true;
  bool movedThisPass_ = true;
  int addedLayer_ = 0;
};

struct JointSpring {
  float spring = 0;
  float damper = 0;
  float targetPosition = 0;  // degrees
  template <class S>
  static void Describe(S& s) {
    s.Field("spring", &JointSpring::spring)
        .Field("damper", &JointSpring::damper)
        .Field("targetPosition", &JointSpring::targetPosition);
  }
};
// Drives a hinge towards an angular speed with at most `force` of torque.
struct JointMotor {
  float targetVelocity = 0;  // degrees per second
  float force = 0;
  bool freeSpin = false;  // only speeds up, never brakes
  template <class S>
  static void Describe(S& s) {
    s.Field("targetVelocity", &JointMotor::targetVelocity)
        .Field("force", &JointMotor::force)
        .Field("freeSpin", &JointMotor::freeSpin);
  }
};
struct JointLimits {
  float min = 0;  // degrees
  float max = 0;
  template <class S>
  static void Describe(S& s) {
    s.Field("min", &JointLimits::min).Field("max", &JointLimits::max);
  }
};

// Joints sit on an object with a Rigidbody and tie it to connectedBody (or to
// the world when there is none). Anchors are in the local space of each body.
class Joint : public BuiltinBehaviour {
 public:
  ~Joint() override;
  Ref<Rigidbody> connectedBody;
  Vector3 anchor{0, 0, 0};
  Vector3 axis{1, 0, 0};
  bool autoConfigureConnectedAnchor = true;
  Vector3 connectedAnchor{0, 0, 0};
  bool enableCollision = false;

  static void Describe(Schema<Joint>& s) {
    s.Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .Field("connectedAnchor", &Joint::connectedAnchor)
        .Field("enableCollision", &Joint::enableCollision);
  }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRemove() override;
  // Makes the joint again at the next step (anchors or bodies changed).
  void Reconnect() { needsBuild_ = true; }

 private:
  friend class PhysicsWorld;
  virtual void Build(PhysicsWorld& w) = 0;
  virtual void Teardown(PhysicsWorld& w) = 0;
  virtual void BeforeStep(float) {}
  bool built_ = false;
  bool needsBuild_ = true;

 protected:
  std::shared_ptr<PhysicsWorld> world_;
  Rigidbody* own_ = nullptr;
  Rigidbody* other_ = nullptr;
  bool connectedAnchorComputed_ = false;
};

class HingeJoint : public Joint {
 public:
  HingeJoint();
  ~HingeJoint() override;
  bool useSpring = false;
  bool useLimits = false;
  bool useMotor = false;

  JointMotor motor() const { return motor_; }
  void motor(const JointMotor& m);
  void SetUseMotor(bool on);
  JointSpring spring() const { return spring_; }
  void spring(const JointSpring& s);
  JointLimits limits() const { return limits_; }
  void limits(const JointLimits& l);
  void SetUseSpring(bool on);
  void SetUseLimits(bool on);
  void SetAnchor(const Vector3& a);
  void SetAutoConfigureConnectedAnchor(bool on);
  // Current angle about the axis in degrees (0 when the joint is not made).
  float angle() const;

  static void Describe(Schema<HingeJoint>& s) {
    s.Field("useSpring", &HingeJoint::useSpring)
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("useMotor", &HingeJoint::useMotor)
        .Field("motor", &HingeJoint::motor_)
        .Field("spring", &HingeJoint::spring_)
        .Field("limits", &HingeJoint::limits_)
        .Base<Joint>();
  }

 private:
  void Build(PhysicsWorld& w) override;
  void Teardown(PhysicsWorld& w) override;
  void Apply();
  void BeforeStep(float dt) override;
  Vector3 builtAnchor_{}, builtAxis_{};
  bool builtAuto_ = true;
  JointSpring spring_;
  JointLimits limits_;
  JointMotor motor_;
  bool appliedUseSpring_ = false, appliedUseLimits_ = false, appliedUseMotor_ = false;
  JointMotor appliedMotor_;
  JointSpring appliedSpring_;
  JointLimits appliedLimits_;
  std::unique_ptr<PlaneHinge> constraint_;
  // The constraint's angles from the bodies' poses, read again only when a
  // body moved or someone else read them from other poses since.
  void ReadAngles();
};

// Pulls the anchors together like a spring once their distance leaves
// [minDistance, maxDistance]; with both 0 the rest length is the distance
// when the joint was made.
class SpringJoint : public Joint {
 public:
  float spring = 10;
  float damper = 0.2f;
  float minDistance = 0;
  float maxDistance = 0;
  float currentDistance() const { return distance_; }

  static void Describe(Schema<SpringJoint>& s) {
    s.Field("spring", &SpringJoint::spring)
        .Field("damper", &SpringJoint::damper)
        .Field("minDistance", &SpringJoint::minDistance)
        .Field("maxDistance", &SpringJoint::maxDistance)
        .Base<Joint>();
  }

 private:
  void Build(PhysicsWorld& w) override;
  void Teardown(PhysicsWorld&) override {}
  void BeforeStep(float dt) override;
  float restLength_ = 0;
  float distance_ = 0;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  Transform* transform() const;
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static Vector3 gravity();
  static void gravity(const Vector3& g);
  // Whether queries report trigger colliders by default (true).
  static bool queriesHitTriggers();
  static void queriesHitTriggers(bool on);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Pushes transform changes made since the last step to the world.
  static void SyncTransforms();

  // Results are sorted by the order the colliders joined the world, so the
  // same world always answers in the same order.
  static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                                           int layerMask = DefaultMask(),
                                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = DefaultMask(),
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = DefaultMask(),
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = DefaultMask(),
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
  }
  // Sorted by distance.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity, int layerMask = DefaultMask(),
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = DefaultMask(),
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                         int layerMask = DefaultMask(),
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, q);
  }
  static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance = kInfinity, int layerMask = DefaultMask(),
                                               QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  static int DefaultMask();
};

}  // namespace engine
