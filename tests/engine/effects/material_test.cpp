/*
 * Checks that a Material stores values by property name and that its render mode is one of them:
 * the mode lives in the float "_Mode", so a change through either side shows in the other.
 */
#include "engine/effects/material.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

TEST(Material, PropertiesByNameAndRenderMode) {
  Material m("Glass");
  EXPECT_EQ(m.renderMode(), MaterialRenderMode::Opaque);
  EXPECT_FALSE(m.HasProperty("_Power"));
  // Reading a property that was never set gives 0.
  EXPECT_EQ(m.GetFloat("_Power"), 0.0f);
  m.SetFloat("_Power", 2.5f);
  m.SetVector("_Center", {1, 2, 3, 0});
  m.SetInt("_ZWrite", 0);
  EXPECT_TRUE(m.HasProperty("_Power"));
  EXPECT_EQ(m.GetFloat("_Power"), 2.5f);
  EXPECT_EQ(m.GetVector("_Center"), glm::vec4(1, 2, 3, 0));
  EXPECT_EQ(m.GetFloat("_ZWrite"), 0.0f);
  m.renderMode(MaterialRenderMode::Fade);
  EXPECT_EQ(m.GetFloat("_Mode"), 2.0f);
  EXPECT_EQ(m.renderMode(), MaterialRenderMode::Fade);
  m.SetFloat("_Mode", 7);
  // 7 matches no render mode, so it reads as Opaque.
  EXPECT_EQ(m.renderMode(), MaterialRenderMode::Opaque);
  m.EnableKeyword("_ALPHABLEND_ON");
  EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
  m.DisableKeyword("_ALPHABLEND_ON");
  EXPECT_FALSE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
  m.opacity(0.25f);
  EXPECT_EQ(m.GetVector("_Color").a, 0.25f);
}

}  // namespace
