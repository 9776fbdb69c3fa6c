// The interface pass: shapes, fills, group opacity, tints, ordering and text,
// checked on pixels of an offscreen frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/constants.hpp>

#include "engine/gl/glyph_atlas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/ui_shapes.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "overlay_fixture.h"

namespace overlay_test {
namespace {

// Areas are worked out by hand for a 100 by 50 rectangle. Rounding four corners of radius r
// removes (4 - pi) * r * r, so the pill (r = 25, half the height) keeps about 4463 of 5000 and the
// rounded sprite (r = 24) about 4506. The circle sprite stretches to an ellipse with half axes 50
// and 25, about 3927.
TEST(UiShapes, SpritesCoverTheAreaTheirShapeHas) {
  const Rect r{-50, -25, 100, 50};
  struct Case {
    const char* sprite;
    float area;
  } cases[] = {
      {"", 5000},
      {"no such sprite", 5000},  // still drawn, as the rectangle
      {"circle", glm::pi<float>() * 50 * 25},
      {"pill", 5000 - (4 - glm::pi<float>()) * 25 * 25},
      {"rounded", 5000 - (4 - glm::pi<float>()) * 24 * 24},
      {"triangle", 0.85f * 100 * 50 / 2},
  };
  // The tolerance is one percent of each shape's own area, about 39 for the ellipse, because
  // triangles can only approximate a curved edge.
  for (const Case& c : cases)
    EXPECT_NEAR(TrianglesArea(SpriteTriangles(c.sprite, r)), c.area, c.area * 0.01f) << '"' << c.sprite << '"';
  // The icons have no simple area formula, so they are only bounded. The upper bound is strict
  // because an icon that fell back to the plain rectangle would measure exactly 5000.
  for (const char* icon : {"star", "plus", "cross", "check"}) {
    EXPECT_TRUE(IsKnownSprite(icon));
    const float a = TrianglesArea(SpriteTriangles(icon, r));
    EXPECT_GT(a, 0) << icon;
    EXPECT_LT(a, 5000) << icon;
  }
  // An unknown name still yields drawable triangles, so IsKnownSprite is what tells a real sprite
  // from the rectangle fallback.
  EXPECT_FALSE(IsKnownSprite("no such sprite"));
  // A rectangle of zero width must give no triangles at all, not degenerate ones.
  EXPECT_TRUE(SpriteTriangles("circle", Rect{0, 0, 0, 10}).empty());
}

TEST(UiShapes, ClippingToAFillKeepsTheSharedPart) {
  // With y pointing up, leftHalf runs anticlockwise and quarter runs clockwise, so ClipTriangles
  // has to accept clip polygons of either winding.
  const Rect r{-50, -50, 100, 100};
  const std::vector<Vector2> leftHalf{{-50, -50}, {0, -50}, {0, 50}, {-50, 50}};
  // A radial quarter: the centre, then around the corner at (50, 50).
  const std::vector<Vector2> quarter{{0, 0}, {0, 50}, {50, 50}, {50, 0}};
  const float circle = glm::pi<float>() * 50 * 50;
  // Cutting a square along a straight line leaves no curve to approximate, so the error allowed is
  // one unit: half of 100 by 100 is 5000. The circle cases below allow one percent of the full
  // disc, about 79.
  EXPECT_NEAR(TrianglesArea(ClipTriangles(SpriteTriangles("", r), leftHalf)), 5000, 1);
  EXPECT_NEAR(TrianglesArea(ClipTriangles(SpriteTriangles("circle", r), leftHalf)), circle / 2, circle * 0.01f);
  EXPECT_NEAR(TrianglesArea(ClipTriangles(SpriteTriangles("circle", r), quarter)), circle / 4, circle * 0.01f);
  // An empty clip polygon means that nothing is shared and nothing is kept; it must not be taken
  // as "no clipping".
  EXPECT_TRUE(ClipTriangles(SpriteTriangles("", r), {}).empty());
}

// Gives each test a root canvas on top of the shared renderer, along with helpers that place
// elements relative to the screen centre, so test coordinates read as pixel offsets from `center`.
class UiDraw : public OverlayGL {
 protected:
  void SetUp() override {
    OverlayGL::SetUp();
    // GTEST_SKIP in the base SetUp returns only from that function, so without this check a scene
    // would still be built when there is no renderer.
    if (IsSkipped()) return;
    Load([this](Scene&) { canvas = MakeCanvas("Canvas", 0); });
  }

