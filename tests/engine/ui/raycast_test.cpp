#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/ui/ui_system.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class RaycastTest : public UiTest {};

// Measured in pixels from the centre, Back covers -100 to 100, Front -50 to 150 and BackChild -75
// to -25. So -60 misses Front but lands on the child, and -90 is left to Back alone.
TEST_F(RaycastTest, TopmostOfOverlappingElementsIsTheLastDrawn) {
  GameObject* back = Element(canvas, "Back", {0, 0}, {400, 400});
  GameObject* front = Element(canvas, "Front", {100, 0}, {400, 400});
  GameObject* child = Element(back, "BackChild", {-100, 0}, {100, 100});
  // Front comes after Back (and its child) in the hierarchy.
  EXPECT_EQ(Top(kCentre), front);
  EXPECT_EQ(Top(kCentre + Vector2(-60, 0)), child);
  EXPECT_EQ(Top(kCentre + Vector2(-90, 0)), back);
  EXPECT_EQ(Top(kCentre + Vector2(200, 0)), nullptr);  // outside both (front ends at +150 px)

  std::vector<RaycastResult> all;
  // At -30 all three overlap. The results run from the topmost down: Front, then the child, then
  // its parent, the reverse of the hierarchy order in which they are drawn.
  EventSystem::current().RaycastAll(kCentre + Vector2(-30, 0), all);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject, front);
  EXPECT_EQ(all[1].gameObject, child);
  EXPECT_EQ(all[2].gameObject, back);
}

TEST_F(RaycastTest, WhatLetsThePointerThrough) {
  GameObject* back = Element(canvas, "Back", {0, 0}, {400, 400});
  GameObject* front = Element(canvas, "Front", {0, 0}, {400, 400});
  // Each case makes Front transparent to the pointer and then restores it. The undo matters
  // because the next round starts by asserting that Front is on top again; a group is removed by
  // Destroy, which is given a frame to finish.
  struct Case {
    const char* name;
    std::function<void()> apply, undo;
  } cases[] = {
      {"raycastTarget off", [&] { front->GetComponent<Image>()->raycastTarget = false; },
       [&] { front->GetComponent<Image>()->raycastTarget = true; }},
      {"inactive object", [&] { front->SetActive(false); }, [&] { front->SetActive(true); }},
      {"disabled image", [&] { front->GetComponent<Image>()->enabled(false); },
       [&] { front->GetComponent<Image>()->enabled(true); }},
      {"group not blocking", [&] { front->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       [&] { Destroy(front->GetComponent<CanvasGroup>()); Frames(1); }},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Top(kCentre), front) << c.name;
    c.apply();
    EXPECT_EQ(Top(kCentre), back) << c.name;
    c.undo();
  }
  // A transparent element or a non-interactable group still blocks.
  front->GetComponent<Image>()->alpha(0);
  // Neither change affects blocking: alpha governs what is seen and interactable governs whether
  // controls respond, while the hit test looks at raycastTarget and blocksRaycasts.
  front->AddComponent<CanvasGroup>()->interactable = false;
  EXPECT_EQ(Top(kCentre), front);
  // A group that does not block covers everything below it.
  GameObject* panel = Element<void>(canvas, "Panel", {0, 0}, {400, 400});
  // The panel has no graphic, so it can't be hit itself. It comes after Front in the hierarchy,
  // which puts InPanel on top until the panel's group stops blocking.
  GameObject* inPanel = Element(panel, "InPanel", {0, 0}, {400, 400});
  EXPECT_EQ(Top(kCentre), inPanel);
  panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(Top(kCentre), front);
  auto* inner = inPanel->AddComponent<CanvasGroup>();
  // The inner group keeps its default blocking, and by ignoring its parents it cuts off the
  // panel's non-blocking setting, so InPanel is hit again.
  inner->ignoreParentGroups = true;
  EXPECT_EQ(Top(kCentre), inPanel);
}

