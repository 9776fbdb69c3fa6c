#include "engine/physics/world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine {

// Shared by all worlds, being static. LayersCollide reads a single entry, [a][b], so ignoring a
// pair whichever way round it is asked needs both entries set.
bool PhysicsWorld::ignore_[32][32] = {};
bool PhysicsWorld::queriesHitTriggers_ = true;

namespace {

// User index of a Bullet object: what its user pointer is.
constexpr int kTagBody = 1;
constexpr int kTagCollider = 2;
// Bumped when the layer matrix changes; worlds then redo their pairs.
int matrixGeneration = 0;
constexpr float kContactSlop = 1e-4f;
constexpr float kMaxQueryDistance = 1e5f;
constexpr float kSleepAfter = 0.4f;

// Asked by the pair cache when the bounds of two objects begin to overlap; on false no pair is
// made and the step finds no contact between them. A kept pair is not asked about again, so a
// change of layer, matrix or kinematic state has to take the object out of the world and put it
// back.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    // Triggers are found by their own contact tests; they never push.
    if (a->hasContactResponse() == false || b->hasContactResponse() == false) return false;
    // Neither object can be pushed by the solver, so a contact between them would have no effect.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    // The second user index holds the layer copied at insertion, which can lag behind the object's
    // present one until the next Sync.
    return PhysicsWorld::LayersCollide(a->getUserIndex2(), b->getUserIndex2());
  }
};

btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// World pose of a collider's shape: its object's pose moved by the scaled centre.
void ColliderPose(const Collider& c, const Transform& t, Vector3& p, Quaternion& q) {
  q = t.rotation();
  p = t.position() + q * (c.center() * t.lossyScale());
}

// A body's motion state that counts the writes of its pose, and keeps what
// the last velocity step of a kinematic body saw and gave.
struct BodyMotion final : btDefaultMotionState {
  using btDefaultMotionState::btDefaultMotionState;
  void setWorldTransform(const btTransform& t) override {
    ++writes;
    btDefaultMotionState::setWorldTransform(t);
  }
  std::uint64_t writes = 0;
  // The last step began and ended on one pose, with no write since.
  bool still = false;
  std::uint64_t seenWrites = 0;
  btScalar seenDt = 0;
  btTransform seenPose;
  btVector3 seenVelocity[4];
  // Moves of the compound's children, and the bounds Bullet last gave a
  // kinematic body with what they came from.
  std::uint64_t shapeWrites = 0;
  bool boundsKnown = false;
  const btCollisionShape* boundsShape = nullptr;
  int boundsRevision = 0;
  std::uint64_t boundsShapeWrites = 0;
  btTransform boundsPose;
  btVector3 boundsLo, boundsHi;
};

// Bit for bit: the same bits in give the same bits out.
bool Same(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0; }
bool Same(const btTransform& a, const btTransform& b) {
  return Same(a.getOrigin(), b.getOrigin()) && Same(a.getBasis()[0], b.getBasis()[0]) &&
         Same(a.getBasis()[1], b.getBasis()[1]) && Same(a.getBasis()[2], b.getBasis()[2]);
}
// Bit for bit, padding too: stricter, and one compare of the whole.
template <class T>
bool Whole(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
void Velocities(const btRigidBody& b, btVector3 (&out)[4]) {
  out[0] = b.getLinearVelocity();
  out[1] = b.getAngularVelocity();
  out[2] = b.getInterpolationLinearVelocity();
  out[3] = b.getInterpolationAngularVelocity();
}

}  // namespace

class PhysicsWorld::Dynamics final : public btDiscreteDynamicsWorld {
 public:
  Dynamics(PhysicsWorld& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
           btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {}
  void saveKinematicState(btScalar dt) override { owner_.SaveKinematicState(dt); }
  void updateAabbs() override { owner_.UpdateAabbs(); }
  // Bullet predicts every body's motion here only to sweep those with a
  // continuous-collision threshold ahead; with none set (the game sets none)
  // all that pass leaves behind is each body's hit fraction at one.
  void createPredictiveContacts(btScalar dt) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
        btDiscreteDynamicsWorld::createPredictiveContacts(dt);
        return;
      }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
  }
  // Bullet writes an interpolated pose into each moving body's motion state
  // after a step. Nobody reads those: objects take their poses from the
  // bodies (PullPoses), and a body made kinematic is given its pose again
  // (BodyFlagsChanged) before Bullet reads its state.
  void synchronizeMotionStates() override {}

 private:
  PhysicsWorld& owner_;
};

void PhysicsWorld::SaveKinematicState(btScalar dt) {
  // Bullet turns each kinematic body's move since the last step into its
  // speed. A body that stood still for a whole step and was not written
  // since would get the very result it holds: it is left as it is.
  for (Rigidbody* r : bodies_) {
    if (!r->inWorld_) continue;
    btRigidBody& body = *r->body_;
    if (!body.isKinematicObject() || body.getActivationState() == ISLAND_SLEEPING) continue;
    auto& m = static_cast<BodyMotion&>(*r->motion_);
    if (m.still && m.seenWrites == m.writes && m.seenDt == dt && Whole(body.getWorldTransform(), m.seenPose) &&
        Whole(body.getInterpolationWorldTransform(), m.seenPose) &&
        Whole(body.getLinearVelocity(), m.seenVelocity[0]) && Whole(body.getAngularVelocity(), m.seenVelocity[1]) &&
        Whole(body.getInterpolationLinearVelocity(), m.seenVelocity[2]) &&
        Whole(body.getInterpolationAngularVelocity(), m.seenVelocity[3]))
      continue;
    const btTransform from = body.getInterpolationWorldTransform();
    body.saveKinematicState(dt);
    m.seenPose = body.getWorldTransform();
    m.still = Same(from, m.seenPose);
    m.seenWrites = m.writes;
    m.seenDt = dt;
    Velocities(body, m.seenVelocity);
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) {
  // A layer outside the matrix collides with everything; QueryAccepts treats such a layer the
  // other way and refuses it.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return !ignore_[a][b];
}

void PhysicsWorld::UpdateAabbs() {
  // Bullet's pass as it stands, except that a kinematic body on the pose and
  // shape its bounds were made from is given those bounds again.
  btCollisionObjectArray& objects = world_->getCollisionObjectArray();
  btBroadphaseInterface* broadphase = world_->getBroadphase();
  const bool all = world_->getForceUpdateAllAabbs();
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* o = objects[i];
    if (!all && !o->isActive()) continue;
    if (o->getUserIndex() != kTagBody || !o->isKinematicObject()) {
      world_->updateSingleAabb(o);
      continue;
    }
    auto& r = *static_cast<Rigidbody*>(o->getUserPointer());
    auto& m = static_cast<BodyMotion&>(*r.motion_);
    const btCollisionShape* shape = o->getCollisionShape();
    const int revision = shape == r.compound_.get() ? r.compound_->getUpdateRevision() : 0;
    if (m.boundsKnown && m.boundsShape == shape && m.boundsRevision == revision && m.boundsShapeWrites == m.shapeWrites &&
        Whole(o->getWorldTransform(), m.boundsPose)) {
      broadphase->setAabb(o->getBroadphaseHandle(), m.boundsLo, m.boundsHi, world_->getDispatcher());
      continue;
    }
    world_->updateSingleAabb(o);
    const btBroadphaseProxy* h = o->getBroadphaseHandle();
    m.boundsKnown = h && o->isStaticObject();  // bounds of any size are taken as they are
    if (!m.boundsKnown) continue;
    m.boundsShape = shape;
    m.boundsRevision = revision;
    m.boundsShapeWrites = m.shapeWrites;
    m.boundsPose = o->getWorldTransform();
    m.boundsLo = h->m_aabbMin;
    m.boundsHi = h->m_aabbMax;
  }
}

PhysicsWorld::PhysicsWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<Dynamics>(*this, dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<PairFilter>();
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setGravity(ToBt(gravity));
  // Statics and triggers update their bounds when they move (see PushPoses).
  world_->setForceUpdateAllAabbs(false);
  // Bodies pushed out of one another (a limb the animation drove into a wall,
  // a body let go inside another) separate without gaining speed: overlap of
  // any depth is resolved apart from the velocities, so nobody is flung.
  world_->getSolverInfo().m_splitImpulse = 1;
  world_->getSolverInfo().m_splitImpulsePenetrationThreshold = -1e30f;
  // Fighters' joints and contacts settle in fewer passes than Bullet's ten;
  // the solver is the largest share of a fight's step.
  world_->getSolverInfo().m_numIterations = 7;
  // A body slow for 0.4 s sleeps (Bullet waits 2 s): the dead and what they
  // dropped stop costing steps soon after they come to rest. Any push, speed
  // or contact of a moving body wakes it.
  gDeactivationTime = kSleepAfter;
  matrixSeen_ = matrixGeneration;
}

