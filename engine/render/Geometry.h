// Outline builders and measures shared by the draw list and the shape renderer.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng::geom {

// Area scale of a map as a length factor: sqrt(|det|).
float ScaleOf(const Affine2& m);
// The larger of the lengths of the map's two axes.
float MaxScaleOf(const Affine2& m);
// Segments for a full circle of `radiusPx` on screen, so the chord error stays under a third of a pixel.
int SegmentsForRadius(float radiusPx);
// Points of an ellipse, counter-clockwise from +x (in a y-up frame).
std::vector<Vec2> EllipsePoints(Vec2 center, Vec2 radii, int segments);
// A rounded rectangle's outline; `radius` is clamped to half the shorter side.
std::vector<Vec2> RoundedRectPoints(Rect r, float radius, int segmentsPerCorner);
// Positive for counter-clockwise points (in a y-up frame).
float SignedArea(const std::vector<Vec2>& p);
bool IsConvex(const std::vector<Vec2>& p);
// Drops points closer than `eps` to their predecessor (and a last point equal to the first).
std::vector<Vec2> WithoutDuplicates(const std::vector<Vec2>& p, float eps);
std::vector<Vec2> Transformed(const std::vector<Vec2>& p, const Affine2& m);
// Axis-aligned bounds of a rectangle after the map.
Rect TransformedBounds(Rect r, const Affine2& m);
bool Overlaps(const Rect& a, const Rect& b);

}  // namespace eng::geom
