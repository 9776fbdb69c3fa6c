#include "engine/effects/line_renderer.h"

#include <gtest/gtest.h>

#include "engine/effects/effects_system.h"
#include "engine/render/effect_batch.h"
#include "support/scene_fixture.h"

namespace {

using namespace engine;

class LineTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { Load([](Scene&) {}); }
};

// What the effects pass gets: one ribbon through the points, in the world,
// widths and colours blended from the first point to the last.
TEST_F(LineTest, ALineBecomesOneRibbonInTheWorldWhileItTakesPart) {
  GameObject* go = GameObject::Create("Aim");
  go->transform().position({10, 0, 0});
  auto* line = go->AddComponent<LineRenderer>();
  auto fx = EffectsSystem::For(engine);
  ASSERT_EQ(fx->lines.size(), 1u);
  line->startWidth = 0.2f;
  line->endWidth = 0.0f;
  line->endColor = {1, 0, 0, 0};
  line->SetPositions({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
  line->SetPosition(7, {9, 9, 9});  // out of range: ignored

  std::vector<EffectBatch> out;
  AppendLine(*line, out);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].ribbon.size(), 3u);
  EXPECT_EQ(out[0].ribbon[2].position, Vector3(2, 1, 0)) << "world space by default";
  EXPECT_FLOAT_EQ(out[0].ribbon[1].width, 0.1f);
  EXPECT_EQ(out[0].ribbon[2].color, Color(1, 0, 0, 0));

  line->useWorldSpace = false;
  out.clear();
  AppendLine(*line, out);
  EXPECT_EQ(out[0].ribbon[2].position, Vector3(12, 1, 0)) << "the object's own space";

  line->positionCount(1);
  out.clear();
  AppendLine(*line, out);
  EXPECT_TRUE(out.empty()) << "one point draws nothing";

  go->SetActive(false);
  EXPECT_TRUE(fx->lines.empty());
}

}  // namespace