  static GameObject* MakeCanvas(const char* name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    // This scale holds while the frame is kW by kH. After Size(2 * kW, 2 * kH) one unit spans two
    // pixels, so a 200 by 60 element covers 400 by 120.
    c->referenceResolution = {kW, kH};  // one canvas unit per pixel
    return go;
  }

  // A centre-anchored element: `pos` from the screen centre, in pixels.
  template <class G>
  static G* Element(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->anchoredPosition(pos);
    // The component is returned instead of its object, because tests mostly set component fields;
    // callers that need a parent for further elements go through gameObject().
    return go->AddComponent<G>();
  }

  // No sprite is set, so the panel paints its whole rectangle in one flat colour and can be
  // sampled anywhere inside.
  static Image* Panel(GameObject* parent, const char* name, Vector2 pos, Vector2 size, Color c) {
    Image* img = Element<Image>(parent, name, pos, size);
    img->color = c;
    return img;
  }

  // The weights add up to 1, so the result stays on the 0 to 255 scale of the channels: white
  // gives 255 and black 0. Alpha is ignored.
  static float Luminance(glm::ivec4 p) { return 0.299f * p.r + 0.587f * p.g + 0.114f * p.b; }

  // `darkest`, `top` and `bottom` describe only the pixels inside the rectangle. When none are
  // dark they keep 255, -1 and -1, so check `inside` before using them.
  struct DarkStats {
    int inside = 0, outside = 0;
    float darkest = 255;
    int top = -1, bottom = -1;  // rows from the bottom holding dark pixels
  };
  // Pixels darker than half grey, inside a screen rectangle (grown by a pixel) and outside it.
  static DarkStats Dark(const FrameImage& img, Rect r) {
    DarkStats s;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const float l = Luminance(At(img, static_cast<float>(x), static_cast<float>(y)));
        if (l >= 128) continue;
        // The extra pixel allows for edges that fall between pixel positions. A rectangle 200 wide
        // around x = 135 runs from 35 to 235, and columns 34 to 236 count as inside.
        const bool in = x >= r.xMin() - 1 && x <= r.xMax() + 1 && y >= r.yMin() - 1 && y <= r.yMax() + 1;
        (in ? s.inside : s.outside)++;
        if (in) {
          s.darkest = std::min(s.darkest, l);
          s.top = std::max(s.top, y);
          // The -1 start value would win every minimum, so the first dark row has to replace it
          // outright.
          s.bottom = s.bottom < 0 ? y : std::min(s.bottom, y);
        }
      }
    return s;
  }