PhysicsWorld::~PhysicsWorld() {
  // Components outlive nothing here: they hold the world. Anything left is
  // only unlinked from Bullet.
  for (Joint* j : joints_)
    if (j->built_) j->Teardown(*this);
  // Bodies go after the joints, because a Bullet constraint refers to the bodies it links.
  for (Rigidbody* b : bodies_)
    if (b->inWorld_) world_->removeRigidBody(b->body_.get());
  for (Collider* c : colliders_)
    if (c->inWorld_) world_->removeCollisionObject(c->standalone_.get());
}

std::shared_ptr<PhysicsWorld> PhysicsWorld::For(Engine& engine) {
  // The engine owns the world: it goes when the engine goes and the
  // components that hold it have gone.
  return engine.ctx<PhysicsWorld>([&engine] {
    auto w = std::make_shared<PhysicsWorld>();
    // The stages capture a plain pointer and so do not keep the world alive; they must not run
    // once it has gone.
    PhysicsWorld* world = w.get();
    engine.AddStage(Stage::Input, [world] { world->NewFrame(); }, StageOrder::kPhysicsFrame);
    Engine* e = &engine;
    engine.AddStage(Stage::PhysicsStep, [world, e] { world->Step(e->fixedDeltaTime); });
    return w;
  });
}

PhysicsWorld* PhysicsWorld::Current() {
  // Every query asks: no count is taken once the world exists.
  Engine& engine = Engine::Current();
  if (PhysicsWorld* w = engine.findCtxPtr<PhysicsWorld>()) return w;
  return For(engine).get();
}

// ---- registration -----------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  if (std::find(colliders_.begin(), colliders_.end(), &c) != colliders_.end()) return;
  // The number is given on first joining and kept if the collider leaves and returns, so its
  // contact keys and its place in sorted results stay the same. 0 means not numbered yet.
  if (c.order_ == 0) c.order_ = nextOrder_++;
  colliders_.push_back(&c);
  c.transform().AddListener(c.watch_);
  // Both queues are needed: Sync makes the shape from pending_ before it handles attach_, and
  // InsertStandalone turns away a collider that has no shape.
  if (!c.queued_) Queue(c);
  Reattach(c);
}

// Only notes that the collider must look for its body again. The search waits for
// RebuildAttachments, so several requests in between cost one search.
void PhysicsWorld::Reattach(Collider& c) {
  if (c.attachQueued_) return;
  c.attachQueued_ = true;
  attach_.push_back(&c);
}

// Test queued_ before calling. A collider listed twice would leave one entry behind when
// RemoveCollider erases the first it finds.
void PhysicsWorld::Queue(Collider& c) {
  c.queued_ = true;
  pending_.push_back(&c);
}

// Takes the collider out of each list that points to it. With deliver set, scripts hear the exits
// of its open contacts and a living body is rebuilt at once; without it the contacts are dropped
// in silence and the body is only patched and marked dirty.
void PhysicsWorld::RemoveCollider(Collider& c, bool deliver) {
  auto it = std::find(colliders_.begin(), colliders_.end(), &c);
  if (it == colliders_.end()) return;
  colliders_.erase(it);
  // Triggers may still list this collider in touching_. The new epoch makes them test again before
  // they read that list.
  ++epoch_;
  Transform::RemoveListener(c.watch_);
  if (c.queued_) {
    pending_.erase(std::find(pending_.begin(), pending_.end(), &c));
    c.queued_ = false;
  }
  if (c.attachQueued_) {
    attach_.erase(std::find(attach_.begin(), attach_.end(), &c));
    c.attachQueued_ = false;
  }
  // Exits go out before the link to the body is cut below. The collider has already left
  // colliders_, so DeliverExitsOf holds it in leaving_ while the hooks run.
  if (deliver)
    DeliverExitsOf(c);
  else
    DropPairsOf(c);
  if (c.inWorld_) ExtractStandalone(c);
  if (Rigidbody* b = c.attached_) {
    auto& v = b->colliders_;
    auto at = std::find(v.begin(), v.end(), &c);
    if (at != v.end()) {
      if (b->alive() && deliver) {
        v.erase(at);
        // The compound points at the leaving collider's shape, so it is refilled now and not at
        // the next Sync, by which time that shape may be gone.
        RebuildBody(*b);
      } else {
        // Being freed: unlink the child the way the compound does (the last
        // one takes its place); the body is rebuilt before it is used again.
        const auto index = static_cast<std::size_t>(at - v.begin());
        // Until RebuildBody has run, the list can hold more colliders than the compound has
        // children, hence the check on the count.
        if (b->compound_ && static_cast<int>(index) < b->compound_->getNumChildShapes())
          b->compound_->removeChildShapeByIndex(static_cast<int>(index));
        // Mirrors the compound's swap. With children 0 1 2 3 and index 1 removed, child 3 takes
        // place 1 in both lists and its childIndex_ becomes 1.
        v[index] = v.back();
        v.pop_back();
        if (index < v.size()) v[index]->childIndex_ = static_cast<int>(index);
        b->shapeDirty_ = true;
        // With its last collider gone the body waits outside the world on the empty shape.
        // RebuildBody puts it back if it still takes part.
        if (v.empty() && b->body_) {
          if (b->inWorld_) ExtractBody(*b);
          b->body_->setCollisionShape(b->empty_.get());
        }
      }
    }
  }
  c.attached_ = nullptr;
  c.childIndex_ = -1;
}

// The Bullet body is not made here but by RebuildBody in the next Sync. Colliders below are queued
// again because BodyOf takes the nearest body above, and that may now be this one.
void PhysicsWorld::AddBody(Rigidbody& b) {
  if (std::find(bodies_.begin(), bodies_.end(), &b) != bodies_.end()) return;
  bodies_.push_back(&b);
  b.shapeDirty_ = true;
  // The colliders below it may move into it.
  for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->world_.get() == this && c->watch_.watched()) Reattach(*c);
}

// Cuts the links in order: joints are torn down while the body is still in the world, then the
// body leaves Bullet, then its colliders are queued to find another body or stand alone.
void PhysicsWorld::RemoveBody(Rigidbody& b) {
  auto it = std::find(bodies_.begin(), bodies_.end(), &b);
  if (it == bodies_.end()) return;
  bodies_.erase(it);
  for (Joint* j : joints_)
    if (j->own_ == &b || j->other_ == &b) {
      if (j->built_) j->Teardown(*this);
      j->built_ = false;
      // The joint stays registered, and Step tries to build it again.
      j->needsBuild_ = true;
      if (j->own_ == &b) j->own_ = nullptr;
      if (j->other_ == &b) j->other_ = nullptr;
    }
  if (b.inWorld_) ExtractBody(b);
  // Its colliders (and the triggers riding on it) look for a body above.
  for (Collider* c : b.colliders_) {
    c->attached_ = nullptr;
    c->childIndex_ = -1;
    Reattach(*c);
  }
  // b.colliders_ lists solid colliders only. A trigger points at its body through attached_ alone,
  // so finding those takes a walk over the whole list.
  for (Collider* c : colliders_)
    if (c->attached_ == &b) {
      c->attached_ = nullptr;
      Reattach(*c);
    }
  b.colliders_.clear();
}

void PhysicsWorld::AddJoint(Joint& j) {
  if (std::find(joints_.begin(), joints_.end(), &j) != joints_.end()) return;
  joints_.push_back(&j);
  // The constraint is left to Step, since the bodies it links may not be in Bullet yet.
  j.needsBuild_ = true;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  auto it = std::find(joints_.begin(), joints_.end(), &j);
  if (it == joints_.end()) return;
  joints_.erase(it);
  if (j.built_) j.Teardown(*this);
  j.built_ = false;
  j.own_ = j.other_ = nullptr;
}

// ---- Bullet objects -----------------------------------------------------------

void PhysicsWorld::InsertBody(Rigidbody& b) {
  if (b.inWorld_ || !b.body_) return;
  // Whatever joins or leaves raises epoch_, which voids the stored touching_ list of each trigger.
  ++epoch_;
  b.addedLayer_ = b.gameObject().layer();
  // The layer must be in place before addRigidBody, as PairFilter may be asked about the body as
  // soon as its bounds enter the broadphase.
  b.body_->setUserIndex2(b.addedLayer_);
  // Group 1 with mask -1 passes Bullet's default group test in casts. Layers are judged by
  // PairFilter and QueryAccepts instead.
  world_->addRigidBody(b.body_.get(), 1, -1);
  b.body_->setGravity(b.useGravity_ && !b.isKinematic_ ? ToBt(gravity) : btVector3(0, 0, 0));
  b.inWorld_ = true;
}