// Groups on the objects a canvas hangs from count as the canvas's own would:
// a world-space bubble under a fighter whose group lets rays through.
TEST_F(RaycastTest, GroupsAboveACanvasReachIntoIt) {
  GameObject* top = GameObject::Create("Fighter");
  GameObject* middle = GameObject::Create("Body");
  middle->transform().SetParent(&top->transform(), false);
  canvas->transform().SetParent(&middle->transform(), false);
  GameObject* e = Element(canvas, "E", {0, 0}, {100, 100});
  struct Case {
    const char* name;
    bool topBlocks, middleBlocks, middleIgnoresParents, middleEnabled;
    bool hit;
  } cases[] = {
      {"no group blocks", true, true, false, true, true},
      {"the top lets through", false, true, false, true, false},
      {"the nearer lets through", true, false, false, true, false},
      {"the nearer ignores the top", false, true, true, true, true},
      {"the nearer is switched off", false, true, true, false, false},
  };
  auto* topGroup = top->AddComponent<CanvasGroup>();
  auto* middleGroup = middle->AddComponent<CanvasGroup>();
  for (const Case& c : cases) {
    topGroup->blocksRaycasts = c.topBlocks;
    middleGroup->blocksRaycasts = c.middleBlocks;
    middleGroup->ignoreParentGroups = c.middleIgnoresParents;
    middleGroup->enabled(c.middleEnabled);
    EXPECT_EQ(Top(kCentre), c.hit ? e : nullptr) << c.name;
  }
}

// All elements here are centred, so the canvas order alone decides each hit. The steps build on
// each other: the canvases stay in the scene and only their order, mode or state changes.
TEST_F(RaycastTest, CanvasesStackBySortingOrderThenHierarchy) {
  GameObject* low = Element(canvas, "Low", {0, 0}, {100, 100});
  GameObject* high = nullptr;
  GameObject* later = nullptr;
  GameObject* other = MakeCanvas("Other", -1);
  later = Element(other, "InLowerCanvas", {0, 0}, {100, 100});
  EXPECT_EQ(Top(kCentre), low);  // -1 below 0, though later in the hierarchy
  other->GetComponent<Canvas>()->sortingOrder = 0;
  EXPECT_EQ(Top(kCentre), later);  // equal order: later in the hierarchy on top
  GameObject* third = MakeCanvas("Third", 5);
  high = Element(third, "High", {0, 0}, {100, 100});
  EXPECT_EQ(Top(kCentre), high);
  third->GetComponent<Canvas>()->enabled(false);
  EXPECT_EQ(Top(kCentre), later);
  // A canvas through a camera lies below every overlay canvas; without its
  // camera it is drawn as an overlay, and hit as one.
  third->GetComponent<Canvas>()->enabled(true);
  third->GetComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
  EXPECT_EQ(Top(kCentre), high);
  // Order 5 no longer helps once the canvas has a camera: both overlays at order 0 win. It is hit
  // again only when those two are inactive, which shows that it was covered and not lost.
  third->GetComponent<Canvas>()->worldCamera = GameObject::Create("Camera")->AddComponent<Camera>();
  EXPECT_EQ(Top(kCentre), later);
  other->SetActive(false);
  canvas->SetActive(false);
  EXPECT_EQ(Top(kCentre), high);
}

TEST_F(RaycastTest, ATapReachesTheButtonDrawnOnTop) {
  // An overlay at order 0 and a camera canvas at order 5 whose camera is
  // missing: the latter is drawn over the overlay, so it takes the tap.
  int under = 0, over = 0;
  Element(canvas, "Under", {0, 0}, {200, 200})->AddComponent<Button>()->onClick.AddListener(
      Action<>::Static([&] { ++under; }));
  GameObject* cameraCanvas = MakeCanvas("CameraCanvas", 5);
  cameraCanvas->GetComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
  Element(cameraCanvas, "Over", {0, 0}, {200, 200})->AddComponent<Button>()->onClick.AddListener(
      Action<>::Static([&] { ++over; }));
  // DrawOrder lists canvases from first drawn to last, so the back of the list is the one on top.
  // Checking it beside the tap ties the renderer's order to the pointer's.
  const std::vector<Canvas*> order = UiSystem::Current().DrawOrder();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order.back(), cameraCanvas->GetComponent<Canvas>()) << "drawn last";
  Tap(kCentre);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
}

