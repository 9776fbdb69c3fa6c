// The effects pass: soft camera-facing sprites and trail ribbons in the 3D
// scene, and the adapters from anything shaped like a particle system or trail.
#include <gtest/gtest.h>

#include <deque>

#include "engine/render/mesh_renderer.h"
#include "overlay_fixture.h"

namespace overlay_test {
namespace {

// Shaped like the effects layer's types, as far as the adapters read them.
struct FakeParticle {
  Vector3 position;
  float size;
  glm::vec4 color;
};
// WorldPosition alone adds the origin, so a test can tell whether AppendParticles asked for the
// world position or copied the local one.
struct FakeSystem {
  std::vector<FakeParticle> list;
  Vector3 origin{0};
  std::shared_ptr<Material> material;
  const std::vector<FakeParticle>& particles() const { return list; }
  Vector3 WorldPosition(const FakeParticle& p) const { return origin + p.position; }
};
struct FakePoint {
  Vector3 position;
  float time;
};
struct FakeTransform {
  Vector3 at;
  Vector3 position() const { return at; }
};
struct FakeTrail {
  float time = 1;
  std::deque<FakePoint> list;
  FakeTransform t;
  std::shared_ptr<Material> material;
  const std::deque<FakePoint>& points() const { return list; }
  const FakeTransform& transform() const { return t; }
  // Falls from 1 at f = 0, the end at the object, to 0 at f = 1, where a point is as old as
  // `time`.
  float WidthAt(float f) const { return 1 - f; }
  glm::vec4 ColorAt(float f) const { return {1, 1, 1, 1 - f}; }
};

TEST(EffectsAdapters, ParticlesGoToTheWorldWithTheirMaterial) {
  std::vector<EffectBatch> out;
  FakeSystem none;
  AppendParticles(none, out);
  EXPECT_TRUE(out.empty()) << "a system without particles adds no batch";

  FakeSystem s;
  s.origin = {10, 0, 0};
  s.material = std::make_shared<Material>(glm::vec4(1, 0, 0, 1));
  s.list = {{{0, 1, 0}, 0.5f, {1, 1, 1, 1}}, {{0, 2, 0}, 0.25f, {0, 1, 0, 0.5f}}};
  AppendParticles(s, out);
  ASSERT_EQ(out.size(), 1u);
  // The batch holds a bare pointer to the system's own material, so that material has to outlive
  // the batch.
  EXPECT_EQ(out[0].material, s.material.get());
  ASSERT_EQ(out[0].billboards.size(), 2u);
  EXPECT_EQ(out[0].billboards[1].position, Vector3(10, 2, 0));
  EXPECT_EQ(out[0].billboards[1].size, 0.25f);
  EXPECT_EQ(out[0].billboards[1].color, glm::vec4(0, 1, 0, 0.5f));
}

TEST(EffectsAdapters, TrailPointsTakeWidthAndColourByAgeAndEndAtTheObject) {
  std::vector<EffectBatch> out;
  FakeTrail trail;
  trail.t.at = {3, 0, 0};
  // With `time` 1 and the clock at 10, the ages are 1, 0.5 and 0.25, so WidthAt gives 0, 0.5 and
  // 0.75 and ColorAt the same alphas. The object's position (3, 0, 0) follows as a fourth point of
  // age 0 and width 1.
  trail.list = {{{0, 0, 0}, 9.0f}, {{1, 0, 0}, 9.5f}, {{2, 0, 0}, 9.75f}};
  AppendTrail(trail, 10.0f, out);
  ASSERT_EQ(out.size(), 1u);
  const auto& r = out[0].ribbon;
  ASSERT_EQ(r.size(), 4u);
  EXPECT_FLOAT_EQ(r[0].width, 0);
  EXPECT_FLOAT_EQ(r[1].width, 0.5f);
  EXPECT_FLOAT_EQ(r[2].color.a, 0.75f);
  EXPECT_EQ(r[3].position, Vector3(3, 0, 0));
  EXPECT_FLOAT_EQ(r[3].width, 1);

  out.clear();
  trail.list = {{{3, 0, 0}, 10.0f}};  // one point, at the object: nothing to draw
  AppendTrail(trail, 10.0f, out);
  EXPECT_TRUE(out.empty());
}

class EffectsDraw : public OverlayGL {
 protected:
  void SetUp() override {
    OverlayGL::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function only, so without this check the
    // scene would still be built after a skip.
    if (IsSkipped()) return;
    Load([this](Scene&) {
      GameObject* ground = GameObject::Create("Ground");
      // Centred 0.1 down and 0.2 high, the ground has its top face at y = 0.
      ground->transform().position({0, -0.1f, 0});
      ground->transform().localScale({20, 0.2f, 20});
      ground->AddComponent<MeshRenderer>()->material.color = {0.55f, 0.62f, 0.45f, 1};
      GameObject* cam = GameObject::Create("Camera");
      cam->tag("MainCamera");
      cam->transform().position({0, 4, -8});
      cam->transform().eulerAngles({25, 0, 0});
      camera = cam->AddComponent<Camera>();
    });
  }
  // Goes by the camera's own projection, so it relies on the screen size that Size() sets together
  // with the renderer's.
  glm::ivec4 Where(const FrameImage& img, Vector3 world) const {
    const glm::vec3 s = camera->WorldToScreenPoint(world);
    return At(img, s.x, s.y);
  }
  static glm::vec3 Rgb(glm::ivec4 p) { return glm::vec3(p) / 255.0f; }
  Camera* camera = nullptr;
};

TEST_F(EffectsDraw, ParticlesShowInFrontOfTheGroundAndNotThroughIt) {
  const Vector3 above(0, 1, 0), under(1.5f, -1.5f, 0);
  // Both colours come from frames without effects, since the base SetUp clears the list. A hidden
  // sprite must leave its spot at this colour, and the rim is compared with the other.
  const glm::vec3 groundAbove = Rgb(Where(Render(), above)), groundUnder = Rgb(Where(Render(), under));

  EffectBatch b;
  b.billboards = {{above, 1.5f, {0.9f, 0.2f, 0.1f, 1}}, {under, 1.5f, {0.9f, 0.2f, 0.1f, 1}}};
  effects = {b};
  const FrameImage img = Render();
  ExpectColor(Where(img, above), {0.9f, 0.2f, 0.1f}, "sprite centre");
  ExpectColor(Where(img, under), groundUnder, "a sprite below the ground stays hidden");
  // The rim fades out: half-way out it is a mix of sprite and ground.
  const glm::vec3 rim = Rgb(Where(img, above + Vector3(0.55f, 0, 0)));
  // Size 1.5 is the full width, so 0.55 from the centre is about 73% of the way to the edge at
  // 0.75. Red there must lie clearly above the ground's and below the sprite's own 0.9.
  EXPECT_GT(rim.r, groundAbove.r + 0.05f);
  EXPECT_LT(rim.r, 0.88f);
  // The sprite under the ground counts as well, although none of it shows.
  EXPECT_EQ(fx_->lastSprites(), 2);
}

TEST_F(EffectsDraw, MaterialsGiveColourOpacityAndBlending) {
  const Vector3 at(0, 1, 0);
  const glm::vec3 ground = Rgb(Where(Render(), at));
  auto fade = std::make_shared<Material>(glm::vec4(1, 1, 1, 0.5f));
  fade->ChangeRenderMode(BlendMode::Fade);
  auto additive = std::make_shared<Material>(glm::vec4(0.2f, 0.2f, 0.2f, 1));
  additive->ChangeRenderMode(BlendMode::Transparent);
  additive->SetInt("_SrcBlend", Material::kBlendOne);
  additive->SetInt("_DstBlend", Material::kBlendOne);
  additive->DisableKeyword("_ALPHAPREMULTIPLY_ON");
  auto opaque = std::make_shared<Material>(glm::vec4(0.5f, 0.5f, 1, 1));
  // The material's colour multiplies the particle's. Fade: alpha 0.5 * 1 gives half sprite, half
  // ground. Additive: 0.2 is added to the ground and capped at 1. Opaque: (0.5, 0.5, 1) * (1, 0.5,
  // 0.5) gives (0.5, 0.25, 0.5).
  struct Case {
    const char* what;
    const Material* material;
    glm::vec4 color;
    glm::vec3 want;
  } cases[] = {
      {"fade at half opacity", fade.get(), {0.2f, 0.4f, 0.9f, 1}, 0.5f * glm::vec3(0.2f, 0.4f, 0.9f) + 0.5f * ground},
      {"additive", additive.get(), {1, 1, 1, 1}, glm::min(ground + glm::vec3(0.2f), glm::vec3(1))},
      {"opaque times the particle's colour", opaque.get(), {1, 0.5f, 0.5f, 1}, {0.5f, 0.25f, 0.5f}},
  };
  for (const Case& c : cases) {
    EffectBatch b;
    b.material = c.material;
    b.billboards = {{at, 1.5f, c.color}};
    effects = {b};
    ExpectColor(Where(Render(), at), c.want, c.what);
  }
}

TEST_F(EffectsDraw, TrailsDrawAsRibbonsFacingTheCamera) {
  EffectBatch b;
  b.ribbon = {{{-3, 1, 0}, 0.6f, {0.2f, 0.8f, 0.9f, 1}}, {{0, 1.2f, 0}, 0.6f, {0.2f, 0.8f, 0.9f, 1}},
              {{3, 1, 0}, 0.6f, {0.2f, 0.8f, 0.9f, 1}}};
  effects = {b};
  const FrameImage img = Render();
  // Sampled midway between two ribbon points, so the colour has to come from the strip that joins
  // them.
  ExpectColor(Where(img, {-1.5f, 1.1f, 0}), {0.2f, 0.8f, 0.9f}, "along the ribbon");
  ExpectColor(Where(img, {1.5f, 1.1f, 0}), {0.2f, 0.8f, 0.9f}, "along the ribbon");
  // The ribbon is 0.6 wide, 0.3 to either side of its line, so y = 2.5 is well clear of the middle
  // point at 1.2.
  EXPECT_NE(Where(img, {0, 2.5f, 0}), Where(img, {0, 1.2f, 0})) << "off the ribbon is the scene";
}

}  // namespace
}  // namespace overlay_test
