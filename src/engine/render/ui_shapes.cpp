/*
 * Builds interface shapes as flat triangle lists and clips them to a fill polygon. SpriteTriangles
 * picks a shape by name and makes it from an outline that Fan joins to the centre, from bars, or
 * from fixed corners. ClipTriangles cuts such a list by each triangle of the fill through
 * ClipConvex, which needs a counter-clockwise clip polygon, so triangles with the other winding
 * are turned first. Nothing is kept between calls.
 */
#include "engine/render/ui_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

constexpr float kRoundedRadius = 24;

// Covers the outline only if each of its points can be seen from center, as holds for the convex
// shapes and the star. The modulo joins the last point to the first.
void Fan(const std::vector<Vector2>& outline, Vector2 center, std::vector<Vector2>& out) {
  for (std::size_t i = 0; i < outline.size(); ++i) {
    out.push_back(center);
    out.push_back(outline[i]);
    out.push_back(outline[(i + 1) % outline.size()]);
  }
}

// Corner arcs of a rounded rectangle, counter-clockwise.
std::vector<Vector2> RoundedOutline(const Rect& r, float radius) {
  // At half the shorter side the arcs on that side meet: a 100 by 40 rectangle limits a radius of
  // 24 to 20.
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
  std::vector<Vector2> pts;
  constexpr int kSteps = 8;
  const std::array<Vector2, 4> centers{Vector2{r.xMax() - radius, r.yMin() + radius},
                                       Vector2{r.xMax() - radius, r.yMax() - radius},
                                       Vector2{r.xMin() + radius, r.yMax() - radius},
                                       Vector2{r.xMin() + radius, r.yMin() + radius}};
  for (int c = 0; c < 4; ++c) {
    // The first corner starts at -90 degrees and each next one 90 later, matching the order of
    // centers; nine points per corner make 36 in all.
    const float start = glm::half_pi<float>() * static_cast<float>(c - 1);
    for (int i = 0; i <= kSteps; ++i) {
      const float a = start + glm::half_pi<float>() * static_cast<float>(i) / kSteps;
      pts.push_back(centers[static_cast<std::size_t>(c)] + radius * Vector2(std::cos(a), std::sin(a)));
    }
  }
  return pts;
}

