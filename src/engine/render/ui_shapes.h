#pragma once
// The shapes interface images are drawn as, made procedurally from the
// sprite name inside the element's rectangle:
//   ""          a plain rectangle
//   "rounded"   a rectangle with corners of 24 units (at most half the shorter side)
//   "pill"      a rectangle with fully round ends
//   "circle"    the ellipse filling the rectangle
//   "triangle"  a play arrow pointing right
//   "star"      a five-pointed star
//   "plus", "cross", "check"  bar icons
// Any other name draws the plain rectangle, so a misspelt sprite still shows.
#include <string_view>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace engine {

bool IsKnownSprite(std::string_view sprite);

// Triangle list (three points each) covering the shape.
std::vector<Vector2> SpriteTriangles(std::string_view sprite, const Rect& rect);

// The part of a triangle list inside a polygon that is star-shaped around its
// first point (what Image::FilledPolygon gives), as a triangle list.
std::vector<Vector2> ClipTriangles(const std::vector<Vector2>& triangles, const std::vector<Vector2>& fill);

// Total area of a triangle list.
float TrianglesArea(const std::vector<Vector2>& triangles);

}  // namespace engine