void PhysicsWorld::ExtractBody(Rigidbody& b) {
  if (!b.inWorld_) return;
  ++epoch_;
  world_->removeRigidBody(b.body_.get());
  b.inWorld_ = false;
}

void PhysicsWorld::InsertStandalone(Collider& c) {
  if (c.inWorld_ || !c.hasShape_) return;
  ++epoch_;
  if (!c.standalone_) {
    c.standalone_ = std::make_unique<btCollisionObject>();
    c.standalone_->setUserPointer(&c);
    c.standalone_->setUserIndex(kTagCollider);
  }
  auto* o = c.standalone_.get();
  o->setCollisionShape(c.shape_.get());
  o->setCollisionFlags(c.isTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT
                                    : btCollisionObject::CF_STATIC_OBJECT);
  o->forceActivationState(ISLAND_SLEEPING);
  Vector3 p;
  Quaternion q;
  ColliderPose(c, c.owner().transform(), p, q);
  o->setWorldTransform(Pose(p, q));
  c.lastPos_ = p;
  c.lastRot_ = q;
  c.addedLayer_ = c.gameObject().layer();
  o->setUserIndex2(c.addedLayer_);
  world_->addCollisionObject(o, 1, -1);
  c.inWorld_ = true;
  if (c.isTrigger_) triggers_.push_back(&c);
}

void PhysicsWorld::ExtractStandalone(Collider& c) {
  if (!c.inWorld_) return;
  ++epoch_;
  world_->removeCollisionObject(c.standalone_.get());
  c.inWorld_ = false;
  // Searched whatever isTrigger_ says now, because the flag may have changed since the collider
  // was inserted.
  if (auto it = std::find(triggers_.begin(), triggers_.end(), &c); it != triggers_.end()) triggers_.erase(it);
}

void PhysicsWorld::SyncColliderShape(Collider& c) {
  // Runs for queued colliders only: something about them changed.
  const Vector3 scale = c.owner().transform().lossyScale();
  const glm::vec4 key = c.ShapeKey();
  if (c.hasShape_ && key == c.builtKey_ && c.center_ == c.builtCenter_ && c.isTrigger_ == c.builtTrigger_ &&
      scale == c.builtScale_)
    return;
  const bool shapeChanged = !c.hasShape_ || key != c.builtKey_ || scale != c.builtScale_;
  if (c.isTrigger_ != c.builtTrigger_) Reattach(c);
  if (c.attached_ && c.childIndex_ >= 0) c.attached_->shapeDirty_ = true;
  const bool wasIn = c.inWorld_;
  if (wasIn) ExtractStandalone(c);
  if (shapeChanged) {
    c.shape_ = c.MakeShape(scale);
    c.hasShape_ = true;
  }
  c.builtKey_ = key;
  c.builtScale_ = scale;
  c.builtCenter_ = c.center_;
  c.builtTrigger_ = c.isTrigger_;
  if (wasIn) InsertStandalone(c);
}

// Walks up from the collider's own object, so the nearest body registered in this world wins. Null
// means that the collider stands alone.
Rigidbody* PhysicsWorld::BodyOf(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (auto* r = dynamic_cast<Rigidbody*>(comp.get()))
        if (r->world_.get() == this && std::find(bodies_.begin(), bodies_.end(), r) != bodies_.end()) return r;
  return nullptr;
}

void PhysicsWorld::RebuildAttachments() {
  // Only the queued colliders: a bullet joining a level looks at itself, not
  // at every wall.
  std::vector<Collider*> queued;
  // Nothing in the loop may call Reattach: an entry added meanwhile would be lost in the clear at
  // the end, with its attachQueued_ still set.
  queued.swap(attach_);
  for (Collider* c : queued) {
    c->attachQueued_ = false;
    Rigidbody* body = BodyOf(*c);
    // A trigger remembers its body in attached_, which the contact rules need, but it stays an
    // object of its own and never becomes a child of the compound.
    const bool solid = body && !c->isTrigger_;
    if (Rigidbody* old = c->attached_) {
      auto& v = old->colliders_;
      auto at = std::find(v.begin(), v.end(), c);
      if (at != v.end() && (old != body || !solid)) {
        v.erase(at);
        old->shapeDirty_ = true;
      }
    }
    c->attached_ = body;
    if (!solid) {
      c->childIndex_ = -1;
      InsertStandalone(*c);
      continue;
    }
    ExtractStandalone(*c);
    auto& v = body->colliders_;
    if (std::find(v.begin(), v.end(), c) == v.end()) {
      // In the order they joined, as the compound's children.
      v.insert(std::upper_bound(v.begin(), v.end(), c,
                                [](const Collider* x, const Collider* y) { return x->order_ < y->order_; }),
               c);
      body->shapeDirty_ = true;
    }
  }
  attach_.swap(queued);  // keeps the capacity
  attach_.clear();
}

void PhysicsWorld::RebuildBody(Rigidbody& b) {
  b.shapeDirty_ = false;
  b.shapeMoved_ = true;
  const bool wasIn = b.inWorld_;
  ExtractBody(b);
  const Transform& t = b.transform();
  const Vector3 pos = t.position();
  const Quaternion rot = t.rotation();
  if (!b.body_) {
    b.compound_ = std::make_unique<btCompoundShape>(false);
    b.empty_ = std::make_unique<btEmptyShape>();
    b.motion_ = std::make_unique<BodyMotion>(Pose(pos, rot));
    btRigidBody::btRigidBodyConstructionInfo info(b.mass_, b.motion_.get(), b.empty_.get());
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(kTagBody);
    b.body_->setFlags(b.body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body_->setWorldTransform(Pose(pos, rot));
    b.body_->setInterpolationWorldTransform(Pose(pos, rot));
    b.lastPos_ = pos;
    b.lastRot_ = rot;
  }
  auto& compound = *b.compound_;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  const Quaternion inv = glm::inverse(rot);
  for (std::size_t i = 0; i < b.colliders_.size(); ++i) {
    Collider* c = b.colliders_[i];
    Vector3 p;
    Quaternion q;
    ColliderPose(*c, c->owner().transform(), p, q);
    c->lastPos_ = inv * (p - pos);
    c->lastRot_ = inv * q;
    c->childPose_ = c->transform().poseVersion();
    c->childIndex_ = static_cast<int>(i);
    compound.addChildShape(Pose(c->lastPos_, c->lastRot_), c->shape_.get());
  }
  b.body_->setCollisionShape(b.colliders_.empty() ? static_cast<btCollisionShape*>(b.empty_.get()) : b.compound_.get());
  b.ApplyFlags();
  if (wasIn || b.participating()) InsertBody(b);
}

// The body goes out and in again because PairFilter's answer depends on whether it is kinematic,
// and pairs already kept would not be asked about again.
void PhysicsWorld::BodyFlagsChanged(Rigidbody& b) {
  if (!b.body_) return;
  const bool wasIn = b.inWorld_;
  ExtractBody(b);
  // Keep the body where its object is now.
  const Transform& t = b.transform();
  btTransform pose = Pose(t.position(), t.rotation());
  b.body_->setWorldTransform(pose);
  // Bullet derives a kinematic body's velocity from the gap between this pose and the current one.
  // Making them equal gives a body that has just become kinematic no speed.
  b.body_->setInterpolationWorldTransform(pose);
  b.motion_->setWorldTransform(pose);
  b.lastPos_ = t.position();
  b.lastRot_ = t.rotation();
  b.ApplyFlags();
  if (wasIn) InsertBody(b);
}

void PhysicsWorld::RefreshGravity() {
  for (Rigidbody* b : bodies_)
    if (b->inWorld_) {
      b->body_->setGravity(b->useGravity_ && !b->isKinematic_ ? ToBt(gravity) : btVector3(0, 0, 0));
      // A sleeping body would stay where it is under the new gravity, so it is woken.
      b->body_->activate(true);
    }
}

// ---- stepping -----------------------------------------------------------------

void PhysicsWorld::Sync(bool force) {
  // A query passes false and skips the work if a sync has run since frameSynced_ was last cleared,
  // so moves made in between are not seen by it. Step passes true to take them in.
  if (!force && frameSynced_) return;
  frameSynced_ = true;
  // The matrix is shared, so each world compares the generation it last saw. An addedLayer_ of -1
  // differs from the object's real layer and makes PushPoses and PushStandalone re-insert the
  // object.
  if (matrixSeen_ != matrixGeneration) {
    matrixSeen_ = matrixGeneration;
    ++epoch_;
    for (Rigidbody* b : bodies_)
      if (b->inWorld_) b->addedLayer_ = -1;
    for (Collider* c : colliders_)
      if (c->inWorld_) {
        c->addedLayer_ = -1;
        // PushStandalone looks at queued colliders only, so a static one has to be queued to be
        // inserted again.
        if (!c->queued_) Queue(*c);
      }
  }
  // The order matters: attaching needs finished shapes, attaching marks bodies dirty for the
  // rebuild, and the rebuild numbers the children that PushPoses moves.
  for (std::size_t i = 0; i < pending_.size(); ++i) SyncColliderShape(*pending_[i]);
  if (!attach_.empty()) RebuildAttachments();
  for (Rigidbody* b : bodies_)
    if (b->shapeDirty_ || !b->body_) RebuildBody(*b);
  PushPoses();
  // Cleared last, so a collider that changes during the sync is not listed twice while PushPoses
  // still walks pending_.
  for (Collider* c : pending_) c->queued_ = false;
  pending_.clear();
}

void PhysicsWorld::PushPoses() {
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    // A layer change redoes the body's pairs.
    if (b->owner().layer() != b->addedLayer_) {
      ExtractBody(*b);
      InsertBody(*b);
    }
    const Transform& t = b->owner().transform();
    const Vector3 pos = t.position();
    const Quaternion rot = t.rotation();
    btRigidBody& body = *b->body_;
    if (b->isKinematic_) {
      // A kinematic body the game did not move keeps its pose (and no speed).
      if (pos != b->lastPos_ || rot != b->lastRot_) {
        b->motion_->setWorldTransform(Pose(pos, rot));
        body.setWorldTransform(Pose(pos, rot));
        world_->updateSingleAabb(&body);
      }
    } else if (pos != b->lastPos_ || rot != b->lastRot_) {
      // Moved by the game since the last step: place the body there.
      btTransform pose = Pose(pos, rot);
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      b->motion_->setWorldTransform(pose);
      body.activate(true);
      world_->updateSingleAabb(&body);
    }
    b->lastPos_ = pos;
    b->lastRot_ = rot;
    // Colliders on child objects follow them within the compound.
    if (!b->colliders_.empty()) {
      bool changed = false;
      const Quaternion inv = glm::inverse(rot);
      for (Collider* c : b->colliders_) {
        if (&c->owner() == &b->owner() && c->center_ == c->builtCenter_) continue;
        // A child below the body's object changes version whenever either moves.
        const std::uint64_t version = c->owner().transform().poseVersion();
        if (version == c->childPose_) continue;
        Vector3 p;
        Quaternion q;
        ColliderPose(*c, c->owner().transform(), p, q);
        c->childPose_ = version;
        Vector3 lp = inv * (p - pos);
        Quaternion lq = inv * q;
        if (lp == c->lastPos_ && lq == c->lastRot_) continue;
        c->lastPos_ = lp;
        c->lastRot_ = lq;
        b->compound_->updateChildTransform(c->childIndex_, Pose(lp, lq), false);
        changed = true;
      }
      if (changed) {
        b->shapeMoved_ = true;
        ++static_cast<BodyMotion&>(*b->motion_).shapeWrites;
        b->compound_->recalculateLocalAabb();
        world_->updateSingleAabb(&body);
      }
    }
  }
  PushStandalone();
}