TEST_F(RaycastTest, WorldCanvasesNeedAProjection) {
  GameObject* world = MakeCanvas("World", 0);
  auto* wc = world->GetComponent<Canvas>();
  wc->renderMode = RenderMode::WorldSpace;
  // In world space the size is in world units. Centred on x = 10, the canvas spans 9 to 11 across
  // and -0.5 to 0.5 up.
  world->GetComponent<RectTransform>()->sizeDelta = {2, 1};
  world->transform().position({10, 0, 0});
  GameObject* bar = Element(world, "Bar", {0, 0}, {2, 1});
  canvas->SetActive(false);
  // With no projection set, a world canvas can't be hit, even at the point that equals its world
  // position.
  EXPECT_EQ(Top({10, 0}), nullptr);
  // A stand-in camera: world units are screen pixels times 100.
  EventSystem::current().worldToScreen = [](Camera*, Vector3 w, Vector2& s) {
    s = Vector2(w.x, w.y) * 100.0f;
    return true;
  };
  // Times 100, the bar covers 900 to 1100 by -50 to 50 pixels, so (1000, 0) is inside and (1000,
  // 60) is just above its top edge.
  EXPECT_EQ(Top({1000, 0}), bar);
  EXPECT_EQ(Top({1000, 60}), nullptr);
  // Corner 0 is on the left edge, x = 10 - 1, and corner 2 is on the top edge, y = 0.5. Both are
  // world units, untouched by the projection.
  const auto corners = bar->GetComponent<RectTransform>()->GetWorldCorners();
  EXPECT_NEAR(corners[0].x, 9, 1e-4f);
  EXPECT_NEAR(corners[2].y, 0.5f, 1e-4f);
}

TEST_F(RaycastTest, WorldCanvasesDrawnOnTopAreHitAsDrawn) {
  canvas->SetActive(false);
  GameObject* cam = GameObject::Create("Camera");
  cam->tag("MainCamera");
  cam->AddComponent<Camera>();
  // Distances follow from this position: Bar at z = -5 is 5 away, Near at 0 is 10 away and Far at
  // 5 is 15 away. The projection below ignores depth, so all three overlap on screen.
  cam->transform().position({10, 0, -10});
  EventSystem::current().worldToScreen = [](Camera*, Vector3 w, Vector2& s) {
    s = Vector2(w.x, w.y) * 100.0f;
    return true;
  };
  auto world = [&](const char* name, int order, float z, bool onTop) {
    GameObject* go = MakeCanvas(name, order);
    auto* c = go->GetComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    c->drawOnTop = onTop;
    go->GetComponent<RectTransform>()->sizeDelta = {2, 1};
    go->transform().position({10, 0, z});
    return std::pair{c, Element(go, name, {0, 0}, {2, 1})};
  };
  // A depth-tested bar nearest the camera with the highest order, then two
  // bubbles: the nearer one first in the hierarchy.
  auto [barCanvas, bar] = world("Bar", 10, -5, false);
  auto [nearCanvas, nearBubble] = world("Near", 0, 0, true);
  auto [farCanvas, farBubble] = world("Far", 0, 5, true);
  // Bar has the highest order and the shortest distance, yet loses to the canvases with drawOnTop.
  // Between the bubbles the orders are equal, and hierarchy alone would favour Far, so the hit on
  // Near shows that distance decides.
  EXPECT_EQ(Top({1000, 0}), nearBubble) << "the nearer bubble is drawn over the farther and the bar";
  std::vector<Canvas*> order = UiSystem::Current().DrawOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], barCanvas);
  EXPECT_EQ(order[2], nearCanvas);
  // At z = 8 Near is 18 from the camera against 15 for Far, so the two swap places.
  nearCanvas->transform().position({10, 0, 8});
  EXPECT_EQ(Top({1000, 0}), farBubble);
  nearCanvas->sortingOrder = 1;  // the order still ranks before the distance
  EXPECT_EQ(Top({1000, 0}), nearBubble);
  // Without drawOnTop the bubbles lose their precedence, and Bar, with order 10, is hit.
  nearCanvas->drawOnTop = farCanvas->drawOnTop = false;
  EXPECT_EQ(Top({1000, 0}), bar);
}