// A bar from a to b of the given thickness, in the rect's unit square mapped to the rect.
void Bar(const Rect& r, Vector2 a, Vector2 b, float thickness, std::vector<Vector2>& out) {
  auto map = [&](Vector2 p) { return Vector2(r.x + p.x * r.width, r.y + p.y * r.height); };
  const Vector2 pa = map(a), pb = map(b);
  const Vector2 d = pb - pa;
  const float len = glm::length(d);
  if (len <= 0) return;
  // Half the bar's width along the normal: thickness 0.2 in a 100 by 50 rectangle gives 5 units to
  // each side.
  const Vector2 n = Vector2(-d.y, d.x) / len * (thickness * std::min(r.width, r.height) / 2);
  const Vector2 q[4] = {pa - n, pb - n, pb + n, pa + n};
  out.insert(out.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

// Sutherland-Hodgman against one convex, counter-clockwise polygon.
std::vector<Vector2> ClipConvex(std::vector<Vector2> poly, const std::vector<Vector2>& clip) {
  for (std::size_t i = 0; i < clip.size() && !poly.empty(); ++i) {
    const Vector2 a = clip[i], b = clip[(i + 1) % clip.size()];
    // Positive to the left of the edge from a to b, which is inside for a counter-clockwise
    // polygon.
    auto side = [&](Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    std::vector<Vector2> next;
    for (std::size_t k = 0; k < poly.size(); ++k) {
      const Vector2 p = poly[k], q = poly[(k + 1) % poly.size()];
      const float sp = side(p), sq = side(q);
      if (sp >= 0) next.push_back(p);
      // The edge crosses here: with sp 3 and sq -1 the new point lies 3/4 of the way from p to q.
      if ((sp >= 0) != (sq >= 0)) next.push_back(p + (q - p) * (sp / (sp - sq)));
    }
    poly = std::move(next);
  }
  return poly;
}

// Twice the signed area of the triangle, positive when a, b, c turn counter-clockwise.
float Cross(Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

}  // namespace

bool IsKnownSprite(std::string_view s) {
  // A name added to SpriteTriangles must be added here too.
  for (std::string_view k : {"", "rounded", "pill", "circle", "triangle", "star", "plus", "cross", "check"})
    if (s == k) return true;
  return false;
}

std::vector<Vector2> SpriteTriangles(std::string_view sprite, const Rect& r) {
  std::vector<Vector2> out;
  if (r.width <= 0 || r.height <= 0) return out;
  const Vector2 c = r.center();
  if (sprite == "rounded" || sprite == "pill") {
    const float radius = sprite == "pill" ? std::min(r.width, r.height) / 2 : kRoundedRadius;
    Fan(RoundedOutline(r, radius), c, out);
  } else if (sprite == "circle") {
    constexpr int kSegments = 48;
    std::vector<Vector2> pts;
    for (int i = 0; i < kSegments; ++i) {
      const float a = glm::two_pi<float>() * static_cast<float>(i) / kSegments;
      pts.push_back(c + Vector2(std::cos(a) * r.width / 2, std::sin(a) * r.height / 2));
    }
    Fan(pts, c, out);
  } else if (sprite == "triangle") {
    out = {{r.xMin() + r.width * 0.15f, r.yMin()}, {r.xMax(), c.y}, {r.xMin() + r.width * 0.15f, r.yMax()}};
  } else if (sprite == "star") {
    std::vector<Vector2> pts;
    for (int i = 0; i < 10; ++i) {
      const float a = glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / 5;
      // Points alternate between outer and inner radius every 36 degrees, starting at 90, straight
      // up the y axis.
      const float k = i % 2 == 0 ? 0.5f : 0.2f;
      pts.push_back(c + Vector2(std::cos(a) * r.width * k, std::sin(a) * r.height * k));
    }
    Fan(pts, c, out);
  } else if (sprite == "plus") {
    Bar(r, {0.5f, 0.1f}, {0.5f, 0.9f}, 0.22f, out);
    Bar(r, {0.1f, 0.5f}, {0.9f, 0.5f}, 0.22f, out);
  } else if (sprite == "cross") {
    Bar(r, {0.15f, 0.15f}, {0.85f, 0.85f}, 0.2f, out);
    Bar(r, {0.15f, 0.85f}, {0.85f, 0.15f}, 0.2f, out);
  } else if (sprite == "check") {
    Bar(r, {0.12f, 0.52f}, {0.4f, 0.22f}, 0.2f, out);
    Bar(r, {0.36f, 0.2f}, {0.9f, 0.82f}, 0.2f, out);
  } else {
    out = {{r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()},
           {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
  }
  return out;
}

std::vector<Vector2> ClipTriangles(const std::vector<Vector2>& tris, const std::vector<Vector2>& fill) {
  std::vector<Vector2> out;
  if (fill.size() < 3) return out;
  // The fill splits into a fan of convex triangles around its first point.
  for (std::size_t f = 1; f + 1 < fill.size(); ++f) {
    std::vector<Vector2> piece{fill[0], fill[f], fill[f + 1]};
    const float turn = Cross(piece[0], piece[1], piece[2]);
    // A sliver has no inside, and its direction of turn would be rounding noise.
    if (std::abs(turn) < 1e-9f) continue;
    if (turn < 0) std::swap(piece[1], piece[2]);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      std::vector<Vector2> tri{tris[t], tris[t + 1], tris[t + 2]};
      if (Cross(tri[0], tri[1], tri[2]) < 0) std::swap(tri[1], tri[2]);
      const std::vector<Vector2> part = ClipConvex(tri, piece);
      // Clipping one triangle by another leaves a convex polygon, so a fan from its first point
      // covers it; an empty part adds nothing.
      for (std::size_t k = 1; k + 1 < part.size(); ++k) out.insert(out.end(), {part[0], part[k], part[k + 1]});
    }
  }
  return out;
}

float TrianglesArea(const std::vector<Vector2>& tris) {
  float a = 0;
  // Areas are taken without sign, so triangles of either winding add up.
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) a += std::abs(Cross(tris[t], tris[t + 1], tris[t + 2])) / 2;
  return a;
}

}  // namespace engine