void PhysicsWorld::PushStandalone() {
  // Only queued colliders: most of a level never moves and costs nothing here.
  for (Collider* c : pending_) {
    if (!c->inWorld_) continue;
    if (c->owner().layer() != c->addedLayer_) {
      ExtractStandalone(*c);
      InsertStandalone(*c);
      continue;
    }
    Vector3 p;
    Quaternion q;
    ColliderPose(*c, c->owner().transform(), p, q);
    if (p == c->lastPos_ && q == c->lastRot_) continue;
    c->lastPos_ = p;
    c->lastRot_ = q;
    c->movedPass_ = pass_;
    if (!c->attached_) stripDirty_ = true;
    if (!c->isTrigger_) ++epoch_;  // a static collider moved: every trigger tests again
    c->standalone_->setWorldTransform(Pose(p, q));
    world_->updateSingleAabb(c->standalone_.get());
  }
}

void PhysicsWorld::PullPoses() {
  // Parents first: a body below another body's object is placed after the
  // parent moved it, so a resting child under a moving parent is written too
  // and stays where Bullet has it.
  pull_.clear();
  constexpr int kCounted = 16;  // deeper bodies than this are sorted the slow way
  std::size_t perDepth[kCounted + 1] = {};
  int deepest = 0;
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_ || b->isKinematic_) continue;
    int depth = 0;
    for (const Transform* t = b->owner().transform().parent(); t; t = t->parent()) ++depth;
    pull_.push_back({depth, b});
    deepest = std::max(deepest, depth);
    ++perDepth[std::min(depth, kCounted)];
  }
  if (deepest > kCounted) {
    std::stable_sort(pull_.begin(), pull_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  } else if (deepest > 0) {
    // Stable by depth, as a sort would leave them: one count per depth.
    std::size_t at = 0;
    for (int d = 0; d <= deepest; ++d) {
      const std::size_t n = perDepth[d];
      perDepth[d] = at;
      at += n;
    }
    pullSorted_.resize(pull_.size());
    for (const auto& e : pull_) pullSorted_[perDepth[e.first]++] = e;
    pull_.swap(pullSorted_);
  }
  for (auto& [depth, b] : pull_) {
    const btTransform& pose = b->body_->getWorldTransform();
    Transform& t = b->owner().transform();
    // Neither Bullet, the game nor a parent written above moved it since the
    // last write (a body at rest): its object is where Bullet has it.
    if (t.poseVersion() == b->pulledPose_) {
      if (SameBits(pose, b->pulledBits_)) continue;
      if (FromBt(pose.getOrigin()) == b->pulledPos_ && FromBt(pose.getRotation()) == b->pulledRot_) {
        KeepBits(pose, b->pulledBits_);
        continue;
      }
    }
    b->pulledPos_ = FromBt(pose.getOrigin());
    b->pulledRot_ = FromBt(pose.getRotation());
    KeepBits(pose, b->pulledBits_);
    t.position(b->pulledPos_);
    t.rotation(b->pulledRot_);
  }
  for (auto& [depth, b] : pull_) {
    const Transform& t = b->owner().transform();
    b->lastPos_ = t.position();
    b->lastRot_ = t.rotation();
    b->pulledPose_ = t.poseVersion();
  }
}

// One fixed step. Hooks run last, after the poses have been written back, so scripts see where
// things ended up.
void PhysicsWorld::Step(float dt) {
  Sync(true);
  for (std::size_t i = 0; i < joints_.size(); ++i) {
    Joint& j = *joints_[i];
    // A built joint that asks for a rebuild is torn down here and built anew below in the same
    // step.
    if (j.needsBuild_ && j.built_) {
      j.Teardown(*this);
      j.built_ = false;
    }
    if (!j.built_) {
      j.own_ = nullptr;
      j.other_ = nullptr;
      Rigidbody* own = j.GetComponent<Rigidbody>();
      if (!own || !own->inWorld_) continue;
      Rigidbody* other = j.connectedBody.get();
      // A joint whose own body or connected body is not in the world is passed over and tried
      // again in the next step. With no connected body set, other_ stays null and the joint is
      // built on its own body alone. A joint that connects a body to itself is not built.
      if (other && (!other->inWorld_ || other->world_.get() != this)) continue;
      if (other == own) continue;
      j.own_ = own;
      j.other_ = other;
      j.Build(*this);
      j.built_ = true;
      j.needsBuild_ = false;
    }
    j.BeforeStep(dt);
  }
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_ || b->isKinematic_) continue;
    btRigidBody& body = *b->body_;
    if (!body.isActive()) continue;
    // Drag as a per-step factor, as the game's tuning expects.
    if (b->drag_ > 0) body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + b->drag_ * dt)));
    if (b->angularDrag_ > 0)
      body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + b->angularDrag_ * dt)));
  }
  // With 0 substeps Bullet advances by dt in one go and keeps no left-over time; the fixed step
  // has already been chosen by the engine.
  world_->stepSimulation(dt, 0, dt);
  PullPoses();
  PushStandalone();
  DeliverTriggers();
}

// ---- trigger contacts -----------------------------------------------------------

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagCollider) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() == kTagBody) {
    auto* b = static_cast<Rigidbody*>(o->getUserPointer());
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < b->colliders_.size())
      return b->colliders_[static_cast<std::size_t>(childIndex)];
    // Without a usable child index the answer is clear only if the body has one collider; with
    // several the result is null.
    if (b->colliders_.size() == 1) return b->colliders_[0];
  }
  return nullptr;
}

