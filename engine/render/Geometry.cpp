/*
 * Stateless helpers that measure affine maps, build outlines as point lists, and test or tidy such
 * lists. Outlines are implicitly closed: the last point joins the first and is not repeated.
 */
#include "engine/render/Geometry.h"

#include <cmath>

namespace eng::geom {

// The root of the area factor, so a 2 by 8 scale gives 4. Mirroring does not matter, and a
// singular map gives 0.
float ScaleOf(const Affine2& m) {
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

// The longer image of the two unit axes: a 2 by 8 scale gives 8.
float MaxScaleOf(const Affine2& m) {
    return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

int SegmentsForRadius(float radiusPx) {
    constexpr float kTolerance = 0.3f;
    if (!(radiusPx > kTolerance)) return 8;
    float step = std::acos(1.0f - kTolerance / radiusPx);
    // `step` is half the angle of a chord that strays kTolerance from the arc, so n = 2 pi / (2
    // step). Radius 100 gives a step of about 0.0775 and 41 segments.
    int n = static_cast<int>(std::ceil(kPi / step));
    return std::clamp(n, 8, 256);
}

std::vector<Vec2> EllipsePoints(Vec2 center, Vec2 radii, int segments) {
    segments = std::max(3, segments);
    std::vector<Vec2> out;
    out.reserve(segments);
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back({center.x + std::cos(a) * radii.x, center.y + std::sin(a) * radii.y});
    }
    return out;
}

std::vector<Vec2> RoundedRectPoints(Rect r, float radius, int segmentsPerCorner) {
    float x0 = std::min(r.x, r.x + r.w), x1 = std::max(r.x, r.x + r.w);
    float y0 = std::min(r.y, r.y + r.h), y1 = std::max(r.y, r.y + r.h);
    // At most half the shorter side: a 40 by 10 rect asked for radius 8 gets 5, which makes its
    // short ends half circles.
    radius = Clamp(radius, 0.0f, 0.5f * std::min(x1 - x0, y1 - y0));
    if (radius <= 0) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    segmentsPerCorner = std::max(1, segmentsPerCorner);
    std::vector<Vec2> out;
    out.reserve(4 * (segmentsPerCorner + 1));
    const Vec2 centers[4] = {{x1 - radius, y0 + radius},
                             {x1 - radius, y1 - radius},
                             {x0 + radius, y1 - radius},
                             {x0 + radius, y0 + radius}};
    // Corners in counter-clockwise order (y-up): bottom-right, top-right, top-left, bottom-left.
    const float starts[4] = {-0.5f * kPi, 0, 0.5f * kPi, kPi};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= segmentsPerCorner; ++i) {
            float a = starts[c] + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(segmentsPerCorner);
            out.push_back({centers[c].x + std::cos(a) * radius, centers[c].y + std::sin(a) * radius});
        }
    // At the largest radius neighbouring arcs meet in the same point, which would leave
    // zero-length edges.
    return WithoutDuplicates(out, radius * 1e-4f);
}

// Positive for counter-clockwise outlines in a y-up frame, negative for clockwise ones; fewer than
// three points give 0.
float SignedArea(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % n];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return static_cast<float>(a * 0.5);
}

// Checks that all turns go the same way, skipping nearly straight corners. The outline must not
// cross itself, as a five-pointed star drawn in one stroke also turns one way throughout.
bool IsConvex(const std::vector<Vec2>& p) {
    const size_t n = p.size();
    if (n < 4) return n == 3;
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        float cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::fabs(cr) < 1e-9f) continue;
        int s = cr > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

std::vector<Vec2> WithoutDuplicates(const std::vector<Vec2>& p, float eps) {
    std::vector<Vec2> out;
    out.reserve(p.size());
    const float e2 = eps * eps;
    for (const Vec2& v : p)
        if (out.empty() || (v - out.back()).SqrLength() > e2) out.push_back(v);
    // The list is a closed ring, so points at the end that fall on the first one go too; one point
    // always remains.
    while (out.size() > 1 && (out.back() - out.front()).SqrLength() <= e2)
        out.pop_back();
    return out;
}

std::vector<Vec2> Transformed(const std::vector<Vec2>& p, const Affine2& m) {
    std::vector<Vec2> out;
    out.reserve(p.size());
    for (const Vec2& v : p)
        out.push_back(m.Apply(v));
    return out;
}

Rect TransformedBounds(Rect r, const Affine2& m) {
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // All four corners are needed because rotation can make any of them the extreme one.
    for (Vec2 c : {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x + r.w, r.y + r.h}, Vec2{r.x, r.y + r.h}}) {
        Vec2 p = m.Apply(c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Touching edges count as overlap. Widths and heights must not be negative.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace eng::geom