  const Vector2 center{kW / 2.0f, kH / 2.0f};
  GameObject* canvas = nullptr;
};

// The panel reaches 60 pixels sideways and 40 up from the centre. The samples at 55, 35 and at 65,
// 45 stay five pixels clear of the edges, so blending along the border can't affect them.
TEST_F(UiDraw, OverlayImageShowsItsColourOverTheSky) {
  Panel(canvas, "Panel", {0, 0}, {120, 80}, {0.9f, 0.3f, 0.1f, 1});
  const FrameImage img = Render();
  ExpectColor(At(img, center.x, center.y), {0.9f, 0.3f, 0.1f}, "panel centre");
  ExpectColor(At(img, center.x + 55, center.y + 35), {0.9f, 0.3f, 0.1f}, "inside the corner");
  ExpectColor(At(img, center.x + 65, center.y), Sky(), "beside the panel");
  ExpectColor(At(img, center.x, center.y + 45), Sky(), "above the panel");
}

TEST_F(UiDraw, FilledImagesShowOnlyTheirShare) {
  // Each case names one point that must be painted and one that must not. For the right quarter of
  // a 100 wide bar the fill covers offsets 25 to 50, so 45 is painted and 5 is not. The radial
  // case samples both sides of the top, so a fill running anticlockwise would fail it.
  struct Case {
    const char* what;
    FillMethod method;
    int origin;
    float amount;
    Vector2 filled, empty;  // offsets from the centre
  } cases[] = {
      {"left half", FillMethod::Horizontal, kOriginLeft, 0.5f, {-30, 0}, {30, 0}},
      {"right quarter", FillMethod::Horizontal, kOriginRight, 0.25f, {45, 0}, {5, 0}},
      {"bottom half", FillMethod::Vertical, kOriginBottom, 0.5f, {0, -30}, {0, 30}},
      {"radial quarter from the top, clockwise", FillMethod::Radial360, kRadialTop, 0.25f, {25, 25}, {-25, 25}},
  };
  Image* bar = Panel(canvas, "Bar", {0, 0}, {100, 100}, {0.1f, 0.6f, 0.2f, 1});
  bar->type = ImageType::Filled;
  // The same image is altered between frames, so this also checks that the pass notices a changed
  // fill and does not show the previous one.
  for (const Case& c : cases) {
    bar->fillMethod = c.method;
    bar->fillOrigin = c.origin;
    bar->fillAmount(c.amount);
    const FrameImage img = Render();
    ExpectColor(At(img, center.x + c.filled.x, center.y + c.filled.y), {0.1f, 0.6f, 0.2f}, std::string(c.what) + ": filled");
    ExpectColor(At(img, center.x + c.empty.x, center.y + c.empty.y), Sky(), std::string(c.what) + ": empty");
  }
  bar->sprite = "circle";
  bar->fillMethod = FillMethod::Horizontal;
  bar->fillOrigin = kOriginLeft;
  bar->fillAmount(0.5f);
  const FrameImage img = Render();
  ExpectColor(At(img, center.x - 20, center.y), {0.1f, 0.6f, 0.2f}, "half circle: filled");
  // This point lies in the filled left half but about 64 pixels from the centre, beyond the radius
  // of 50, so it stays empty only if the fill is clipped to the sprite's shape and not to its
  // rectangle.
  ExpectColor(At(img, center.x - 45, center.y + 45), Sky(), "half circle: outside the disc");
  ExpectColor(At(img, center.x + 20, center.y), Sky(), "half circle: empty half");
  bar->fillAmount(0);
  ExpectColor(At(Render(), center.x - 20, center.y), Sky(), "nothing filled");
}

// The groups are all centred and as large as the screen, so every panel's position still counts
// from the screen centre however deeply it is nested.
TEST_F(UiDraw, GroupAlphaMultipliesDownTheHierarchy) {
  GameObject* outer = &Element<CanvasGroup>(canvas, "Outer", {0, 0}, {270, 480})->gameObject();
  outer->GetComponent<CanvasGroup>()->alpha(0.5f);
  Panel(outer, "Half", {-80, 0}, {60, 60}, {1, 1, 1, 1});
  GameObject* inner = &Element<CanvasGroup>(outer, "Inner", {0, 0}, {270, 480})->gameObject();
  inner->GetComponent<CanvasGroup>()->alpha(0.5f);
  Panel(inner, "Quarter", {0, 0}, {60, 60}, {1, 1, 1, 1});
  GameObject* own = &Element<CanvasGroup>(outer, "Own", {0, 0}, {270, 480})->gameObject();
  // Own sits inside Outer but stops the chain there: its panel shows at its own alpha of 0.8,
  // where multiplying by the outer group would give 0.4.
  own->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
  Panel(own, "Whole", {80, 0}, {60, 60}, {1, 1, 1, 0.8f});
  Image* hidden = Panel(own, "Hidden", {0, 100}, {60, 60}, {1, 0, 0, 1});
  hidden->gameObject().SetActive(false);
  Panel(own, "Disabled", {0, -100}, {60, 60}, {1, 0, 0, 1})->enabled(false);

  const FrameImage img = Render();
  // Expected colour of a white panel blended over the sky at total opacity a. Two nested groups of
  // 0.5 give 0.25, so a quarter white and three quarters sky.
  auto over = [](float a) { return a * glm::vec3(1) + (1 - a) * Sky(); };
  ExpectColor(At(img, center.x - 80, center.y), over(0.5f), "one group of half");
  ExpectColor(At(img, center.x, center.y), over(0.25f), "two groups of half");
  ExpectColor(At(img, center.x + 80, center.y), over(0.8f), "ignoring the groups above");
  ExpectColor(At(img, center.x, center.y + 100), Sky(), "inactive object");
  ExpectColor(At(img, center.x, center.y - 100), Sky(), "disabled image");
  outer->GetComponent<CanvasGroup>()->alpha(0);
  ExpectColor(At(Render(), center.x - 80, center.y), Sky(), "group at zero");
}

// The panels overlap on purpose, and each sample lies where at least two of them cover the pixel.
// At x + 45, for instance, both red (up to 50) and yellow (30 to 60) are present. Below is created
// after the first canvas but must lie beneath it, so sortingOrder has to outrank creation order.
TEST_F(UiDraw, LaterElementsAndHigherCanvasesLieOnTop) {
  Image* red = Panel(canvas, "Red", {0, 0}, {100, 100}, {0.8f, 0.1f, 0.1f, 1});
  Panel(&red->gameObject(), "GreenChild", {0, 0}, {40, 40}, {0.1f, 0.7f, 0.2f, 1});
  Panel(canvas, "YellowSibling", {45, 0}, {30, 30}, {0.9f, 0.8f, 0.1f, 1});
  GameObject* below = MakeCanvas("Below", -1);
  Panel(below, "Blue", {0, 0}, {250, 250}, {0.1f, 0.2f, 0.8f, 1});
  GameObject* above = MakeCanvas("Above", 1);
  Panel(above, "White", {0, -45}, {30, 30}, {1, 1, 1, 1});
  const FrameImage img = Render();
  ExpectColor(At(img, center.x, center.y), {0.1f, 0.7f, 0.2f}, "child over its parent");
  ExpectColor(At(img, center.x + 45, center.y), {0.9f, 0.8f, 0.1f}, "later sibling over the earlier");
  ExpectColor(At(img, center.x - 30, center.y + 30), {0.8f, 0.1f, 0.1f}, "parent");
  ExpectColor(At(img, center.x + 100, center.y), {0.1f, 0.2f, 0.8f}, "lower canvas beneath");
  ExpectColor(At(img, center.x, center.y - 45), {1, 1, 1}, "higher canvas on top");
}

TEST_F(UiDraw, ButtonTintColoursItsGraphic) {
  // The face is white so that the tint shows unchanged on screen.
  Image* face = Panel(canvas, "Button", {0, 0}, {120, 60}, {1, 1, 1, 1});
  auto* button = face->gameObject().AddComponent<Button>();
  button->targetGraphic = Ref<Graphic>(face);
  button->colors.normalColor = {0.5f, 0.6f, 0.7f, 1};
  ExpectColor(At(Render(), center.x, center.y), {0.5f, 0.6f, 0.7f}, "normal");
  button->OnPointerDown({});
  // Only normalColor is set above, so the pressed and disabled colours are the button's defaults.
  // A grey of 0.784 comes out as 200 of 255.
  ExpectColor(At(Render(), center.x, center.y), glm::vec3(0.784f), "pressed");
  button->OnPointerUp({});
  // The pointer is released first, so the next frame shows the disabled state and not a lingering
  // press. The disabled tint has half opacity, which is why the sky enters the expected value.
  button->interactable = false;
  ExpectColor(At(Render(), center.x, center.y), 0.5f * glm::vec3(0.784f) + 0.5f * Sky(), "disabled");
  button->transition = Transition::None;
  ExpectColor(At(Render(), center.x, center.y), {1, 1, 1}, "no transition");
}

TEST_F(UiDraw, TextIsDarkInsideItsRectangleOnlyAndCrispAtAnySize) {
  // White paper over the whole screen leaves the glyphs as the only possible source of dark
  // pixels, so the counts don't depend on the sky colour.
  Panel(canvas, "Paper", {0, 0}, {kW, kH}, {1, 1, 1, 1});
  Text* text = Element<Text>(canvas, "Label", {0, 0}, {200, 60});
  text->text = "Breach!";
  text->fontSize = 32;
  text->color = {0, 0, 0, 1};
  text->alignment = TextAnchor::MiddleCenter;

  const DarkStats small = Dark(Render(), {center.x - 100, center.y - 30, 200, 60});
  EXPECT_GT(small.inside, 150);
  EXPECT_EQ(small.outside, 0);
  EXPECT_LT(small.darkest, 40) << "glyph strokes reach full ink";

  // Twice the pixels: the glyphs are rasterised again, twice as tall and as sharp.
  Size(2 * kW, 2 * kH);
  // `center` still describes the original frame, so it is doubled here as well. Twice the height
  // and width means about four times the ink; the check asks for three, since edge pixels don't
  // scale exactly. Glyphs merely stretched from the small size would blur and could miss the
  // darkness limit.
  const DarkStats big = Dark(Render(), {2 * center.x - 200, 2 * center.y - 60, 400, 120});
  EXPECT_EQ(big.outside, 0);
  EXPECT_LT(big.darkest, 40);
  EXPECT_NEAR(big.top - big.bottom + 1, 2 * (small.top - small.bottom + 1), 3);
  EXPECT_GT(big.inside, 3 * small.inside);

  text->text.clear();
  EXPECT_EQ(Dark(Render(), {0, 0, 2 * kW, 2 * kH}).inside, 0) << "empty text draws nothing";
}

TEST_F(UiDraw, AFullGlyphAtlasStartsOverWithoutLosingGlyphs) {
  Panel(canvas, "Paper", {0, 0}, {kW, kH}, {1, 1, 1, 1});
  Text* text = Element<Text>(canvas, "Label", {0, 0}, {260, 400});
  text->text = "ABCDEFGHIJKLM NOPQRSTUVWXYZ abcdefghijklm nopqrstuvwxyz";
  text->fontSize = 30;
  text->color = {0, 0, 0, 1};
  const Rect all{0, 0, kW, kH};
  const int full = Dark(Render(), all).inside;
  ASSERT_GT(full, 500);

  // An atlas with room for a handful of glyphs fills up several times a frame.
  std::string error;
  std::unique_ptr<UiPass> tiny = UiPass::Create(&error, 96);
  ASSERT_TRUE(tiny) << error;
  UiPass* normal = ui_;
  // The renderer's callbacks reach the pass through the static ui_, so swapping the pointer
  // redirects drawing without installing another pass. Nothing may return from the test before ui_
  // is restored: `tiny` would be destroyed with ui_ still pointing at it, and the suite's teardown
  // would delete it again.
  ui_ = tiny.get();
  const int squeezed = Dark(Render(), all).inside;
  const int again = Dark(Render(), all).inside;
  ui_ = normal;
  EXPECT_NEAR(squeezed, full, full / 50);
  // The second frame begins with whatever the first left in the atlas, and must still come out
  // with the same ink.
  EXPECT_EQ(again, squeezed);
  // The text uses 52 different letters, so fewer than 40 held at the end shows that the atlas
  // really did start over and the test covered that path.
  EXPECT_LT(tiny->atlas().glyphCount(), 40u);
}

TEST_F(UiDraw, ColourMarkupPaintsItsRun) {
  Panel(canvas, "Paper", {0, 0}, {kW, kH}, {1, 1, 1, 1});
  Text* text = Element<Text>(canvas, "Label", {0, 0}, {260, 80});
  text->text = "<color=#E01010>RED</color> ink";
  text->fontSize = 40;
  text->color = {0, 0, 0, 1};
  text->alignment = TextAnchor::MiddleCenter;
  const FrameImage img = Render();
  int red = 0, black = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const glm::ivec4 p = img.Pixel(x, y);
      // The two tests can't both match: the markup colour is (224, 16, 16), well above the black
      // limit of 60 in red, and the white paper fails both. The limits leave room for glyph edges
      // blended with the paper.
      if (p.r > 170 && p.g < 80 && p.b < 80) ++red;
      if (p.r < 60 && p.g < 60 && p.b < 60) ++black;
    }
  EXPECT_GT(red, 40);
  EXPECT_GT(black, 40);
}