namespace {

// Gathers what one trigger touches in Bullet's contact test. Results come per contact point, so a
// collider can appear more than once; FindTriggerPairs removes the doubles.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  std::vector<Collider*> found;
  explicit ContactCollector(const btCollisionObject* s) : self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject != self; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > kContactSlop) return 0;
    const bool firstIsSelf = w0->getCollisionObject() == self;
    const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
    // The wrapper knows the index when it stands for a child of a compound; otherwise the index
    // reported for that side is used.
    int index = other->m_index >= 0 ? other->m_index : (firstIsSelf ? index1 : index0);
    if (Collider* c = PhysicsWorld::ColliderOf(other->getCollisionObject(), index)) found.push_back(c);
    return 0;
  }
};

}  // namespace

void PhysicsWorld::FindTriggerPairs(Contacts& out) {
  // A pair needs a body, so a trigger of no body is tested only where some
  // body's bounds reach it: the queries below find nothing else to keep.
  passBounds_.clear();
  movedBounds_.clear();
  btScalar widest = 0;
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    // Any other bits count as a move: the tests near it are made again.
    const btTransform& pose = b->body_->getWorldTransform();
    if (SameBits(pose, b->passBits_)) {
      b->movedThisPass_ = b->shapeMoved_;
    } else {
      b->movedThisPass_ = true;
      KeepBits(pose, b->passBits_);
    }
    b->shapeMoved_ = false;
    if (b->colliders_.empty()) continue;
    if (const btBroadphaseProxy* h = b->body_->getBroadphaseHandle()) {
      passBounds_.push_back({h->m_aabbMin, h->m_aabbMax});
      widest = std::max(widest, h->m_aabbMax.x() - h->m_aabbMin.x());
      if (b->movedThisPass_) movedBounds_.push_back({h->m_aabbMin, h->m_aabbMax});
    }
  }
  for (Collider* t : triggers_)
    if (t->movedPass_ == pass_) {
      btVector3 lo, hi;
      t->shape_->getAabb(t->standalone_->getWorldTransform(), lo, hi);
      movedBounds_.push_back({lo, hi});
    }
  // A trigger's last test stands while nothing joined, left or changed, it
  // did not move, nothing that moved reaches it and nothing it touched moved.
  // The trigger's bounds are read once, and only when a test needs them.
  struct TriggerBounds {
    const Collider& t;
    bool read = false;
    btVector3 lo, hi;
    void Read() {
      if (read) return;
      t.shape_->getAabb(t.standalone_->getWorldTransform(), lo, hi);
      read = true;
    }
  };
  auto unchanged = [&](TriggerBounds& b) {
    const Collider& t = b.t;
    if (t.touchingEpoch_ != epoch_ || t.movedPass_ == pass_) return false;
    if (t.attached_ && t.attached_->movedThisPass_) return false;
    for (const Collider* o : t.touching_)
      if (o->movedPass_ == pass_ || (o->attached_ && o->attached_->movedThisPass_)) return false;
    b.Read();
    for (const Bounds& m : movedBounds_)
      if (TestAabbAgainstAabb2(b.lo, b.hi, m.lo, m.hi)) return false;
    return true;
  };
  SortBodyBounds();
  auto nearBody = [&](TriggerBounds& b) {
    b.Read();
    // Only bounds starting within the widest body of lo.x can reach it.
    auto it = std::lower_bound(bodyBounds_.begin(), bodyBounds_.end(), b.lo.x() - widest,
                               [](const Bounds& x, btScalar v) { return x.lo.x() < v; });
    for (; it != bodyBounds_.end() && it->lo.x() <= b.hi.x(); ++it)
      if (TestAabbAgainstAabb2(b.lo, b.hi, it->lo, it->hi)) return true;
    return false;
  };
  for (Collider* t : triggers_) {
    TriggerBounds bounds{*t};
    if (!t->attached_ && !nearBody(bounds)) continue;
    if (!unchanged(bounds)) {
      if (!TouchingTrigger(*t, t->touching_)) {
        ContactCollector cb(t->standalone_.get());
        world_->contactTest(t->standalone_.get(), cb);
        t->touching_ = std::move(cb.found);
      }
      t->touchingEpoch_ = epoch_;
    }
    for (Collider* o : t->touching_) {
      if (o == t || !o->participating() || o->world_.get() != this) continue;
      // Reported only when a body takes part, and never within one body.
      if (!t->attached_ && !o->attached_) continue;
      if (t->attached_ && t->attached_ == o->attached_) continue;
      if (!LayersCollide(t->owner().layer(), o->owner().layer())) continue;
      Collider* a = t->order_ < o->order_ ? t : o;
      Collider* b = a == t ? o : t;
      out.push_back({PairKey{a->order_, b->order_}, Pair{a, b}});
    }
  }
  ++pass_;
  std::sort(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
  out.erase(std::unique(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key == y.key; }),
            out.end());
}

void PhysicsWorld::SortBodyBounds() {
  // Bodies move little between two passes: taken in the order the last pass
  // sorted them into, they are mostly in order already. When bodies joined or
  // left, the order is made again.
  const std::size_t n = passBounds_.size();
  if (boundsOrder_.size() != n) {
    boundsOrder_.resize(n);
    for (std::size_t i = 0; i < n; ++i) boundsOrder_[i] = static_cast<std::uint32_t>(i);
    std::sort(boundsOrder_.begin(), boundsOrder_.end(), [&](std::uint32_t x, std::uint32_t y) {
      return passBounds_[x].lo.x() < passBounds_[y].lo.x();
    });
  }
  bodyBounds_.resize(n);
  for (std::size_t i = 0; i < n; ++i) bodyBounds_[i] = passBounds_[boundsOrder_[i]];
  for (std::size_t i = 1; i < n; ++i) {
    if (!(bodyBounds_[i].lo.x() < bodyBounds_[i - 1].lo.x())) continue;
    const Bounds x = bodyBounds_[i];
    const std::uint32_t at = boundsOrder_[i];
    std::size_t j = i;
    for (; j > 0 && x.lo.x() < bodyBounds_[j - 1].lo.x(); --j) {
      bodyBounds_[j] = bodyBounds_[j - 1];
      boundsOrder_[j] = boundsOrder_[j - 1];
    }
    bodyBounds_[j] = x;
    boundsOrder_[j] = at;
  }
}

// A binary search, so contacts_ must be sorted by key whenever this is called.
bool PhysicsWorld::HasContact(const PairKey& key) const {
  auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                             [](const Contact& c, const PairKey& k) { return c.key < k; });
  return it != contacts_.end() && it->key == key;
}

void PhysicsWorld::DeliverTriggers() {
  now_.clear();
  FindTriggerPairs(now_);
  std::vector<Event> events;
  events.swap(events_);  // the scratch's capacity, safe if a hook came back here
  events.clear();
  // Both lists are sorted: one walk finds what ended, began and stayed.
  std::size_t i = 0;
  for (const Contact& old : contacts_) {
    while (i < now_.size() && now_[i].key < old.key) ++i;
    if (i == now_.size() || now_[i].key != old.key) events.push_back({2, old.key, old.pair});
  }
  i = 0;
  for (const Contact& c : now_) {
    while (i < contacts_.size() && contacts_[i].key < c.key) ++i;
    const bool stayed = i < contacts_.size() && contacts_[i].key == c.key;
    events.push_back({stayed ? 1 : 0, c.key, c.pair});
  }
  contacts_.swap(now_);
  const std::uint64_t current = ++contactsChanged_;
  for (const Event& e : events) {
    // A hook may have switched a collider off: its pairs are gone already.
    if (e.kind != 2 && contactsChanged_ != current && !HasContact(e.key)) continue;
    if (e.kind == 2 && (!Alive(e.pair.a) || !Alive(e.pair.b))) continue;
    Deliver(e.pair, e.kind);
  }
  events_.swap(events);
}

// Compares addresses without following them, so it can be asked about a collider that has gone.
// leaving_ covers those whose exits are being sent.
bool PhysicsWorld::Alive(const Collider* c) const {
  return std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end() ||
         std::find(leaving_.begin(), leaving_.end(), c) != leaving_.end();
}

