/*
 * Carries 2D collider shapes from local space to Box2D. A frame built from a transform maps local
 * points to world space or into the space of a body, and MapShapes applies it to whole lists.
 * Outlines are cut beforehand into convex pieces small enough for Box2D, and ToB2Shape finally
 * turns one shape into a Box2D shape or rejects it as too small or malformed. Comparison and
 * bounds helpers work on the same lists in whichever space they are.
 */
#include "engine/physics/Shape2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Shape2DBox2D.h"

namespace eng {

Pose2D PoseOf(const Transform& t) {
    Pose2D p;
    Vec3 pos = t.position();
    p.position = {pos.x, pos.y};
    Quat r = t.rotation();
    Vec3 ax = r * Vec3{1, 0, 0};
    // The angle is that of the object's x axis seen in the XY plane: a quarter turn about z gives
    // the axis (0, 1) and pi/2. If the axis points almost straight along z it has no usable
    // direction there, and the angle keeps its default.
    if (ax.x * ax.x + ax.y * ax.y > 1e-12f) p.angle = std::atan2(ax.y, ax.x);
    // The z axis points backwards when the object is turned over, such as by a half turn about y;
    // the angle alone cannot express that.
    p.mirrored = (r * Vec3{0, 0, 1}).z < 0;
    return p;
}

// The frame keeps a pointer to the transform, not a copy, so it must not outlive it. A circle
// cannot become an ellipse, so its radius follows the larger axis: scale (2, -3) gives 3.
ShapeFrame ShapeFrame::World(const Transform& t) {
    ShapeFrame f;
    f.t_ = &t;
    Vec3 s = t.lossyScale();
    f.radiusScale_ = std::max(std::fabs(s.x), std::fabs(s.y));
    return f;
}

ShapeFrame ShapeFrame::Body(const Transform& t, const Pose2D& body) {
    ShapeFrame f = World(t);
    f.toBody_ = true;
    f.origin_ = body.position;
    f.cos_ = std::cos(body.angle);
    f.sin_ = std::sin(body.angle);
    return f;
}

Vec2 ShapeFrame::Map(Vec2 local) const {
    Vec3 w = t_->TransformPoint({local.x, local.y, 0});
    if (!toBody_) return {w.x, w.y};
    Vec2 d{w.x - origin_.x, w.y - origin_.y};
    // Rotates by the negative body angle to undo the body's pose. For a body at (1, 0) turned by
    // 90 degrees, world point (1, 2) gives d = (0, 2) and maps to (2, 0).
    return {cos_ * d.x + sin_ * d.y, -sin_ * d.x + cos_ * d.y};
}

void MapShapes(const std::vector<Shape2D>& local, const ShapeFrame& frame, std::vector<Shape2D>& out) {
    // The output is cleared before the input is read, so the two must not be the same vector.
    out.clear();
    out.reserve(local.size());
    for (const Shape2D& s : local) {
        Shape2D m;
        m.kind = s.kind;
        m.radius = s.radius * frame.radiusScale();
        m.points.reserve(s.points.size());
        for (Vec2 p : s.points)
            m.points.push_back(frame.Map(p));
        out.push_back(std::move(m));
    }
}

// Compares position by position, so the same shapes or corners in another order count as
// different. The tolerance applies to each coordinate and radius separately.
bool SameShapes(const std::vector<Shape2D>& a, const std::vector<Shape2D>& b, float tolerance) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Shape2D& x = a[i];
        const Shape2D& y = b[i];
        if (x.kind != y.kind || x.points.size() != y.points.size()) return false;
        if (std::fabs(x.radius - y.radius) > tolerance) return false;
        for (size_t k = 0; k < x.points.size(); ++k)
            if (std::fabs(x.points[k].x - y.points[k].x) > tolerance ||
                std::fabs(x.points[k].y - y.points[k].y) > tolerance)
                return false;
    }
    return true;
}

bool ShapesBounds(const std::vector<Shape2D>& shapes, Rect& out) {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Shape2D& s : shapes)
        for (Vec2 p : s.points) {
            float r = s.radius;
            if (!any) {
                // The first point starts the box; starting from zeros would wrongly include the
                // origin. A circle at (2, 3) with radius 1 gives corner (1, 2) and size 2 by 2.
                x0 = p.x - r, y0 = p.y - r, x1 = p.x + r, y1 = p.y + r;
                any = true;
            } else {
                x0 = std::min(x0, p.x - r), y0 = std::min(y0, p.y - r);
                x1 = std::max(x1, p.x + r), y1 = std::max(y1, p.y + r);
            }
        }
    out = any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
    return any;
}

