#pragma once
// Turns a set of objects into a spring-linked soft body: a collider and a
// body on each, springs between them, and optional lines showing the links.
// The settings are shared by every builder (the last Init wins).
#include "engine/core/game_object.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"

namespace engine {
class Rigidbody;
class SpringJoint;
}  // namespace engine

class Softbody {
 public:
  enum class ColliderShape { Box = 0, Sphere = 1 };

  static ColliderShape Shape;
  static float ColliderSize;
  static float RigidbodyMass;
  static float Spring;
  static float Damper;
  static int Constraints;
  // An object cloned for every line: a thin box laid from one point to the other.
  static engine::Ref<engine::GameObject> LineTemplate;
  static bool ViewLines;

  static void Init(ColliderShape shape, float colliderSize, float rigidbodyMass, float spring, float damper,
                   int constraints);
  static void Init(ColliderShape shape, float colliderSize, float rigidbodyMass, float spring, float damper,
                   int constraints, engine::GameObject* lineTemplate, bool viewLines);

  static engine::Rigidbody* AddCollider(engine::GameObject& go);
  static engine::Rigidbody* AddCollider(engine::GameObject& go, ColliderShape shape, float size, float mass);
  static engine::SpringJoint* AddSpring(engine::GameObject& from, engine::GameObject& to);
  static engine::SpringJoint* AddSpring(engine::GameObject& from, engine::GameObject& to, float spring, float damper);
  static engine::GameObject* AddLine(engine::GameObject& from, engine::GameObject& to);
  static engine::GameObject* AddLine(engine::GameObject& from, engine::GameObject& to, engine::GameObject* lineTemplate);
};

// A chain of four points: springs B-C, A-B, D-C.
class BoneUnit : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::GameObject> A, B, C, D;
  float Spring = 100;
  float Damper = 0.2f;
  Softbody::ColliderShape Shape = Softbody::ColliderShape::Box;
  float ColliderSize = 0.002f;
  float RigidbodyMass = 1;
  engine::Ref<engine::GameObject> LineTemplate;
  bool ViewLines = true;

  void Start() override;

  static void Describe(engine::Schema<BoneUnit>& s) {
    s.Field("A", &BoneUnit::A)
        .Field("B", &BoneUnit::B)
        .Field("C", &BoneUnit::C)
        .Field("D", &BoneUnit::D)
        .Field("Spring", &BoneUnit::Spring)
        .Field("Damper", &BoneUnit::Damper)
        .Field("Shape", &BoneUnit::Shape)
        .Field("ColliderSize", &BoneUnit::ColliderSize)
        .Field("RigidbodyMass", &BoneUnit::RigidbodyMass)
        .Field("LineTemplate", &BoneUnit::LineTemplate)
        .Field("ViewLines", &BoneUnit::ViewLines);
  }
};

// The eight corners of a cube, held by sixteen springs.
class BoneCube : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::GameObject> A, B, C, D, E, F, G, H;
  float Spring = 100;
  float Damper = 0.2f;
  Softbody::ColliderShape Shape = Softbody::ColliderShape::Box;
  float ColliderSize = 0.002f;
  float RigidbodyMass = 1;
  engine::Ref<engine::GameObject> LineTemplate;
  bool ViewLines = true;

  void Start() override;

  static void Describe(engine::Schema<BoneCube>& s) {
    s.Field("A", &BoneCube::A)
        .Field("B", &BoneCube::B)
        .Field("C", &BoneCube::C)
        .Field("D", &BoneCube::D)
        .Field("E", &BoneCube::E)
        .Field("F", &BoneCube::F)
        .Field("G", &BoneCube::G)
        .Field("H", &BoneCube::H)
        .Field("Spring", &BoneCube::Spring)
        .Field("Damper", &BoneCube::Damper)
        .Field("Shape", &BoneCube::Shape)
        .Field("ColliderSize", &BoneCube::ColliderSize)
        .Field("RigidbodyMass", &BoneCube::RigidbodyMass)
        .Field("LineTemplate", &BoneCube::LineTemplate)
        .Field("ViewLines", &BoneCube::ViewLines);
  }
};