namespace {
// Indexed by Event::kind, as are the names in Deliver, so the three orders must match.
constexpr unsigned kKindHooks[] = {kHookTriggerEnter, kHookTriggerStay, kHookTriggerExit};

// The receivers of one delivery; most contacts have one or two. Plain
// pointers do: a component is freed only at the end of a frame or with its
// scene, never while the hooks of a step run.
class Receivers {
 public:
  void push(MonoBehaviour* m) {
    if (n_ < kInline)
      inline_[n_] = m;
    else
      more_.push_back(m);
    ++n_;
  }
  std::size_t size() const { return n_; }
  MonoBehaviour* operator[](std::size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

 private:
  static constexpr std::size_t kInline = 8;
  MonoBehaviour* inline_[kInline];
  std::vector<MonoBehaviour*> more_;
  std::size_t n_ = 0;
};
}  // namespace

unsigned PhysicsWorld::ReceiverHooks(Collider& c) {
  // A destroyed component stops being alive (checked at delivery) and is
  // freed later, so the list is redone when something was added or taken off
  // anywhere or the collider rides on another body.
  const std::uint64_t added = GameObject::componentsAdded();
  const std::uint64_t gone = GameObject::componentsRemoved();
  if (c.receiversSeen_ != added || c.receiversGone_ != gone || c.receiversBody_ != c.attached_) {
    unsigned hooks = 0;
    c.receivers_.clear();
    auto visit = [&](GameObject& go) {
      for (const auto& comp : go.components()) {
        if (!comp->componentType().isScript()) continue;
        hooks |= comp->componentType().hooks();
        if (comp->componentType().hooks() & kHookTrigger) c.receivers_.push_back(static_cast<MonoBehaviour*>(comp.get()));
      }
    };
    visit(c.owner());
    if (Rigidbody* b = c.attached_; b && &b->gameObject() != &c.owner()) visit(b->gameObject());
    c.receiverHooks_ = hooks;
    c.receiversSeen_ = added;
    c.receiversGone_ = gone;
    c.receiversBody_ = c.attached_;
  }
  return c.receiverHooks_;
}

void PhysicsWorld::Deliver(const Pair& p, int kind) {
  static const char* names[] = {".OnTriggerEnter", ".OnTriggerStay", ".OnTriggerExit"};
  const unsigned hook = kKindHooks[kind];
  // The caller found the contact current; only a hook can end it since.
  const std::uint64_t contactsSeen = contactsChanged_;
  for (int side = 0; side < 2; ++side) {
    Collider& self = side == 0 ? *p.a : *p.b;
    Collider& other = side == 0 ? *p.b : *p.a;
    if (!self.alive() || !other.alive()) continue;
    // Most contacts have nobody listening (a door resting on its walls, a
    // fighter's shove trigger on its own limbs): those cost a mask test.
    if (!(ReceiverHooks(self) & hook)) continue;
    Receivers receivers;
    for (MonoBehaviour* mb : self.receivers_)
      if ((mb->componentType().hooks() & hook) && mb->alive()) receivers.push(mb);
    for (std::size_t i = 0; i < receivers.size(); ++i) {
      MonoBehaviour* mb = receivers[i];
      if (!mb->alive()) continue;
      // An earlier hook may have ended this contact (its exit went out then).
      if (kind != 2 && contactsChanged_ != contactsSeen && !HasContact(PairKey{p.a->order_, p.b->order_})) return;
      try {
        if (kind == 0)
          mb->OnTriggerEnter(other);
        else if (kind == 1)
          mb->OnTriggerStay(other);
        else
          mb->OnTriggerExit(other);
      } catch (...) {
        Log::CaughtException(mb->componentType().name() + names[kind]);
      }
    }
  }
}

void PhysicsWorld::DropPairsOf(Collider& c) {
  ++contactsChanged_;
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [&](const Contact& k) { return k.pair.a == &c || k.pair.b == &c; }),
                  contacts_.end());
}

void PhysicsWorld::DeliverExitsOf(Collider& c) {
  std::vector<Pair> gone;
  for (const Contact& k : contacts_)
    if (k.pair.a == &c || k.pair.b == &c) gone.push_back(k.pair);
  if (gone.empty()) return;
  // The pairs are copied and dropped before any hook runs, so a hook that removes this pair's
  // other collider finds nothing left to send a second time.
  DropPairsOf(c);
  leaving_.push_back(&c);
  for (const Pair& p : gone) {
    Collider* other = p.a == &c ? p.b : p.a;
    // A hook called earlier in this loop may have removed the other collider.
    if (!Alive(other)) continue;
    Deliver(p, 2);
  }
  // Searched for again, because removals made by the hooks add and erase entries of their own.
  leaving_.erase(std::find(leaving_.begin(), leaving_.end(), &c));
}

// ---- queries ------------------------------------------------------------------

bool PhysicsWorld::QueryAccepts(const Collider& c, int mask, bool triggers) const {
  if (!c.participating() || !c.enabled()) return false;
  if (c.isTrigger_ && !triggers) return false;
  const int layer = c.owner().layer();
  // Bit n of the mask stands for layer n: layer 8 passes with mask 256, and -1 lets all 32 layers
  // through.
  return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u);
}

// Exact overlap of a query volume (sphere or oriented box) with one convex
// shape, without Bullet's general (and much slower) closest-point search.
struct QueryVolume {
  // Chooses which fields count: centre and radius for a sphere; centre, basis and half sizes for a
  // box.
  bool sphere = true;
  btVector3 center;
  btScalar radius = 0;
  btMatrix3x3 basis;  // box axes as columns
  btVector3 half;
};

namespace {

// Slack that lets an exact touch count as an overlap despite rounding.
constexpr btScalar kTouch = 1e-4f;

// Clamps the point in the box's own frame, so a point inside comes back as it was and has distance
// 0. With half sizes of 1, local (3, 0.5, 0) becomes (1, 0.5, 0). Half sizes must not be negative,
// as std::clamp needs its bounds in order.
btVector3 ClosestOnBox(const btTransform& box, const btVector3& half, const btVector3& p) {
  btVector3 local = box.invXform(p);
  local.setX(std::clamp(local.x(), -half.x(), half.x()));
  local.setY(std::clamp(local.y(), -half.y(), half.y()));
  local.setZ(std::clamp(local.z(), -half.z(), half.z()));
  return box * local;
}

btScalar SegmentPointDistance(const btVector3& a, const btVector3& b, const btVector3& p) {
  btVector3 ab = b - a;
  btScalar len2 = ab.length2();
  // The nearest place on the segment, held to its ends. A segment without length, as in a capsule
  // with no straight part, falls back to a and avoids dividing by zero.
  btScalar t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
  return (a + ab * t - p).length();
}

bool BoxesOverlap(const btTransform& a, const btVector3& ha, const btTransform& b, const btVector3& hb) {
  // Separating axes in a's frame: its 3 faces, b's 3 faces and the 9 edge
  // pairs, with b's axes as the columns of R. The edge axes go unnormalised;
  // a touch counts within kTouch on every axis.
  const btMatrix3x3& A = a.getBasis();
  const btMatrix3x3 R = A.transposeTimes(b.getBasis());
  const btVector3 t = A.transpose() * (b.getOrigin() - a.getOrigin());
  btScalar absR[3][3];
  // The small addition matters for the edge axes: two parallel edges give an axis of nearly zero
  // length, where rounding alone could look like a gap.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) absR[i][j] = std::abs(R[i][j]) + 1e-6f;
  for (int i = 0; i < 3; ++i) {
    const btScalar rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    // Two unturned boxes with half sizes of 1 and centres 2.5 apart on x part here, as 2.5 is more
    // than 1 + 1.
    if (std::abs(t[i]) > ha[i] + rb + kTouch) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    const btScalar d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::abs(d) > ra + hb[j] + kTouch) return false;
  }
  for (int i = 0; i < 3; ++i) {
    // The axis is a's edge i crossed with b's edge j. Each box reaches along it only by its other
    // two edges, hence the index pairs.
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      const btScalar rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      const btScalar d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::abs(d) > ra + rb + kTouch) return false;
    }
  }
  return true;
}

// Distance from a segment to a box: convex along the segment, so a ternary
// search finds its minimum.
btScalar SegmentBoxDistance(const btVector3& a, const btVector3& b, const btTransform& box, const btVector3& half) {
  auto dist = [&](btScalar t) {
    btVector3 p = a.lerp(b, t);
    return (ClosestOnBox(box, half, p) - p).length();
  };
  btScalar lo = 0, hi = 1;
  // Each round keeps two thirds of the range, so 40 rounds leave less than a ten-millionth of the
  // segment.
  for (int i = 0; i < 40; ++i) {
    btScalar m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (dist(m1) < dist(m2))
      hi = m2;
    else
      lo = m1;
  }
  return dist((lo + hi) / 2);
}