TEST_F(UiDraw, CanvasesBoundToACameraStandInTheScene) {
  GameObject* cam = GameObject::Create("Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 0, -10});
  auto* camera = cam->AddComponent<Camera>();
  GameObject* box = GameObject::Create("Box");
  box->transform().position({0, 0, -5});
  box->transform().localScale({0.5f, 0.5f, 0.5f});
  box->AddComponent<MeshRenderer>()->material.color = {0.2f, 0.2f, 0.2f, 1};

  // A world canvas of 2 x 2 units at the origin, behind the box.
  GameObject* world = GameObject::Create("World");
  world->AddComponent<RectTransform>()->sizeDelta = {200, 200};
  world->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  // 200 canvas units at a scale of 0.01 make 2 world units, so the sign spans heights 1 to 3 and
  // stays above the middle of the view.
  world->transform().localScale({0.01f, 0.01f, 0.01f});
  world->transform().position({0, 2, 0});
  Panel(world, "Sign", {0, 0}, {200, 200}, {0.9f, 0.5f, 0.1f, 1});

  // The lower half of the screen, drawn 20 units in front of the camera.
  GameObject* screen = MakeCanvas("OnCamera", 0);
  auto* c = screen->GetComponent<Canvas>();
  c->renderMode = RenderMode::ScreenSpaceCamera;
  c->worldCamera = Ref<Camera>(camera);
  c->planeDistance = 20;
  Panel(screen, "Floor", {0, -120}, {kW, 240}, {0.3f, 0.3f, 0.9f, 1});

  const FrameImage img = Render();
  // WorldToScreenPoint counts from the bottom left, as At does, so its result can be used
  // directly.
  const glm::vec3 sign = camera->WorldToScreenPoint({0, 2, 0});
  ExpectColor(At(img, sign.x, sign.y), {0.9f, 0.5f, 0.1f}, "world canvas where its centre projects");
  ExpectColor(At(img, sign.x, sign.y + 0.2f * kH), Sky(), "above the world canvas");
  ExpectColor(At(img, 10, 10), {0.3f, 0.3f, 0.9f}, "camera canvas");
  // Five pixels below the centre is inside both the floor panel and the box, which is 5 units from
  // the camera against the panel's 20. Blue is about 230 on the panel, so a bound of 120 tells
  // them apart without depending on how the box is shaded.
  const glm::ivec4 hidden = At(img, center.x, center.y - 5);
  EXPECT_LT(hidden.b, 120) << "the box in front hides the camera canvas";
}

// Where only the scene changes, the still interface is drawn again only over
// those parts: the picture must be what a renderer that keeps nothing draws.
TEST_F(UiDraw, AStillInterfaceOverAChangingSceneLooksAsIfDrawnAfresh) {
  GameObject* cam = GameObject::Create("Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 0, -10});
  cam->AddComponent<Camera>();
  GameObject* box = GameObject::Create("Box");
  box->AddComponent<MeshRenderer>()->material.color = {0.2f, 0.6f, 0.2f, 1};
  GameObject* world = GameObject::Create("World");
  world->AddComponent<RectTransform>()->sizeDelta = {200, 200};
  world->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  world->transform().localScale({0.01f, 0.01f, 0.01f});
  world->transform().position({1, 1, 0});
  Panel(world, "Sign", {0, 0}, {200, 200}, {0.9f, 0.5f, 0.1f, 1});
  // Half transparency makes mistakes visible: blending the veil twice over the same pixels would
  // cover 75 percent instead of 50.
  Panel(canvas, "Veil", {-60, 0}, {120, 300}, {0.1f, 0.1f, 0.4f, 0.5f});
  Text* label = Element<Text>(canvas, "Label", {0, -150}, {200, 40});
  label->text = "STILL";
  label->fontSize = 24;

  // The order matters, since each frame builds on what the shared renderer kept from the one
  // before. The last step repeats the previous position, and the pictureChanged check after the
  // loop relies on that.
  const struct {
    const char* what;
    Vector3 at;
  } steps[] = {
      {"first frame", {0, 0, 0}},
      {"the box moves under the veil", {-1, 0, 0}},
      {"the box moves behind the sign", {1, 1, 2}},
      {"the box moves in front of the sign", {1.2f, 1, -1}},
      {"nothing moves", {1.2f, 1, -1}},
  };
  for (const auto& step : steps) {
    box->transform().position(step.at);
    const FrameImage kept = Render();
    std::string error;
    // A new renderer and pass for every step have no earlier frame to reuse, so their picture is
    // the reference. They lack the effects pass, which makes no difference because `effects` is
    // empty here.
    auto fresh = GLRenderer::Create(kW, kH, &error);
    // Both callbacks capture the pass by value, so shared ownership keeps it alive for as long as
    // either callback exists.
    std::shared_ptr<UiPass> ui = UiPass::Create(&error);
    ASSERT_TRUE(fresh && ui) << error;
    fresh->AddPass({"ui", UiPass::kOrder, [ui](const FrameContext& ctx) { ui->DrawPrepared(ctx); },
                    [ui](const FrameContext& ctx) { return ui->Prepare(ctx); }});
    fresh->RenderFrame(engine);
    FrameImage want;
    ASSERT_TRUE(fresh->ReadPixels(want));
    int differ = 0, firstX = -1, firstY = -1;
    // Red, green and blue must match exactly, while alpha is not compared. Only the first
    // difference is located: byte index 2180 is pixel 545, which is column 5 of row 2 at a width
    // of 270.
    for (std::size_t i = 0; i < kept.rgba.size(); i += 4)
      if (!std::equal(&kept.rgba[i], &kept.rgba[i] + 3, &want.rgba[i]) && differ++ == 0)
        firstX = static_cast<int>(i / 4 % kW), firstY = static_cast<int>(i / 4 / kW);
    EXPECT_EQ(differ, 0) << step.what << ": first at " << firstX << "," << firstY << " from the top left";
  }
  EXPECT_FALSE(renderer_->pictureChanged()) << "the last step changed nothing";
}

TEST_F(UiDraw, WorldCanvasesDrawnOnTopShowThroughWhatStandsInFront) {
  GameObject* cam = GameObject::Create("Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 0, -10});
  auto* camera = cam->AddComponent<Camera>();
  GameObject* box = GameObject::Create("Box");
  box->transform().position({0, 0, -5});
  box->transform().localScale({0.5f, 0.5f, 0.5f});
  box->AddComponent<MeshRenderer>()->material.color = {0.2f, 0.2f, 0.2f, 1};
  canvas->SetActive(false);

  // Two bubbles of 0.4 x 0.4 units behind the box, the nearer (green) first
  // in the hierarchy and overlapping the farther (orange) on its left.
  auto bubble = [&](const char* name, Vector3 at, Color color) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>()->sizeDelta = {40, 40};
    auto* c = go->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    go->transform().localScale({0.01f, 0.01f, 0.01f});
    go->transform().position(at);
    Panel(go, "Card", {0, 0}, {40, 40}, color);
    return c;
  };
  Canvas* nearer = bubble("Near", {0, 0, -1}, {0.1f, 0.8f, 0.2f, 1});
  Canvas* farther = bubble("Far", {0.2f, 0, 0}, {0.9f, 0.5f, 0.1f, 1});
  const glm::vec3 n = camera->WorldToScreenPoint({0, 0, -1});
  // Seen from the camera, x = 0.3 at distance 10 lines up with 0.27 at distance 9, just past the
  // near bubble's edge at 0.2, so only the far bubble covers this point.
  const glm::vec3 f = camera->WorldToScreenPoint({0.3f, 0, 0});  // the far one's own right half
  // A point on the near bubble that lines up with about 0.13 on the far one, which spans 0 to 0.4,
  // so both cover it.
  const glm::vec3 overlap = camera->WorldToScreenPoint({0.12f, 0, -1});

  FrameImage img = Render();
  for (const glm::vec3& p : {n, f}) EXPECT_LT(At(img, p.x, p.y).b, 120) << "depth-tested: the box hides them";

  nearer->drawOnTop = farther->drawOnTop = true;
  img = Render();
  ExpectColor(At(img, n.x, n.y), {0.1f, 0.8f, 0.2f}, "the near bubble over the box");
  ExpectColor(At(img, f.x, f.y), {0.9f, 0.5f, 0.1f}, "the far bubble over the box");
  // Hierarchy order alone would put the far bubble on top, as it was created later. Among canvases
  // drawn on top, distance to the camera has to decide: 9 units against 10.
  ExpectColor(At(img, overlap.x, overlap.y), {0.1f, 0.8f, 0.2f}, "where they overlap the nearer shows");
}

}  // namespace
}  // namespace overlay_test
