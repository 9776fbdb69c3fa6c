#pragma once
// The fighter's tuning records: plain data assets under content/configs/.
// Member initialisers are the values a newly created asset holds.
#include "engine/core/layers.h"
#include "engine/core/transform.h"

// Sizes of the fighter's three interaction zones, in world units.
struct GizmosConfig {
  float attackOffset = 1;  // beyond one unit in front of the fighter
  engine::Vector3 attackRange{};  // half-sizes of the attack box
  engine::Vector3 stopOffset{};
  float stopRange = 1.01f;  // radius of the stop sphere
  engine::Vector3 moveToEnemyOffset{};
  engine::Vector3 moveToEnemyRange{};  // enemies only

  template <class S>
  static void Describe(S& s) {
    s.Field("attackOffset", &GizmosConfig::attackOffset)
        .Field("attackRange", &GizmosConfig::attackRange)
        .Field("stopOffset", &GizmosConfig::stopOffset)
        .Field("stopRange", &GizmosConfig::stopRange)
        .Field("moveToEnemyOffset", &GizmosConfig::moveToEnemyOffset)
        .Field("moveToEnemyRange", &GizmosConfig::moveToEnemyRange);
  }
};

// The hop of a fighter: its push, tilt limits, speed cap and ground probe.
struct MoveControllerConfig {
  engine::Vector3 move{};  // velocity change of one player hop
  float minRotation = 0;   // degrees about z; above 180 reads as negative
  float maxRotation = 0;
  float maxSpeed = 0;
  float delay = 0.4f;  // seconds between hop decisions
  engine::LayerMask layerToJump;  // content names the layers
  engine::Vector3 jumpOffsetGizmos{};
  float jumpRangeGizmos = 0;

  engine::Vector3 PlayerMove() const { return move; }
  // Enemies hop the other way along x.
  engine::Vector3 EnemyMove() const { return {-move.x, move.y, move.z}; }

  template <class S>
  static void Describe(S& s) {
    s.Field("move", &MoveControllerConfig::move)
        .Field("minRotation", &MoveControllerConfig::minRotation)
        .Field("maxRotation", &MoveControllerConfig::maxRotation)
        .Field("maxSpeed", &MoveControllerConfig::maxSpeed)
        .Field("delay", &MoveControllerConfig::delay)
        .Field("layerToJump", &MoveControllerConfig::layerToJump)
        .Field("jumpOffsetGizmos", &MoveControllerConfig::jumpOffsetGizmos)
        .Field("jumpRangeGizmos", &MoveControllerConfig::jumpRangeGizmos);
  }
};

// Springs and limits of the three hinge joints of a fighter's body, in the
// order "Bone.001", "Bone.002", "Bone.002_end". Limits are degrees in [-180, 180].
struct JointConfig {
  bool joint1ConfigEnable = true;
  bool joint2ConfigEnable = true;
  bool joint3ConfigEnable = true;
  float springBone001 = 0;
  float damperBone001 = 0;
  float minLimitBone001 = 0;
  float maxLimitBone001 = 0;
  float springBone002 = 0;
  float damperBone002 = 0;
  float minLimitBone002 = 0;
  float maxLimitBone002 = 0;
  float springBone002End = 0;
  float damperBone002End = 0;
  float minLimitBone002End = 0;
  float maxLimitBone002End = 0;

  template <class S>
  static void Describe(S& s) {
    s.Field("joint1ConfigEnable", &JointConfig::joint1ConfigEnable)
        .Field("joint2ConfigEnable", &JointConfig::joint2ConfigEnable)
        .Field("joint3ConfigEnable", &JointConfig::joint3ConfigEnable)
        .Field("springBone001", &JointConfig::springBone001)
        .Field("damperBone001", &JointConfig::damperBone001)
        .Field("minLimitBone001", &JointConfig::minLimitBone001)
        .Field("maxLimitBone001", &JointConfig::maxLimitBone001)
        .Field("springBone002", &JointConfig::springBone002)
        .Field("damperBone002", &JointConfig::damperBone002)
        .Field("minLimitBone002", &JointConfig::minLimitBone002)
        .Field("maxLimitBone002", &JointConfig::maxLimitBone002)
        .Field("springBone002End", &JointConfig::springBone002End)
        .Field("damperBone002End", &JointConfig::damperBone002End)
        .Field("minLimitBone002End", &JointConfig::minLimitBone002End)
        .Field("maxLimitBone002End", &JointConfig::maxLimitBone002End);
  }
};
