// Camera math, primitive shapes, material blend states and quality rules.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/core/transform.h"
#include "engine/render/camera_math.h"
#include "engine/render/material.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_settings.h"

namespace engine {
namespace {

// Screen points are in pixels with the origin at the bottom left, and their z is the distance
// along the camera's forward axis. The camera sits at the world origin in each case, and the 100 x
// 200 screen matches the aspect of 0.5 given to the projection.
TEST(CameraMath, WorldPointsLandWhereALeftHandedCameraSeesThem) {
  const int w = 100, h = 200;
  // Half of the 60 degree vertical field of view. At depth 5 the top edge lies at 5 * tan30, about
  // 2.89, and the right edge at half of that because the screen is half as wide as it is high.
  const float tan30 = std::tan(glm::radians(30.0f));
  struct Case {
    const char* name;
    glm::vec3 euler, point, screen;
  };
  const Case cases[] = {
      {"ahead is the centre", {0, 0, 0}, {0, 0, 5}, {50, 100, 5}},
      {"+x is right", {0, 0, 0}, {5 * tan30 * 0.5f, 0, 5}, {100, 100, 5}},
      {"+y is up", {0, 0, 0}, {0, 5 * tan30, 5}, {50, 200, 5}},
      {"-y is down", {0, 0, 0}, {0, -5 * tan30, 5}, {50, 0, 5}},
      {"turned right looks along +x", {0, 90, 0}, {5, 0, 0}, {50, 100, 5}},
      {"pitched down looks below", {90, 0, 0}, {0, -5, 0}, {50, 100, 5}},
      {"behind has negative depth", {0, 0, 0}, {0, 0, -5}, {50, 100, -5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraMatrices m;
    // A yaw of 90 degrees turns forward from +z to +x, so the point (5, 0, 0) ends up 5 units
    // ahead at the screen centre. A pitch of 90 turns forward to -y in the same way.
    const glm::quat q = EulerToQuaternion(c.euler);
    m.view = CameraViewMatrix(glm::vec3(0), q);
    m.projection = CameraProjectionMatrix(60, 0.5f, 0.3f, 100);
    // The three fields are filled in separately, so forward has to use the same rotation as the
    // view matrix or the depth would disagree with x and y.
    m.forward = q * glm::vec3(0, 0, 1);
    const glm::vec3 s = WorldToScreenPoint(m, c.point, w, h);
    // For a point behind the camera just the negative depth is checked, and its x and y are left
    // open.
    if (c.screen.z > 0) {
      EXPECT_NEAR(s.x, c.screen.x, 1e-3);
      EXPECT_NEAR(s.y, c.screen.y, 1e-3);
    }
    EXPECT_NEAR(s.z, c.screen.z, 1e-4);
  }
}

TEST(CameraMath, DepthRunsFromNearToFarPlane) {
  const glm::mat4 p = CameraProjectionMatrix(60, 1, 0.5f, 50);
  // glm's quaternion constructor takes w first, so this is the identity rotation and the camera
  // looks along +z.
  const glm::mat4 v = CameraViewMatrix({0, 0, 0}, glm::quat(1, 0, 0, 0));
  // Applies the perspective divide by hand. Depth in front of the camera is passed as positive z,
  // and the result runs from -1 at the near plane to 1 at the far plane.
  auto ndcZ = [&](float z) {
    glm::vec4 c = p * v * glm::vec4(0, 0, z, 1);
    return c.z / c.w;
  };
  EXPECT_NEAR(ndcZ(0.5f), -1, 1e-4);
  EXPECT_NEAR(ndcZ(50), 1, 1e-4);
  // Depth is not linear in distance: 5 maps to about 0.818 and 6 to about 0.852, so nearer points
  // must still get the smaller value.
  EXPECT_LT(ndcZ(5), ndcZ(6));
}

TEST(PrimitiveMesh, ShapesHaveTheEngineSizesAndOutwardFlatNormals) {
  struct Case {
    PrimitiveType type;
    glm::vec3 min, max;
    // False for the flat shapes, which have no inside and so skip the outward test.
    bool closed;
  };
  const Case cases[] = {
      {PrimitiveType::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
      {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
      {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}, false},
      {PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(PrimitiveTypeName(c.type)));
    // Name and type must convert back and forth without loss.
    EXPECT_EQ(ParsePrimitiveType(PrimitiveTypeName(c.type)), c.type);
    const MeshData& m = PrimitiveMesh(c.type);
    ASSERT_GT(m.vertices.size(), 0u);
    // The mesh has no index list in this check: each three consecutive vertices form one triangle,
    // which the loop below depends on.
    ASSERT_EQ(m.vertices.size() % 3, 0u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m.boundsMin[k], c.min[k], 1e-3);
      EXPECT_NEAR(m.boundsMax[k], c.max[k], 1e-3);
    }
    int inward = 0, unflat = 0;
    for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
      const auto &a = m.vertices[i], &b = m.vertices[i + 1], &cc = m.vertices[i + 2];
      // The normal implied by the winding order. A triangle wound the wrong way gives the opposite
      // vector and is counted as unflat.
      const glm::vec3 face = glm::normalize(glm::cross(b.position - a.position, cc.position - a.position));
      // The three stored normals must be exactly equal, while the computed face normal is allowed
      // a small rounding error.
      if (glm::length(a.normal - face) > 1e-4f || a.normal != b.normal || a.normal != cc.normal) ++unflat;
      const glm::vec3 centroid = (a.position + b.position + cc.position) / 3.0f;
      // The closed shapes are convex and centred on the origin, so an outward normal points the
      // same way as the triangle's centroid. For the plane and the quad, which pass through the
      // origin, this product would be zero.
      if (c.closed && glm::dot(face, centroid) <= 0) ++inward;
    }
    EXPECT_EQ(unflat, 0);
    EXPECT_EQ(inward, 0);
  }
  // The quad faces -z, towards a camera that looks along +z at it, while the plane faces up.
  EXPECT_EQ(PrimitiveMesh(PrimitiveType::Quad).vertices[0].normal, glm::vec3(0, 0, -1));
  EXPECT_EQ(PrimitiveMesh(PrimitiveType::Plane).vertices[0].normal, glm::vec3(0, 1, 0));
  EXPECT_FALSE(ParsePrimitiveType("Box").has_value());
}

TEST(Material, ChangeRenderModeSetsTheStandardBlendState) {
  struct Case {
    BlendMode mode;
    int src, dst, zwrite;
    // These stand for the three alpha keywords checked below. Opaque turns none of them on and
    // each other mode turns on exactly one.
    bool test, blend, premultiply;
    int queue;
  };
  const Case cases[] = {
      {BlendMode::Opaque, 1, 0, 1, false, false, false, -1},
      {BlendMode::Cutout, 1, 0, 1, true, false, false, 2450},
      {BlendMode::Fade, 5, 10, 0, false, true, false, 3000},
      {BlendMode::Transparent, 1, 10, 0, false, false, true, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Material m;
    // Transparent turns off depth writing and sets the premultiply keyword, so the Opaque and
    // Cutout rows show that both are put back.
    m.ChangeRenderMode(BlendMode::Transparent);  // a previous state must not linger
    m.ChangeRenderMode(c.mode);
    // The fallback of -1 matches none of the expected values for these properties, so a property
    // that was not set fails the check.
    EXPECT_EQ(m.GetFloat("_Mode", -1), static_cast<float>(c.mode));
    EXPECT_EQ(m.renderMode(), c.mode);
    EXPECT_EQ(m.GetInt("_SrcBlend", -1), c.src);
    EXPECT_EQ(m.GetInt("_DstBlend", -1), c.dst);
    EXPECT_EQ(m.GetInt("_ZWrite", -1), c.zwrite);
    EXPECT_EQ(m.IsKeywordEnabled("_ALPHATEST_ON"), c.test);
    EXPECT_EQ(m.IsKeywordEnabled("_ALPHABLEND_ON"), c.blend);
    EXPECT_EQ(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), c.premultiply);
    EXPECT_EQ(m.renderQueue, c.queue);
    // Cutout has its own queue and keyword but still does not count as blended.
    EXPECT_EQ(m.blended(), c.mode == BlendMode::Fade || c.mode == BlendMode::Transparent);
  }
}

TEST(Material, UnknownModeChangesNothingAndPropertiesKeepTheirValues) {
  Material m(glm::vec4(1, 0, 0, 0.5f));
  m.ChangeRenderMode(BlendMode::Fade);
  m.SetFloat("_Power", 2.5f);
  m.SetVector("_Center", {1, 2, 3, 0});
  // A full copy to compare with, so any field that an unknown mode touched would show up.
  const Material before = m;
  // 4 and -1 lie just outside the known modes on either side. Both must leave the Fade state and
  // the custom properties as they were.
  m.ChangeRenderMode(4);
  m.ChangeRenderMode(-1);
  EXPECT_EQ(m, before);
  EXPECT_EQ(m.GetFloat("_Power"), 2.5f);
  EXPECT_EQ(m.GetVector("_Center"), glm::vec4(1, 2, 3, 0));
  EXPECT_EQ(m.GetFloat("_Missing", 7), 7);
  // The name _Color writes the material's own color field, while _EmissionColor below is stored
  // apart and must not disturb it.
  m.SetColor("_Color", {0, 1, 0, 0.25f});
  EXPECT_EQ(m.color, glm::vec4(0, 1, 0, 0.25f));
  m.SetColor("_EmissionColor", {1, 1, 0, 1});
  EXPECT_EQ(m.color, glm::vec4(0, 1, 0, 0.25f));
  EXPECT_EQ(m.GetColor("_EmissionColor"), glm::vec4(1, 1, 0, 1));
  EXPECT_EQ(Material().effectiveQueue(), 2000);
  EXPECT_FALSE(Material().blended());
}

TEST(QualitySettings, ShadowQualityCapsWhatALightAsksFor) {
  // The quality settings are static and shared by the whole process, so each is saved and put back
  // to keep other tests unaffected.
  const ShadowQuality saved = QualitySettings::shadows();
  struct Case {
    ShadowQuality quality;
    LightShadows wanted, got;
  };
  const Case cases[] = {
      {ShadowQuality::All, LightShadows::Soft, LightShadows::Soft},
      {ShadowQuality::All, LightShadows::Hard, LightShadows::Hard},
      {ShadowQuality::All, LightShadows::None, LightShadows::None},
      {ShadowQuality::HardOnly, LightShadows::Soft, LightShadows::Hard},
      {ShadowQuality::HardOnly, LightShadows::None, LightShadows::None},
      {ShadowQuality::Disable, LightShadows::Soft, LightShadows::None},
  };
  for (const auto& c : cases) {
    // The quality works as an upper limit. HardOnly lowers Soft to Hard, but it does not raise
    // None to Hard.
    QualitySettings::shadows(c.quality);
    EXPECT_EQ(QualitySettings::EffectiveShadows(c.wanted), c.got)
        << static_cast<int>(c.quality) << " " << static_cast<int>(c.wanted);
  }
  QualitySettings::shadows(saved);

  const ShadowResolution savedRes = QualitySettings::shadowResolution();
  // Each step up doubles the side of the shadow map, from 512 to 4096.
  const std::pair<ShadowResolution, int> sizes[] = {{ShadowResolution::Low, 512},
                                                    {ShadowResolution::Medium, 1024},
                                                    {ShadowResolution::High, 2048},
                                                    {ShadowResolution::VeryHigh, 4096}};
  for (auto [r, size] : sizes) {
    QualitySettings::shadowResolution(r);
    EXPECT_EQ(QualitySettings::shadowMapSize(), size);
  }
  QualitySettings::shadowResolution(savedRes);
}

}  // namespace
}  // namespace engine