// Picks an exact test by shape type, treating a sphere as a point with a radius and a capsule as a
// segment with a radius. Other shape types never overlap here.
bool ShapeOverlaps(const QueryVolume& q, const btCollisionShape& shape, const btTransform& pose) {
  const btTransform qbox(q.basis, q.center);
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      // Bullet stores a box's extents less its margin; this call gives back the full half sizes.
      const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      if (q.sphere) return (ClosestOnBox(pose, half, q.center) - q.center).length() <= q.radius + kTouch;
      return BoxesOverlap(qbox, q.half, pose, half);
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
      const btVector3 c = pose.getOrigin();
      if (q.sphere) return (c - q.center).length() <= q.radius + r + kTouch;
      return (ClosestOnBox(qbox, q.half, c) - c).length() <= r + kTouch;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      btVector3 axis(0, 0, 0);
      // Half the straight part only: a capsule of radius 0.5 and full height 2 has 0.5 here, and
      // the radius in the tests adds the caps.
      axis[cap.getUpAxis()] = cap.getHalfHeight();
      const btVector3 a = pose * axis, b = pose * -axis;
      if (q.sphere) return SegmentPointDistance(a, b, q.center) <= q.radius + cap.getRadius() + kTouch;
      return SegmentBoxDistance(a, b, qbox, q.half) <= cap.getRadius() + kTouch;
    }
    default:
      return false;
  }
}

// Bullet's Intersect as one compare of each corner, without its chain of
// branches (a NaN bound meets nothing either way).
inline bool Meets(const btDbvtVolume& a, const btDbvtVolume& b) {
#if defined(__SSE__)
  const __m128 below = _mm_cmple_ps(_mm_loadu_ps(a.Mins()), _mm_loadu_ps(b.Maxs()));
  const __m128 above = _mm_cmple_ps(_mm_loadu_ps(b.Mins()), _mm_loadu_ps(a.Maxs()));
  return (_mm_movemask_ps(_mm_and_ps(below, above)) & 7) == 7;
#else
  return Intersect(a, b);
#endif
}

// The objects whose broadphase bounds meet [lo, hi]: the same walk of both
// trees as Bullet's aabbTest, without a virtual call per object. Children are
// tested before they are pushed, so most misses never reach the stack.
void CollectInBounds(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                     std::vector<const btDbvtNode*>& stack, std::vector<const btCollisionObject*>& out) {
  const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
  for (const btDbvt& tree : broadphase.m_sets) {
    if (!tree.m_root || !Meets(tree.m_root->volume, bounds)) continue;
    stack.clear();
    stack.push_back(tree.m_root);
    while (!stack.empty()) {
      const btDbvtNode* node = stack.back();
      stack.pop_back();
      if (node->isleaf()) {
        out.push_back(static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(node->data)->m_clientObject));
        continue;
      }
      if (Meets(node->childs[0]->volume, bounds)) stack.push_back(node->childs[0]);
      if (Meets(node->childs[1]->volume, bounds)) stack.push_back(node->childs[1]);
    }
  }
}

}  // namespace

void PhysicsWorld::Overlap(const QueryVolume& q, int mask, bool triggers, std::vector<Collider*>& out) {
  Sync(false);
  out.clear();
  btVector3 lo, hi;
  if (q.sphere) {
    lo = q.center - btVector3(q.radius, q.radius, q.radius);
    hi = q.center + btVector3(q.radius, q.radius, q.radius);
  } else {
    btVector3 ext = q.basis.absolute() * q.half;
    lo = q.center - ext;
    hi = q.center + ext;
  }
  std::vector<const btCollisionObject*> nearby;
  nearby.swap(nearby_);  // the scratch's capacity, safe if a query came back here
  nearby.clear();
  const auto wanted = static_cast<unsigned>(mask);
  auto listed = [&] {
    std::size_t n = 0;
    for (unsigned bits = wanted; bits; bits &= bits - 1) n += byLayer_[__builtin_ctz(bits)].size();
    return n;
  };
  // Few objects on the layers asked for (fighters among floors and walls):
  // those are looked at alone, each by its leaf of the broadphase's trees,
  // so exactly the objects the walk of the trees would reach are kept.
  LayerListsCurrent();
  if (listed() <= kListedQuery) {
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    for (unsigned bits = wanted; bits; bits &= bits - 1) {
      for (const btCollisionObject* o : byLayer_[__builtin_ctz(bits)]) {
        const auto* h = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
        if (h && h->leaf && Meets(h->leaf->volume, bounds)) nearby.push_back(o);
      }
    }
  } else {
    if (stripDirty_) MakeStrip();
    std::size_t movers = 0;
    for (unsigned bits = wanted; bits; bits &= bits - 1) movers += movers_[__builtin_ctz(bits)].size();
    if (movers <= kStripMovers) {
      StripCandidates(wanted, lo, hi, nearby);
    } else {
      // A crowd of bodies (a fight): the trees find them quicker.
      std::vector<const btDbvtNode*> walk;
      walk.swap(walk_);
      CollectInBounds(*broadphase_, lo, hi, walk, nearby);
      walk_.swap(walk);
    }
  }
  for (const btCollisionObject* o : nearby) {
    if (o->getUserIndex() == kTagCollider) {
      auto* c = static_cast<Collider*>(o->getUserPointer());
      if (QueryAccepts(*c, mask, triggers) && ShapeOverlaps(q, *c->shape_, o->getWorldTransform())) out.push_back(c);
    } else if (o->getUserIndex() == kTagBody) {
      auto* b = static_cast<Rigidbody*>(o->getUserPointer());
      if (b->colliders_.empty()) continue;
      for (std::size_t i = 0; i < b->colliders_.size(); ++i) {
        Collider* c = b->colliders_[i];
        if (!QueryAccepts(*c, mask, triggers)) continue;
        const btTransform pose = o->getWorldTransform() * b->compound_->getChildTransform(static_cast<int>(i));
        if (ShapeOverlaps(q, *c->shape_, pose)) out.push_back(c);
      }
    }
  }
  nearby_.swap(nearby);
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->order_ < b->order_; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PhysicsWorld::LayerListsCurrent() {
  if (byLayerEpoch_ == epoch_ && !byLayerDirty_) return;
  for (auto& v : byLayer_) v.clear();
  for (Collider* c : colliders_) {
    const int layer = c->owner().layer();
    c->listedLayer_ = layer;
    if (c->inWorld_ && layer >= 0 && layer < 32) byLayer_[layer].push_back(c->standalone_.get());
  }
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    unsigned layers = 0;
    for (Collider* c : b->colliders_) {
      const int layer = c->listedLayer_;
      if (layer >= 0 && layer < 32) layers |= 1u << layer;
    }
    for (int layer = 0; layer < 32; ++layer)
      if ((layers >> layer) & 1u) byLayer_[layer].push_back(b->body_.get());
  }
  byLayerEpoch_ = epoch_;
  byLayerDirty_ = false;
  stripDirty_ = true;
}

void PhysicsWorld::MakeStrip() {
  stripDirty_ = false;
  for (auto& v : movers_) v.clear();
  strip_.clear();
  stripAt_.clear();
  stripWide_.clear();
  std::vector<StripEntry> all;
  btScalar x0 = 0, x1 = 0;
  for (int layer = 0; layer < 32; ++layer)
    for (const btCollisionObject* o : byLayer_[layer]) {
      const Collider* c = o->getUserIndex() == kTagCollider ? static_cast<const Collider*>(o->getUserPointer()) : nullptr;
      if (!c || c->attached_) {
        movers_[layer].push_back(o);
        continue;
      }
      const auto* h = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
      if (!h || !h->leaf) continue;  // reached by no walk of the trees either
      const btScalar lo = h->leaf->volume.Mins().x(), hi = h->leaf->volume.Maxs().x();
      if (!std::isfinite(lo) || !std::isfinite(hi)) {
        stripWide_.push_back({o, lo, hi, 1u << layer});
        continue;
      }
      x0 = all.empty() ? lo : std::min(x0, lo);
      x1 = all.empty() ? hi : std::max(x1, hi);
      all.push_back({o, lo, hi, 1u << layer});
    }
  constexpr int kBuckets = 256;
  constexpr int kWideBuckets = 16;
  stripX0_ = x0;
  stripWidth_ = std::max<btScalar>((x1 - x0) / kBuckets, 1);
  const int n = static_cast<int>((x1 - x0) / stripWidth_) + 1;
  auto bucket = [&](btScalar x) { return std::clamp(static_cast<int>((x - x0) / stripWidth_), 0, n - 1); };
  std::vector<std::uint32_t> count(static_cast<std::size_t>(n) + 1, 0);
  for (auto it = all.begin(); it != all.end();) {
    if (bucket(it->hi) - bucket(it->lo) >= kWideBuckets) {
      stripWide_.push_back(*it);
      it = all.erase(it);
      continue;
    }
    for (int b = bucket(it->lo); b <= bucket(it->hi); ++b) ++count[static_cast<std::size_t>(b) + 1];
    ++it;
  }
  for (int b = 0; b < n; ++b) count[static_cast<std::size_t>(b) + 1] += count[static_cast<std::size_t>(b)];
  stripAt_ = count;
  strip_.resize(count.back());
  for (const StripEntry& e : all)
    for (int b = bucket(e.lo); b <= bucket(e.hi); ++b) strip_[count[static_cast<std::size_t>(b)]++] = e;
}