namespace {

// Positive when the path o, a, b turns left, negative when it turns right, 0 on a straight line.
// The size is twice the triangle's area.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Positive for counterclockwise outlines, negative for clockwise ones.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        Vec2 u = p[i], v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// True only if each segment has its ends strictly on opposite sides of the other; touching or
// overlapping segments do not count as crossing.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Expects a, b, c counterclockwise. Points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

bool DecomposePolygon(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces) {
    pieces.clear();
    // Drop repeated corners and corners on a straight line.
    std::vector<Vec2> p;
    for (Vec2 v : outline)
        if (p.empty() || (v - p.back()).SqrLength() > 1e-12f) p.push_back(v);
    while (p.size() > 1 && (p.front() - p.back()).SqrLength() <= 1e-12f)
        p.pop_back();
    // Removing a corner changes the angles at its neighbours, so the search starts over after each
    // removal until none is left to drop. The limit grows with the squared edge length, as the
    // cross product does, so the test works alike for tiny and huge outlines.
    for (bool removed = true; removed && p.size() >= 3;) {
        removed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
            size_t n = p.size();
            Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            float scale = std::max((b - a).SqrLength(), (c - b).SqrLength());
            if (std::fabs(Cross(a, b, c)) <= 1e-7f * scale) {
                p.erase(p.begin() + static_cast<long>(i));
                removed = true;
                break;
            }
        }
    }
    if (p.size() < 3) return false;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbouring edges share a corner
            if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
        }
    // The convexity and ear tests below take a left turn as an outward corner, so the outline has
    // to run counterclockwise.
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());

    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) <= 0) convex = false;
    if (convex) {
        // A fan of pieces that share the first corner.
        for (size_t start = 1; start + 1 < n;) {
            // A piece has at most 8 corners: the first one plus seven from the outline. Ten
            // corners give p[0] to p[7], then p[0], p[7], p[8], p[9]; starting again at the last
            // corner used leaves no gap between pieces.
            size_t end = std::min(start + 6, n - 1);
            std::vector<Vec2> piece{p[0]};
            for (size_t k = start; k <= end; ++k)
                piece.push_back(p[k]);
            pieces.push_back(std::move(piece));
            start = end;
        }
        return true;
    }
    // Concave: clip ears into triangles.
    std::vector<Vec2> rest = p;
    while (rest.size() > 3) {
        bool clipped = false;
        const size_t m = rest.size();
        for (size_t i = 0; i < m; ++i) {
            Vec2 a = rest[(i + m - 1) % m], b = rest[i], c = rest[(i + 1) % m];
            // An ear needs a left turn and no other corner inside its triangle; cutting at an
            // inward corner would cover area outside the outline.
            if (Cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (size_t k = 0; k < m && empty; ++k) {
                if (k == i || k == (i + 1) % m || k == (i + m - 1) % m) continue;
                if (InTriangle(rest[k], a, b, c)) empty = false;
            }
            if (!empty) continue;
            pieces.push_back({a, b, c});
            rest.erase(rest.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Partial results are dropped, so a caller gets either the whole outline or nothing.
            pieces.clear();
            return false;
        }
    }
    pieces.push_back(rest);
    return true;
}

// The result points into `buffer`, so it is valid only until the buffer is reused or destroyed.
// Null means the shape is unusable and should be skipped. For contacts, polygons and segments get
// at least Box2D's usual skin; otherwise they keep their own radius.
const b2Shape* ToB2Shape(const Shape2D& s, bool forContacts, B2ShapeBuffer& buffer) {
    const float skin = forContacts ? b2_polygonRadius : 0.0f;
    switch (s.kind) {
        case Shape2D::Kind::Circle: {
            // Written as a negated comparison so that a NaN radius is rejected as well.
            if (s.points.empty() || !(s.radius > 1e-4f)) return nullptr;
            buffer.circle.m_p = ToB2(s.points[0]);
            buffer.circle.m_radius = s.radius;
            return &buffer.circle;
        }
        case Shape2D::Kind::Polygon: {
            const size_t n = s.points.size();
            if (n < 3 || n > static_cast<size_t>(b2_maxPolygonVertices)) return nullptr;
            float area = 0;
            for (size_t i = 0; i < n; ++i) {
                Vec2 a = s.points[i], b = s.points[(i + 1) % n];
                if ((b - a).Length() < 2 * b2_linearSlop) return nullptr;
                area += a.x * b.y - b.x * a.y;
            }
            // The absolute value accepts either winding, since mirroring a shape reverses its
            // corners. Slivers are refused because Box2D cannot build a polygon without area.
            if (std::fabs(area) * 0.5f < 1e-5f) return nullptr;
            b2Vec2 v[b2_maxPolygonVertices];
            for (size_t i = 0; i < n; ++i)
                v[i] = ToB2(s.points[i]);
            buffer.polygon.Set(v, static_cast<int32>(n));
            buffer.polygon.m_radius = std::max(s.radius, skin);
            return &buffer.polygon;
        }
        case Shape2D::Kind::Segment: {
            if (s.points.size() != 2 || (s.points[1] - s.points[0]).Length() < 2 * b2_linearSlop)
                return nullptr;
            buffer.edge.SetTwoSided(ToB2(s.points[0]), ToB2(s.points[1]));
            buffer.edge.m_radius = std::max(s.radius, skin);
            return &buffer.edge;
        }
    }
    return nullptr;
}

}  // namespace eng