// A panel on the camera's plane and a badge of a fighter far behind it, made
// later: the panel is drawn over the badge and takes the tap.
TEST_F(RaycastTest, APanelOnTheCamerasPlaneIsDrawnOverWorldCanvasesBehindIt) {
  canvas->SetActive(false);
  GameObject* cam = GameObject::Create("Camera");
  cam->tag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  cam->transform().position({10, 0, -10});
  EventSystem::current().worldToScreen = [](Camera*, Vector3 w, Vector2& s) {
    s = Vector2(w.x, w.y) * 100.0f;
    return true;
  };
  GameObject* panel = MakeCanvas("Panel", 0);
  auto* pc = panel->GetComponent<Canvas>();
  pc->renderMode = RenderMode::ScreenSpaceCamera;
  pc->worldCamera = camera;
  pc->planeDistance = 1;
  GameObject* badge = MakeCanvas("Badge", 0);
  auto* bc = badge->GetComponent<Canvas>();
  bc->renderMode = RenderMode::WorldSpace;
  badge->GetComponent<RectTransform>()->sizeDelta = {2, 1};
  badge->transform().position({10, 0, 5});
  const std::vector<Canvas*> order = UiSystem::Current().DrawOrder();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order.front(), bc) << "the badge behind is drawn first";
  EXPECT_EQ(order.back(), pc);
}

TEST_F(RaycastTest, ATapOnAButtonIsOverTheInterface) {
  Element(canvas, "Button", {0, -800}, {300, 120})->AddComponent<Button>();
  // The button's centre is 800 units below the canvas centre, which is 400 pixels: 480 - 400 = 80.
  // It is 150 by 60 pixels, so the screen centre is well clear of it.
  const Vector2 onButton{270, 80};
  EXPECT_TRUE(EventSystem::current().IsPointerOverUI(onButton));
  EXPECT_FALSE(EventSystem::current().IsPointerOverUI(kCentre));
  EventSystem::current().PointerDown(3, onButton);
  EXPECT_TRUE(EventSystem::current().PressStartedOverUI(3));
  // Two answers are kept per pointer: where it is now and where its press began. Dragging off the
  // button changes the first but not the second, which is cleared when the pointer is released.
  EventSystem::current().PointerMove(3, kCentre);
  EXPECT_FALSE(EventSystem::current().IsPointerOverUI(3));
  EXPECT_TRUE(EventSystem::current().PressStartedOverUI(3));
  EventSystem::current().PointerUp(3, kCentre);
  EXPECT_FALSE(EventSystem::current().PressStartedOverUI(3));
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

// Canvases must leave and join the hit test along with their objects: a stale entry would still
// win here, since Second has the higher order.
TEST_F(RaycastTest, DestroyedCanvasesAndReplacedScenesLeaveNothingBehind) {
  GameObject* e = Element(canvas, "E", {0, 0}, {100, 100});
  EXPECT_EQ(Top(kCentre), e);
  GameObject* second = MakeCanvas("Second", 1);
  Element(second, "F", {0, 0}, {100, 100});
  Destroy(second);
  Frames(1);
  EXPECT_EQ(Top(kCentre), e);
  // A clone takes part at once, after the original in the hierarchy.
  GameObject* clone = Instantiate(canvas);
  // The clone has the same order as the original and the same layout, so hierarchy breaks the tie.
  // The object hit must be the clone's own child, not E.
  EXPECT_EQ(Top(kCentre), &clone->transform().GetChild(0)->gameObject());
  Load([](Scene&) {});
  EXPECT_EQ(Top(kCentre), nullptr);
  EXPECT_FALSE(EventSystem::current().IsPointerOverUI(kCentre));
}

}  // namespace
}  // namespace ui_test
