/*
 * Builds soft bodies from existing game objects by adding colliders, rigid bodies and spring
 * joints, with optional line objects along the springs. BoneUnit and BoneCube copy their settings
 * into the Softbody statics through Init, then call the short overloads that read them. Every
 * point needs its body before the springs are added, and no other Init may come between a
 * builder's Init and its last spring.
 */
#include "game/units/softbody.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

// These values hold only until the first Init.
Softbody::ColliderShape Softbody::Shape = Softbody::ColliderShape::Box;
float Softbody::ColliderSize = 0.002f;
float Softbody::RigidbodyMass = 1;
float Softbody::Spring = 100;
float Softbody::Damper = 0.2f;
int Softbody::Constraints = engine::kConstraintsNone;
engine::Ref<engine::GameObject> Softbody::LineTemplate;
bool Softbody::ViewLines = false;

void Softbody::Init(ColliderShape shape, float colliderSize, float rigidbodyMass, float spring, float damper,
                    int constraints) {
  Shape = shape;
  ColliderSize = colliderSize;
  RigidbodyMass = rigidbodyMass;
  Spring = spring;
  Damper = damper;
  Constraints = constraints;
  ViewLines = false;
}

void Softbody::Init(ColliderShape shape, float colliderSize, float rigidbodyMass, float spring, float damper,
                    int constraints, engine::GameObject* lineTemplate, bool viewLines) {
  // The short overload switches ViewLines off, so the flag has to be set after it.
  Init(shape, colliderSize, rigidbodyMass, spring, damper, constraints);
  LineTemplate = lineTemplate;
  ViewLines = viewLines;
}

engine::Rigidbody* Softbody::AddCollider(engine::GameObject& go) {
  return AddCollider(go, Shape, ColliderSize, RigidbodyMass);
}

engine::Rigidbody* Softbody::AddCollider(engine::GameObject& go, ColliderShape shape, float size, float mass) {
  // The size is a radius for a sphere but a box's size on each axis: 0.002 gives a sphere 0.004
  // across and a box 0.002 wide.
  if (shape == ColliderShape::Sphere)
    go.AddComponent<engine::SphereCollider>()->radius(size);
  else
    go.AddComponent<engine::BoxCollider>()->size(engine::Vector3(size));
  auto* rb = go.AddComponent<engine::Rigidbody>();
  rb->mass(mass);
  rb->drag(0);
  rb->angularDrag(10);
  // Constraints come from the shared setting even when the caller passes shape, size and mass.
  rb->constraints(Constraints);
  return rb;
}

engine::SpringJoint* Softbody::AddSpring(engine::GameObject& from, engine::GameObject& to) {
  engine::SpringJoint* joint = AddSpring(from, to, Spring, Damper);
  if (ViewLines) AddLine(from, to);
  return joint;
}

engine::SpringJoint* Softbody::AddSpring(engine::GameObject& from, engine::GameObject& to, float spring,
                                         float damper) {
  auto* joint = from.AddComponent<engine::SpringJoint>();
  // The far object must already have its Rigidbody, or the lookup finds nothing to connect.
  joint->connectedBody = to.GetComponent<engine::Rigidbody>();
  joint->spring = spring;
  joint->damper = damper;
  return joint;
}

engine::GameObject* Softbody::AddLine(engine::GameObject& from, engine::GameObject& to) {
  return AddLine(from, to, LineTemplate.get());
}

engine::GameObject* Softbody::AddLine(engine::GameObject& from, engine::GameObject& to,
                                      engine::GameObject* lineTemplate) {
  // With no template the line is simply left out, so ViewLines may be on without one.
  if (!lineTemplate) return nullptr;
  // Laid once between the two points as they stand; it is not updated later.
  const engine::Vector3 a = from.transform().position(), b = to.transform().position();
  engine::GameObject* line = engine::Instantiate(lineTemplate);
  if (!line) return nullptr;
  const float length = glm::length(b - a);
  // From z = 0 to z = 4 the line sits at z = 2 with scale.z = 4, which fits a template one unit
  // long in z.
  line->transform().position((a + b) * 0.5f);
  // Coinciding points give no direction to look along.
  if (length > 1e-6f) line->transform().LookAt(b);
  engine::Vector3 scale = line->transform().localScale();
  scale.z = length;
  line->transform().localScale(scale);
  return line;
}

void BoneUnit::Start() {
  Softbody::Init(Shape, ColliderSize, RigidbodyMass, Spring, Damper, engine::kConstraintsNone, LineTemplate.get(),
                 ViewLines);
  // Checked before anything is added, so a missing point leaves the others untouched.
  if (!A || !B || !C || !D) {
    engine::Log::Error("BoneUnit on {}: all four points A to D must be set", name());
    return;
  }
  for (auto* p : {A.get(), B.get(), C.get(), D.get()}) Softbody::AddCollider(*p);
  Softbody::AddSpring(*B, *C);
  Softbody::AddSpring(*A, *B);
  Softbody::AddSpring(*D, *C);
}

void BoneCube::Start() {
  Softbody::Init(Shape, ColliderSize, RigidbodyMass, Spring, Damper, engine::kConstraintsNone, LineTemplate.get(),
                 ViewLines);
  engine::GameObject* p[8] = {A.get(), B.get(), C.get(), D.get(), E.get(), F.get(), G.get(), H.get()};
  for (auto* c : p)
    if (!c) {
      engine::Log::Error("BoneCube on {}: all eight corners A to H must be set", name());
      return;
    }
  for (auto* c : p) Softbody::AddCollider(*c);
  // Indices into p, in the same order as its initializer.
  enum { a, b, c, d, e, f, g, h };
  // Twelve edges and four space diagonals (a-g, b-h, f-d, e-c). Each corner has three edges and
  // one diagonal, 8 * 4 / 2 = 16 springs; without the diagonals the cube could shear flat.
  const int springs[16][2] = {{a, d}, {b, c}, {f, g}, {e, h}, {a, g}, {b, h}, {f, d}, {e, c},
                              {a, b}, {b, f}, {f, e}, {e, a}, {d, c}, {c, g}, {g, h}, {h, d}};
  for (const auto& s : springs) Softbody::AddSpring(*p[s[0]], *p[s[1]]);
}
