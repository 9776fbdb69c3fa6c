#pragma once
// The per-engine Bullet world behind the physics components (internal).
#include <btBulletDynamicsCommon.h>

#include <cstring>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine {

struct QueryVolume;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

static_assert(sizeof(btScalar) == sizeof(float), "poses are kept as floats");
inline void KeepBits(const btTransform& t, PoseBits& into) {
  std::memcpy(into.v, &t.getOrigin()[0], 3 * sizeof(float));
  for (int r = 0; r < 3; ++r) std::memcpy(into.v + 3 + 3 * r, &t.getBasis()[r][0], 3 * sizeof(float));
  into.kept = true;
  for (float x : into.v)
    if (x != x) into.kept = false;
}
inline bool SameBits(const btTransform& t, const PoseBits& kept) {
  if (!kept.kept || std::memcmp(kept.v, &t.getOrigin()[0], 3 * sizeof(float)) != 0) return false;
  for (int r = 0; r < 3; ++r)
    if (std::memcmp(kept.v + 3 + 3 * r, &t.getBasis()[r][0], 3 * sizeof(float)) != 0) return false;
  return true;
}

// What a Bullet object stands for.
struct BodyTag {
  Collider* collider = nullptr;  // standalone object of one collider
  Rigidbody* body = nullptr;     // compound of a body's solid colliders
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();

  // The current engine's world, made (and joined to its frame) on first use.
  static std::shared_ptr<PhysicsWorld> For(Engine& engine);
  static PhysicsWorld* Current();

  void AddCollider(Collider& c);
  // Looks at a collider again at the next sync: its shape, pose or layer changed.
  void Queue(Collider& c);
  // Without deliver (the collider is being freed) its contacts just end.
  void RemoveCollider(Collider& c, bool deliver = true);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  void BodyFlagsChanged(Rigidbody& b);
  void RefreshGravity();

  void Step(float dt);
  // Brings poses, shapes and attachments up to date (once per frame unless
  // forced).
  void Sync(bool force);
  void NewFrame() { frameSynced_ = false; }

  btDiscreteDynamicsWorld& dynamics() { return *world_; }
  Vector3 gravity = {0, -9.81f, 0};

