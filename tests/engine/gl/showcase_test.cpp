// A phone-sized frame with a scene, effects and an interface on top, written
// to a PNG for a look by eye; the checks pin what must be readable in it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "overlay_fixture.h"

namespace overlay_test {
namespace {

// Builds one full frame, with a lit scene, particle effects and a canvas of interface elements,
// saves it as a PNG and then reads a few pixels back. The static helpers attach each element to
// its parent, so the nesting of the calls gives the layout. Scene and effects have to be in place
// before the single Render(), and both the file and the pixel checks use that one image.
class Showcase : public OverlayGL {
 protected:
  // Both anchors are the same point of the parent, so sizeDelta is the element's full size and pos
  // its offset from that point. An anchor of {0.5f, 1} with pos {0, -80} lies 80 units below the
  // middle of the parent's top edge.
  static GameObject* Element(GameObject* parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition(pos);
    return go;
  }
  static Image* Shape(GameObject* parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size,
                      const char* sprite, Color c) {
    auto* img = Element(parent, name, anchor, pos, size)->AddComponent<Image>();
    img->sprite = sprite;
    img->color = c;
    return img;
  }
  // Unlike Element, the anchors span the whole parent, so the label follows the parent's size. The
  // sizeDelta of -24 then makes it 24 units narrower than the parent: 536 wide in the 560 wide
  // button.
  static Text* Label(GameObject* parent, const char* name, const char* s, float size, Color c,
                     TextAnchor align = TextAnchor::MiddleCenter) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {-24, 0};
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    return t;
  }
};

TEST_F(Showcase, PanelButtonAndParticlesOnAPhoneScreen) {
  constexpr int w = 540, h = 960;
  // Half the canvas reference in both directions, so one pixel covers two canvas units.
  Size(w, h);
  Button* button = nullptr;
  Load([&](Scene&) {
    auto box = [](const char* name, Vector3 pos, Vector3 scale, glm::vec4 c) {
      GameObject* go = GameObject::Create(name);
      go->transform().position(pos);
      go->transform().localScale(scale);
      go->AddComponent<MeshRenderer>()->material.color = c;
    };
    // Taking the scale as a box's full size, the ground's top lies at -0.1 + 0.1 = 0, where
    // building and door stand. The door reaches from z 8.4 to 8.5, ending at the building's front
    // at 10 - 1.5 = 8.5.
    box("Ground", {0, -0.1f, 6}, {30, 0.2f, 30}, {0.55f, 0.66f, 0.42f, 1});
    box("Building", {0, 3, 10}, {6, 6, 3}, {0.78f, 0.72f, 0.64f, 1});
    box("Door", {0, 1, 8.45f}, {1.2f, 2, 0.1f}, {0.45f, 0.3f, 0.2f, 1});
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().eulerAngles({50, 30, 0});
    sun->AddComponent<Light>()->shadows = LightShadows::Soft;
    GameObject* cam = GameObject::Create("Camera");
    cam->tag("MainCamera");
    cam->transform().position({0, 5, -6});
    cam->transform().eulerAngles({20, 0, 0});
    cam->AddComponent<Camera>();

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();  // 1080 x 1920 reference

    // Top bar: level and coins.
    Image* bar = Shape(canvas, "TopBar", {0.5f, 1}, {0, -90}, {1020, 130}, "rounded", {0.1f, 0.12f, 0.18f, 0.82f});
    GameObject* barGo = &bar->gameObject();
    Label(barGo, "Level", "Level 3", 56, {1, 1, 1, 1}, TextAnchor::MiddleLeft);
    Shape(barGo, "Coin", {1, 0.5f}, {-300, 0}, {64, 64}, "circle", {1, 0.8f, 0.2f, 1});
    Label(barGo, "Coins", "<color=#FFD34D>1,250</color>", 52, {1, 1, 1, 1}, TextAnchor::MiddleRight);

    // Card: a title, a wrapped hint, a progress bar and the button.
    Image* card = Shape(canvas, "Card", {0.5f, 0.5f}, {0, -260}, {920, 720}, "rounded", {1, 1, 1, 0.94f});
    GameObject* cardGo = &card->gameObject();
    // Measured down from the card's top edge, the title covers 30 to 130 units and the hint 140 to
    // 340, so the two boxes don't meet.
    GameObject* title = Element(cardGo, "TitleBox", {0.5f, 1}, {0, -80}, {860, 100});
    Label(title, "Title", "Storm the building!", 64, {0.12f, 0.14f, 0.2f, 1});
    GameObject* hint = Element(cardGo, "HintBox", {0.5f, 1}, {0, -240}, {840, 200});
    Label(hint, "Hint", "Merge two equal fighters to make a <color=#E0533A>stronger</color> one, then send them in.",
          42, {0.3f, 0.32f, 0.38f, 1});
    Shape(cardGo, "BarBack", {0.5f, 0.5f}, {0, -90}, {760, 44}, "pill", {0.86f, 0.88f, 0.92f, 1});
    // Same rectangle as BarBack and created after it, so the grey pill shows only where the fill
    // stops: 0.6 of 760 is 456 units of green.
    Image* fill = Shape(cardGo, "BarFill", {0.5f, 0.5f}, {0, -90}, {760, 44}, "pill", {0.25f, 0.7f, 0.35f, 1});
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount(0.6f);
    // The stars stand at x = -90, 0 and 90; the first two are gold and the third grey.
    for (int i = 0; i < 3; ++i)
      Shape(cardGo, "Star", {0.5f, 0.5f}, {-90.0f + 90.0f * static_cast<float>(i), 0}, {72, 72}, "star",
            i < 2 ? Color(1, 0.78f, 0.15f, 1) : Color(0.8f, 0.82f, 0.86f, 1));
    Image* face = Shape(cardGo, "Button", {0.5f, 0}, {0, 130}, {560, 140}, "pill", {0.96f, 0.45f, 0.2f, 1});
    button = face->gameObject().AddComponent<Button>();
    button->targetGraphic = Ref<Graphic>(face);
    Label(&face->gameObject(), "Label", "STORM", 64, {1, 1, 1, 1});
  });

  // A fountain of sparks and a trail across the yard.
  EffectBatch sparks;
  for (int i = 0; i < 60; ++i) {
    // The radius repeats every 20 sparks, from 0 to 1.52, while the height repeats every 30, from
    // 0 to 2.9. The different periods keep the sparks from stacking in columns. At the top the
    // alpha is 1 - 2.9 / 3.5, about 0.17, so it never goes below zero.
    const float a = static_cast<float>(i) * 2.39996f, r = 0.08f * static_cast<float>(i % 20);
    const float up = 0.1f * static_cast<float>(i % 30);
    sparks.billboards.push_back({{std::cos(a) * r - 1.5f, 0.8f + up, 4 + std::sin(a) * r}, 0.35f + 0.01f * (i % 7),
                                 {1, 0.55f + 0.015f * (i % 25), 0.15f, 1 - up / 3.5f}});
  }
  EffectBatch trail;
  // The bound is inclusive: 21 points take t from exactly 0 to exactly 1. The trail starts thin
  // and transparent and ends wide and opaque.
  for (int i = 0; i <= 20; ++i) {
    const float t = static_cast<float>(i) / 20;
    trail.ribbon.push_back({{0.8f + 2.2f * t, 3.4f + std::sin(t * 6) * 0.4f, 6}, 0.05f + 0.3f * t, {0.5f, 0.85f, 1, t}});
  }
  effects = {sparks, trail};

  const FrameImage img = Render();
  const std::string path = (std::filesystem::path(testing::TempDir()) / "ui_showcase.png").string();
  ASSERT_TRUE(WritePng(path, img)) << path;

  // The button's face at its centre, its label white inside it, the card white.
  auto atCanvas = [&](float x, float y) {  // reference units from the bottom-left
    // Halves both coordinates at this frame size: canvas point (320, 470) is read at pixel (160,
    // 235).
    return At(img, x * w / 1080, y * h / 1920);
  };
  // The card centre stands at 960 - 260, its bottom 360 below; the button 130 above that.
  ExpectColor(atCanvas(320, 470), {0.96f, 0.45f, 0.2f}, "button face");
  // The grid steps two canvas units, which is one pixel, over x 390 to 688 and y 430 to 508. That
  // lies inside the button, which spans 260 to 820 and 400 to 540, so the white card around it
  // can't add to the count.
  int white = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 150; ++x) {
      const glm::ivec4 p = atCanvas(390 + 2 * static_cast<float>(x), 430 + 2 * static_cast<float>(y));
      if (p.r > 230 && p.g > 230 && p.b > 230) ++white;
    }
  EXPECT_GT(white, 50) << "the label's letters";
}

}  // namespace
}  // namespace overlay_test