void PhysicsWorld::StripCandidates(unsigned wanted, const btVector3& lo, const btVector3& hi,
                                   std::vector<const btCollisionObject*>& out) const {
  // Exactly the objects whose leaf in the broadphase's trees meets the
  // bounds, as a walk of the trees would find them: a listed interval holds
  // the leaf's (a leaf only grows through a move, which lists again).
  const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
  auto meets = [&](const btCollisionObject* o) {
    const auto* h = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
    return h && h->leaf && Meets(h->leaf->volume, bounds);
  };
  for (unsigned bits = wanted; bits; bits &= bits - 1)
    for (const btCollisionObject* o : movers_[__builtin_ctz(bits)])
      if (meets(o)) out.push_back(o);
  for (const StripEntry& e : stripWide_)
    if ((e.layers & wanted) && meets(e.o)) out.push_back(e.o);
  if (strip_.empty()) return;
  const int n = static_cast<int>(stripAt_.size()) - 1;
  const btScalar qlo = lo.x(), qhi = hi.x();
  if (!(qlo <= qhi)) {  // not a number: every bucket
    for (std::size_t i = 0; i < strip_.size(); ++i)
      if ((strip_[i].layers & wanted) && meets(strip_[i].o)) out.push_back(strip_[i].o);
    return;
  }
  auto bucket = [&](btScalar x) {
    const btScalar f = std::clamp<btScalar>((x - stripX0_) / stripWidth_, 0, static_cast<btScalar>(n - 1));
    return static_cast<int>(f);
  };
  const int b1 = bucket(qhi);
  for (int b = bucket(qlo); b <= b1; ++b)
    for (std::uint32_t i = stripAt_[static_cast<std::size_t>(b)]; i < stripAt_[static_cast<std::size_t>(b) + 1]; ++i) {
      const StripEntry& e = strip_[i];
      if (!(e.layers & wanted) || e.hi < qlo || e.lo > qhi) continue;
      if (bucket(std::max(e.lo, qlo)) != b) continue;  // the bucket where the two first meet reports it
      if (meets(e.o)) out.push_back(e.o);
    }
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int mask, bool triggers) {
  QueryVolume q;
  q.sphere = true;
  q.center = ToBt(center);
  q.radius = std::abs(radius);
  std::vector<Collider*> out;
  Overlap(q, mask, triggers, out);
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& half, const Quaternion& rot,
                                                int mask, bool triggers) {
  QueryVolume q;
  q.sphere = false;
  q.center = ToBt(center);
  q.basis = btMatrix3x3(ToBt(glm::normalize(rot)));
  q.half = ToBt(glm::abs(half));
  std::vector<Collider*> out;
  Overlap(q, mask, triggers, out);
  return out;
}

namespace {

RaycastHit MakeHit(Collider* c, const Vector3& point, const Vector3& normal, float distance) {
  RaycastHit h;
  h.collider = c;
  h.rigidbody = c->attachedRigidbody();
  h.point = point;
  // A zero normal is passed on as it is, since normalising it would divide by zero.
  h.normal = glm::length(normal) > 0 ? glm::normalize(normal) : normal;
  h.distance = distance;
  return h;
}

// Gathers ray hits. Bullet skips what lies beyond m_closestHitFraction: with all set it is left
// alone so that far hits keep coming, otherwise each hit lowers it and only the nearest remains.
struct RayCollector : btCollisionWorld::RayResultCallback {
  // The default convex ray test misses a face when the ray starts within the
  // shape's margin of it; the GJK cast does not.
  RayCollector() { m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }
  std::function<bool(const Collider&)> accepts;
  bool all;
  btVector3 from, to;
  float length;
  std::vector<RaycastHit> hits;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet hands over the child's index as the triangle index.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = PhysicsWorld::ColliderOf(r.m_collisionObject, index);
    // Returning the fraction unchanged ignores this collider and lets the ray go on through it.
    if (!c || !accepts(*c)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 p = from.lerp(to, r.m_hitFraction);
    RaycastHit h = MakeHit(c, FromBt(p), FromBt(n), r.m_hitFraction * length);
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    hits.assign(1, h);
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
};

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  std::function<bool(const Collider&)> accepts;
  bool all;
  float length;
  std::vector<RaycastHit> hits;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = PhysicsWorld::ColliderOf(r.m_hitCollisionObject, index);
    if (!c || !accepts(*c)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, m_hitPointLocal is in world space. The distance is how far the sphere's
    // centre travelled, not how far the point is from the start.
    RaycastHit h = MakeHit(c, FromBt(r.m_hitPointLocal), FromBt(n), r.m_hitFraction * length);
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    // A tie keeps the hit found first.
    if (!hits.empty() && hits[0].distance <= h.distance) return m_closestHitFraction;
    hits.assign(1, h);
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// Bullet does not report hits by distance; ones at equal distance keep the order in which they
// came.
void SortHits(std::vector<RaycastHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

}  // namespace

// Returns accepted hits by rising distance, or at most one without all. A zero direction gives
// none.
std::vector<RaycastHit> PhysicsWorld::Ray(const Vector3& from, const Vector3& dir, float maxDistance, int mask,
                                          bool triggers, bool all) {
  Sync(false);
  // Written as a negated comparison so that a NaN distance is turned away as well.
  if (glm::length(dir) <= 0 || !(maxDistance > 0)) return {};
  const float length = std::min(maxDistance, kMaxQueryDistance);
  // Only the direction of dir counts; the ray has the length given, so a hit fraction times length
  // is a true distance.
  const Vector3 to = from + glm::normalize(dir) * length;
  RayCollector cb;
  cb.accepts = [&](const Collider& c) { return QueryAccepts(c, mask, triggers); };
  cb.all = all;
  cb.from = ToBt(from);
  cb.to = ToBt(to);
  cb.length = length;
  world_->rayTest(cb.from, cb.to, cb);
  SortHits(cb.hits);
  return cb.hits;
}

std::vector<RaycastHit> PhysicsWorld::Sweep(const Vector3& from, float radius, const Vector3& dir, float maxDistance,
                                            int mask, bool triggers, bool all) {
  if (radius <= 0) return Ray(from, dir, maxDistance, mask, triggers, all);
  Sync(false);
  if (glm::length(dir) <= 0 || !(maxDistance > 0)) return {};
  const float length = std::min(maxDistance, kMaxQueryDistance);
  const Vector3 to = from + glm::normalize(dir) * length;
  btSphereShape sphere(radius);
  SweepCollector cb;
  cb.accepts = [&](const Collider& c) { return QueryAccepts(c, mask, triggers); };
  cb.all = all;
  cb.length = length;
  // A sphere looks the same however it is turned, so both ends take the identity rotation.
  btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
  world_->convexSweepTest(&sphere, a, b, cb, 0);
  SortHits(cb.hits);
  return cb.hits;
}

bool PhysicsWorld::TouchingTrigger(Collider& t, std::vector<Collider*>& out) {
  // Boxes and spheres take the exact tests of the queries; other shapes go
  // through Bullet's contact test.
  const btCollisionShape& shape = *t.shape_;
  const btTransform& pose = t.standalone_->getWorldTransform();
  QueryVolume q;
  q.center = pose.getOrigin();
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    q.sphere = false;
    q.basis = pose.getBasis();
    q.half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
  } else if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    q.radius = static_cast<const btSphereShape&>(shape).getRadius();
  } else {
    return false;
  }
  // Only layers the trigger's own collides with can make a pair of it.
  int mask = -1;
  if (const int layer = t.owner().layer(); layer >= 0 && layer < 32) {
    unsigned bits = 0;
    for (int o = 0; o < 32; ++o)
      if (!ignore_[layer][o]) bits |= 1u << o;
    mask = static_cast<int>(bits);
  }
  Overlap(q, mask, true, out);  // in place: the trigger's list keeps its room
  return true;
}

// Must follow a change to ignore_, or pairs already kept go on under the old matrix.
void PhysicsWorld::BumpLayerMatrix() { ++matrixGeneration; }

}  // namespace engine