  // Queries.
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int mask, bool triggers);
  std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& half, const Quaternion& rot, int mask,
                                    bool triggers);
  std::vector<RaycastHit> Ray(const Vector3& from, const Vector3& dir, float maxDistance, int mask, bool triggers,
                              bool all);
  std::vector<RaycastHit> Sweep(const Vector3& from, float radius, const Vector3& dir, float maxDistance, int mask,
                                bool triggers, bool all);
  // The collider a Bullet object (and compound child) stands for.
  static Collider* ColliderOf(const btCollisionObject* o, int childIndex);

  static bool LayersCollide(int a, int b);
  static bool ignore_[32][32];
  static bool queriesHitTriggers_;
  static void BumpLayerMatrix();

 private:
  struct Pair {
    Collider* a;
    Collider* b;
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;
  struct Contact {
    PairKey key;
    Pair pair;
  };
  // Sorted by key.
  using Contacts = std::vector<Contact>;
  struct Event {
    int kind;  // 0 enter, 1 stay, 2 exit
    PairKey key;
    Pair pair;
  };
  std::vector<Event> events_;  // scratch of DeliverTriggers
  bool HasContact(const PairKey& key) const;

  // Finds the body of each collider queued by Reattach.
  void RebuildAttachments();
  void Reattach(Collider& c);
  Rigidbody* BodyOf(const Collider& c) const;
  void RebuildBody(Rigidbody& b);
  void InsertBody(Rigidbody& b);
  void ExtractBody(Rigidbody& b);
  void InsertStandalone(Collider& c);
  void ExtractStandalone(Collider& c);
  void SyncColliderShape(Collider& c);
  void PushPoses();
  void PullPoses();
  // Bullet's world, with the per-step work of bodies that did not move cut
  // short where the result is known.
  class Dynamics;
  void SaveKinematicState(btScalar dt);
  void UpdateAabbs();
  void PushStandalone();
  void DropPairsOf(Collider& c);
  bool Alive(const Collider* c) const;
  void FindTriggerPairs(Contacts& out);
  struct Bounds {
    btVector3 lo, hi;
  };
  std::vector<Bounds> bodyBounds_;  // scratch of FindTriggerPairs, by lo.x
  std::vector<Bounds> passBounds_;  // the same in the order of bodies_ (scratch)
  std::vector<std::uint32_t> boundsOrder_;  // where each of bodyBounds_ came from, kept between passes
  void SortBodyBounds();
  std::vector<Bounds> movedBounds_;  // what moved since the last pass (scratch)
  // Bumped when anything joins, leaves or changes shape in Bullet's world:
  // every trigger tests again.
  std::uint64_t epoch_ = 0;
  std::uint64_t pass_ = 1;  // trigger passes so far
  std::vector<Collider*> found_;    // scratch of FindTriggerPairs
  std::vector<const btCollisionObject*> nearby_;  // scratch of Overlap
  std::vector<const btDbvtNode*> walk_;            // scratch of Overlap's walk of the broadphase
  void DeliverTriggers();
  bool TouchingTrigger(Collider& t, std::vector<Collider*>& out);
  void Deliver(const Pair& p, int kind);
  static unsigned ReceiverHooks(Collider& c);
  std::uint64_t contactsChanged_ = 0;  // bumped whenever contacts_ loses or gains pairs
  void DeliverExitsOf(Collider& c);
  // Into `out` (emptied first), sorted by registration.
  void Overlap(const QueryVolume& q, int mask, bool triggers, std::vector<Collider*>& out);
  // The Bullet objects holding a collider of each layer, made again when
  // anything joins, leaves or changes layer.
  void LayerListsCurrent();
  static constexpr std::size_t kListedQuery = 24;  // more, and the broadphase's trees are quicker
  std::vector<const btCollisionObject*> byLayer_[32];
  std::uint64_t byLayerEpoch_ = ~std::uint64_t{0};
  bool byLayerDirty_ = true;
  // For larger queries: what moves with a body (bodies and the triggers on
  // them) by layer, looked at one by one, and the colliders of no body in
  // buckets along x by their broadphase bounds. Those move only when the game
  // moves one, and the buckets are made again then.
  std::vector<const btCollisionObject*> movers_[32];
  struct StripEntry {
    const btCollisionObject* o;
    btScalar lo, hi;  // x of its broadphase bounds when listed
    unsigned layers;
  };
  std::vector<StripEntry> strip_;        // by bucket
  std::vector<std::uint32_t> stripAt_;   // first entry of each bucket, and the end
  std::vector<StripEntry> stripWide_;    // those across many buckets
  btScalar stripX0_ = 0, stripWidth_ = 1;
  bool stripDirty_ = true;
  static constexpr std::size_t kStripMovers = 32;  // more, and the trees are quicker
  void MakeStrip();
  void StripCandidates(unsigned wanted, const btVector3& lo, const btVector3& hi,
                       std::vector<const btCollisionObject*>& out) const;
  friend class Collider;  // marks the lists when its layer changes
  bool QueryAccepts(const Collider& c, int mask, bool triggers) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<Collider*> colliders_;
  std::vector<Collider*> pending_;   // queued since the last sync
  std::vector<Collider*> triggers_;  // standalone triggers in Bullet's world
  std::vector<Rigidbody*> bodies_;
  std::vector<Joint*> joints_;
  std::uint64_t nextOrder_ = 1;
  std::vector<Collider*> attach_;  // colliders whose body may have changed
  bool frameSynced_ = false;
  Contacts contacts_;
  Contacts now_;  // scratch of DeliverTriggers
  std::vector<Collider*> leaving_;
  std::vector<std::pair<int, Rigidbody*>> pull_, pullSorted_;  // scratch of PullPoses
  int matrixSeen_ = 0;
};

}  // namespace engine
