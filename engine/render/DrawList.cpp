/*
 * Turns shapes, strokes, sprites and text into coloured triangles in target pixels and replays
 * them through SDL. Shape methods first transform their points by the matrix, so edge softening is
 * measured in pixels, then EmitFilled or EmitStroke builds a Mesh and hands it to Triangles.
 * Sprites and text build their quads themselves and go to Triangles too, which appends to the
 * command chosen by Target from the texture and the current clip. A clip therefore affects only
 * what is added while it is on the stack. Flush draws the commands in the order added and leaves
 * them in place.
 */
#include "engine/render/DrawList.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Geometry.h"
#include "engine/render/Texture.h"

namespace eng {

// Maps (x, y) to (c*x - s*y, s*x + c*y). 90 degrees takes (1, 0) to (0, 1), which looks clockwise
// where y points down.
Affine2 Affine2::Rotate(float degrees) {
    float r = degrees * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// A point maps as x' = a*x + c*y + tx and y' = b*x + d*y + ty. Scale 2 with tx 10 inverts to scale
// 0.5 with tx -5. A matrix that flattens the plane has no inverse, and a default Affine2 comes
// back instead, so callers get no sign of failure.
Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-20f) return {};
    float id = 1.0f / det;
    Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

namespace {

// Softened edges: filled shapes get a one-pixel band fading to transparent across their edge,
// strokes get one on each side. It stands in for multisampling, which the software renderer lacks.
constexpr float kFringe = 1.0f;
// Caps a corner offset at 4 times the edge distance, so a very sharp corner does not shoot out
// into a long spike.
constexpr float kMiterLimit = 4.0f;
// Points closer than this, in target pixels, are merged: a zero-length edge has no direction to
// take a normal from.
constexpr float kDupEps = 1e-3f;

// Vertices and triangle indices of one shape. Add returns the index of the new vertex, and Quad
// expects its corners in order around the edge because it splits along the a-c diagonal.
struct Mesh {
    std::vector<Vertex> v;
    std::vector<int> i;
    int Add(Vec2 p, Color c, Vec2 uv = {}) {
        v.push_back({p, c, uv});
        return static_cast<int>(v.size()) - 1;
    }
    void Tri(int a, int b, int c) { i.insert(i.end(), {a, b, c}); }
    void Quad(int a, int b, int c, int d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

Vec2 Perp(Vec2 v) {
    return {-v.y, v.x};
}

// The offset for vertex i that moves both adjacent edges by one unit along their normals `n0`, `n1`.
Vec2 Miter(Vec2 n0, Vec2 n1) {
    Vec2 m = n0 + n1;
    // Opposite normals cancel out where the path folds straight back, which leaves no bisector, so
    // the first normal is used.
    if (m.SqrLength() < 1e-12f) return n0;
    m = m.Normalized();
    float d = Vec2::Dot(m, n0);
    // Dividing by the cosine of the half angle keeps both edges at distance one. Normals (1, 0)
    // and (0, 1) give d = 0.707 and the offset (1, 1).
    return m * (1.0f / std::max(d, 1.0f / kMiterLimit));
}

// Outward offsets of a closed outline's vertices (any winding).
std::vector<Vec2> LoopOffsets(const std::vector<Vec2>& p) {
    const size_t n = p.size();
    // The sign flips the edge normals for the opposite winding so that they point outward either
    // way. On the square (0,0), (1,0), (1,1), (0,1) the first edge gets normal (0, -1), and corner
    // (0,0) gets offset (-1, -1).
    const float s = geom::SignedArea(p) >= 0 ? 1.0f : -1.0f;
    std::vector<Vec2> off(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 e0 = (p[i] - p[(i + n - 1) % n]).Normalized();
        Vec2 e1 = (p[(i + 1) % n] - p[i]).Normalized();
        Vec2 n0{s * e0.y, -s * e0.x}, n1{s * e1.y, -s * e1.x};
        off[i] = Miter(n0, n1);
    }
    return off;
}

// All triangles share vertex 0, so this suits convex outlines or ones fully visible from that
// vertex. Five points give (0,1,2), (0,2,3), (0,3,4); fewer than three give an empty list, which
// EmitFilled ignores.
std::vector<int> Fan(size_t n) {
    std::vector<int> t;
    for (size_t k = 1; k + 1 < n; ++k)
        t.insert(t.end(), {0, static_cast<int>(k), static_cast<int>(k + 1)});
    return t;
}

// Fills an outline in target pixels with the triangles `tris` (indices into `p`).
void EmitFilled(DrawList& dl, const std::vector<Vec2>& p, const std::vector<int>& tris, Color col,
                bool soft) {
    const size_t n = p.size();
    if (n < 3 || tris.empty() || col.a <= 0) return;
    Mesh m;
    m.v.reserve(soft ? 2 * n : n);
    if (!soft) {
        for (const Vec2& q : p)
            m.Add(q, col);
        m.i = tris;
        dl.Triangles(nullptr, m.v, m.i);
        return;
    }
    std::vector<Vec2> off = LoopOffsets(p);
    const Color clear = col.WithAlpha(0);
    // Vertices 0 to n-1 are the outline pulled in by half the fringe at full colour, and n to 2n-1
    // the outline pushed out by the same amount with zero alpha. The fade is thus centred on the
    // true edge and the shape keeps its apparent size.
    for (size_t k = 0; k < n; ++k)
        m.Add(p[k] - off[k] * (0.5f * kFringe), col);
    for (size_t k = 0; k < n; ++k)
        m.Add(p[k] + off[k] * (0.5f * kFringe), clear);
    // The inner ring keeps the order of `p`, so the caller's triangle indices fit it unchanged.
    m.i = tris;
    const int N = static_cast<int>(n);
    for (int k = 0; k < N; ++k) {
        int j = (k + 1) % N;
        // Joins inner edge k-j to the outer edge beside it. With four points the last round has k
        // = 3 and j = 0, giving the quad 3, 0, 4, 7.
        m.Quad(k, j, N + j, N + k);
    }
    dl.Triangles(nullptr, m.v, m.i);
}

// A stroke along `p` (target pixels), half-widths and colours per point.
void EmitStroke(DrawList& dl, const std::vector<Vec2>& p, bool closed, const std::vector<float>& halfWidth,
                const std::vector<Color>& colors) {
    // `halfWidth` and `colors` are indexed by point without a check, so both must be as long as
    // `p`.
    const size_t n = p.size();
    if (n < 2 || (closed && n < 3)) return;
    Mesh m;
    m.v.reserve(4 * n);
    for (size_t k = 0; k < n; ++k) {
        Vec2 e0, e1;
        if (closed) {
            e0 = p[k] - p[(k + n - 1) % n];
            e1 = p[(k + 1) % n] - p[k];
        } else {
            // An end point of an open path has one edge, which serves as both neighbours, so the
            // stroke is cut off square there.
            e0 = k > 0 ? p[k] - p[k - 1] : p[1] - p[0];
            e1 = k + 1 < n ? p[k + 1] - p[k] : e0;
        }
        Vec2 off = Miter(Perp(e0.Normalized()), Perp(e1.Normalized()));
        float hw = std::max(0.0f, halfWidth[k]);
        Color c = colors[k];
        // Half-width 0.25 becomes 0.5 with the alpha halved. This also keeps `inner` below from
        // going negative, which would make the two core edges cross.
        if (hw < 0.5f * kFringe) {
            // Thinner than the fringe: a faint line instead of a too-wide one.
            c.a *= hw / (0.5f * kFringe);
            hw = 0.5f * kFringe;
        }
        const Color clear = c.WithAlpha(0);
        // Half-width 2 gives a core out to 1.5 and a fade that ends at 2.5 on each side. The four
        // vertices go across the stroke in order: clear, solid, solid, clear.
        float outer = hw + 0.5f * kFringe, inner = hw - 0.5f * kFringe;
        m.Add(p[k] + off * outer, clear);
        m.Add(p[k] + off * inner, c);
        m.Add(p[k] - off * inner, c);
        m.Add(p[k] - off * outer, clear);
    }
    const size_t segs = closed ? n : n - 1;
    for (size_t k = 0; k < segs; ++k) {
        // Point k owns vertices 4k to 4k+3, so each segment is three quads: fade, core, fade. The
        // modulo only wraps on a closed path, where the last segment returns to point 0.
        int a = static_cast<int>(4 * k), b = static_cast<int>(4 * ((k + 1) % n));
        for (int r = 0; r < 3; ++r)
            m.Quad(a + r, b + r, b + r + 1, a + r + 1);
    }
    dl.Triangles(nullptr, m.v, m.i);
}

void EmitUniformStroke(DrawList& dl, const std::vector<Vec2>& p, bool closed, float halfWidth, Color col) {
    if (col.a <= 0) return;
    EmitStroke(dl, p, closed, std::vector<float>(p.size(), halfWidth), std::vector<Color>(p.size(), col));
}

// A quarter turn also fails this test, since its b and c are 1 and -1, so such shapes take the
// softened path.
bool AxisAligned(const Affine2& m) {
    return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
}

// `sign` is the winding of the whole outline. The tests are strict, so a point lying on an edge or
// corner does not count as inside.
bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float sign) {
    auto side = [&](Vec2 u, Vec2 v) {
        return sign * ((v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x));
    };
    return side(a, b) > 0 && side(b, c) > 0 && side(c, a) > 0;
}

// Each value is its own bit, so warned_ can remember several kinds at once.
enum Warning : unsigned { kBadIndices = 1, kBadStrip = 2, kClipUnderflow = 4, kGeometryFailed = 8 };

}  // namespace

// While a bit stays set in warned_, repeats of that warning are dropped, so a mistake made every
// frame does not flood the log.
void DrawList::WarnOnce(unsigned bit, const char* text) const {
    if (warned_ & bit) return;
    warned_ |= bit;
    Log::Error(text);
}

// Ear clipping: repeatedly cuts off a convex corner whose triangle holds no other remaining
// vertex. The square 0, 1, 2, 3 yields (3,0,1) and then the leftover (1,2,3). Every round removes
// one vertex or returns, so the loop ends, but the time can grow with the cube of the point count.
std::vector<int> DrawList::Triangulate(const std::vector<Vec2>& points) {
    std::vector<int> out;
    const size_t n = points.size();
    if (n < 3) return out;
    const float sign = geom::SignedArea(points) >= 0 ? 1.0f : -1.0f;
    std::vector<int> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = static_cast<int>(k);
    out.reserve(3 * (n - 2));
    while (v.size() > 3) {
        const size_t m = v.size();
        bool clipped = false;
        for (size_t k = 0; k < m; ++k) {
            int ia = v[(k + m - 1) % m], ib = v[k], ic = v[(k + 1) % m];
            Vec2 a = points[ia], b = points[ib], c = points[ic];
            // Multiplying by the winding sign makes a convex corner positive whichever way the
            // outline runs.
            float cross = sign * ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x));
            if (cross < 0) continue;  // reflex corner
            if (cross == 0) {         // collinear: drop the middle point, it adds no area
                // Erasing shifts the positions after k, so the scan breaks off and starts again on
                // the shorter list.
                v.erase(v.begin() + static_cast<long>(k));
                clipped = true;
                break;
            }
            bool blocked = false;
            for (int q : v) {
                if (q == ia || q == ib || q == ic) continue;
                if (PointInTriangle(points[q], a, b, c, sign)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            out.insert(out.end(), {ia, ib, ic});
            v.erase(v.begin() + static_cast<long>(k));
            clipped = true;
            break;
        }
        if (!clipped) {
            // No ear left: the outline crosses itself. Fill what remains as a fan.
            for (size_t k = 1; k + 1 < v.size(); ++k)
                out.insert(out.end(), {v[0], v[k], v[k + 1]});
            return out;
        }
    }
    if (v.size() == 3) out.insert(out.end(), {v[0], v[1], v[2]});
    return out;
}

// Only the last command may be extended. Joining an earlier one with the same texture would paint
// the new triangles beneath whatever was added in between.
DrawList::Command& DrawList::Target(const std::shared_ptr<Texture>& tex, size_t extraVerts) {
    const bool hasClip = !clips_.empty();
    const Rect clip = hasClip ? clips_.back() : Rect{};
    if (!commands_.empty()) {
        Command& c = commands_.back();
        // The size limit only decides whether to join: a single batch above 1,048,576 vertices
        // still gets a command of its own.
        if (c.texture == tex && c.hasClip == hasClip && (!hasClip || c.clip == clip) &&
            c.verts.size() + extraVerts < (1u << 20))
            return c;
    }
    commands_.emplace_back();
    Command& c = commands_.back();
    c.texture = tex;
    c.hasClip = hasClip;
    c.clip = clip;
    return c;
}

void DrawList::Triangles(const std::shared_ptr<Texture>& tex, const std::vector<Vertex>& verts,
                         const std::vector<int>& indices) {
    if (verts.empty() || indices.size() < 3) return;
    // Leftover indices that do not complete a triangle are ignored: 8 indices draw as 6.
    const size_t count = indices.size() - indices.size() % 3;
    // All indices are checked before Target is called, so a bad batch adds neither vertices nor an
    // empty command.
    for (size_t k = 0; k < count; ++k)
        if (indices[k] < 0 || static_cast<size_t>(indices[k]) >= verts.size()) {
            WarnOnce(kBadIndices, "DrawList: triangle index out of range, triangles dropped");
            return;
        }
    Command& c = Target(tex, verts.size());
    // Must be read before the insert. With 10 vertices already in the command, the caller's index
    // 2 is stored as 12.
    const int base = static_cast<int>(c.verts.size());
    c.verts.insert(c.verts.end(), verts.begin(), verts.end());
    c.indices.reserve(c.indices.size() + count);
    for (size_t k = 0; k < count; ++k)
        c.indices.push_back(base + indices[k]);
}

void DrawList::FillPolygon(const std::vector<Vec2>& points, Color color, const Affine2& m) {
    std::vector<Vec2> p = geom::WithoutDuplicates(geom::Transformed(points, m), kDupEps);
    if (p.size() < 3) return;
    // A convex outline can use the cheap fan; others need the ear search.
    EmitFilled(*this, p, geom::IsConvex(p) ? Fan(p.size()) : Triangulate(p), color, true);
}

void DrawList::FillCircle(Vec2 center, float radius, Color color, const Affine2& m, int segments) {
    FillEllipse(center, {radius, radius}, color, m, segments);
}

void DrawList::FillEllipse(Vec2 center, Vec2 radii, Color color, const Affine2& m, int segments) {
    radii = {std::fabs(radii.x), std::fabs(radii.y)};
    if (radii.x <= 0 || radii.y <= 0) return;
    // The larger radius in pixels picks the segment count, so a scaled-up ellipse stays round. A
    // positive `segments` overrides this but is raised to at least 3.
    float rpx = std::max(radii.x, radii.y) * geom::MaxScaleOf(m);
    int segs = segments > 0 ? std::max(3, segments) : geom::SegmentsForRadius(rpx);
    std::vector<Vec2> p =
        geom::WithoutDuplicates(geom::Transformed(geom::EllipsePoints(center, radii, segs), m), kDupEps);
    EmitFilled(*this, p, Fan(p.size()), color, true);
}

void DrawList::FillRect(Rect r, Color color, const Affine2& m) {
    if (r.w == 0 || r.h == 0) return;
    std::vector<Vec2> p =
        geom::Transformed({{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}, m);
    // Unturned rectangles keep hard edges, so neighbours sharing an edge meet without a faint
    // seam. Negative sizes only reverse the winding.
    EmitFilled(*this, p, {0, 1, 2, 0, 2, 3}, color, !AxisAligned(m));
}

void DrawList::FillRoundedRect(Rect r, float radius, Color color, const Affine2& m) {
    // Corners can meet but not overlap: a 100 by 20 rect asked for radius 30 gets 10. If the
    // result is under half a pixel on the target, a plain rectangle is drawn.
    radius = std::min(radius, 0.5f * std::min(std::fabs(r.w), std::fabs(r.h)));
    float rpx = radius * geom::MaxScaleOf(m);
    if (radius <= 0 || rpx < 0.5f) {
        FillRect(r, color, m);
        return;
    }
    int perCorner = std::max(2, geom::SegmentsForRadius(rpx) / 4);
    std::vector<Vec2> p =
        geom::WithoutDuplicates(geom::Transformed(geom::RoundedRectPoints(r, radius, perCorner), m), kDupEps);
    EmitFilled(*this, p, Fan(p.size()), color, true);
}

void DrawList::FillRectPartial(Rect r, float amount, bool horizontal, Color color, const Affine2& m) {
    amount = Clamp01(amount);
    if (amount <= 0) return;
    if (amount >= 1) {
        FillRect(r, color, m);
        return;
    }
    if (horizontal) {
        FillRect({r.x, r.y, r.w * amount, r.h}, color, m);
        return;
    }
    // Radial: clockwise on screen from the top of the rect, swept around its centre.
    const Vec2 c = r.Center();
    const float hw = 0.5f * std::fabs(r.w), hh = 0.5f * std::fabs(r.h);
    if (hw <= 0 || hh <= 0) return;
    // Casts a ray from the centre at angle `a`, where 0 is up and angles grow clockwise, and stops
    // at the nearer of the vertical and horizontal sides. A ray parallel to a side never meets it,
    // hence the huge distance.
    auto boundary = [&](float a) {
        Vec2 d{std::sin(a), -std::cos(a)};
        float tx = std::fabs(d.x) > 1e-7f ? hw / std::fabs(d.x) : 1e30f;
        float ty = std::fabs(d.y) > 1e-7f ? hh / std::fabs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    const float end = amount * 2 * kPi;
    std::vector<float> angles{0};
    const float corner = std::atan2(hw, hh);  // angle of the top-right corner from straight up
    // Corners already passed by the sweep must be points of their own, or the outline would cut
    // across them. For a square and amount 0.25 the points are the centre, top middle, top-right
    // corner and right middle.
    for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
        if (a < end) angles.push_back(a);
    angles.push_back(end);
    std::vector<Vec2> pts{c};
    for (float a : angles)
        pts.push_back(boundary(a));
    std::vector<Vec2> p = geom::WithoutDuplicates(geom::Transformed(pts, m), kDupEps);
    if (p.size() < 3) return;
    // The centre comes first, so the fan sweeps around it and stays correct above one half, where
    // the outline is no longer convex.
    EmitFilled(*this, p, Fan(p.size()), color, true);
}

void DrawList::Line(Vec2 a, Vec2 b, float thickness, Color color, const Affine2& m) {
    Polyline({a, b}, thickness, color, m);
}

void DrawList::Polyline(const std::vector<Vec2>& pts, float thickness, Color color, const Affine2& m) {
    std::vector<Vec2> p = geom::WithoutDuplicates(geom::Transformed(pts, m), kDupEps);
    if (pts.size() >= 2 && p.size() == 1) p.push_back(p[0] + Vec2{kDupEps * 2, 0});
    EmitUniformStroke(*this, p, false, 0.5f * std::fabs(thickness) * geom::ScaleOf(m), color);
}

void DrawList::Ring(Vec2 center, float radius, float thickness, Color color, const Affine2& m) {
    radius = std::fabs(radius);
    // Keeps the inner edge from passing the centre: radius 5 with thickness 14 is cut to 10,
    // covering 0 to 10. The segment count below follows the outer edge, where flat pieces would
    // show most.
    thickness = std::min(std::fabs(thickness), 2 * radius);
    if (radius <= 0 || thickness <= 0) return;
    int segs = geom::SegmentsForRadius((radius + 0.5f * thickness) * geom::MaxScaleOf(m));
    std::vector<Vec2> p = geom::WithoutDuplicates(
        geom::Transformed(geom::EllipsePoints(center, {radius, radius}, segs), m), kDupEps);
    EmitUniformStroke(*this, p, true, 0.5f * thickness * geom::ScaleOf(m), color);
}

void DrawList::Strip(const std::vector<Vec2>& pts, const std::vector<float>& widths,
                     const std::vector<Color>& colors, const Affine2& m) {
    if (widths.size() != pts.size() || colors.size() != pts.size()) {
        WarnOnce(kBadStrip, "DrawList: a strip needs one width and one colour per point, strip dropped");
        return;
    }
    const float scale = geom::ScaleOf(m);
    std::vector<Vec2> p;
    std::vector<float> hw;
    std::vector<Color> col;
    for (size_t k = 0; k < pts.size(); ++k) {
        Vec2 q = m.Apply(pts[k]);
        // A skipped point loses its width and colour too, which keeps the three lists the same
        // length for EmitStroke. The first of several close points wins.
        if (!p.empty() && (q - p.back()).SqrLength() <= kDupEps * kDupEps) continue;
        p.push_back(q);
        hw.push_back(0.5f * std::fabs(widths[k]) * scale);
        col.push_back(colors[k]);
    }
    EmitStroke(*this, p, false, hw, col);
}

void DrawList::Outline(const std::vector<Vec2>& pts, float inner, float outer, Color color,
                       const Affine2& m) {
    if (outer <= inner || color.a <= 0) return;
    std::vector<Vec2> p = geom::WithoutDuplicates(geom::Transformed(pts, m), kDupEps);
    if (p.size() < 3) return;
    const float scale = geom::ScaleOf(m);
    // `inner` and `outer` are distances from the outline, positive outward. 2 and 6 at scale 1
    // become a stroke of half-width 2 along a path 4 outside, covering 2 to 6.
    const float mid = 0.5f * (inner + outer) * scale, hw = 0.5f * (outer - inner) * scale;
    // All offsets are computed before any point moves, because each depends on its neighbours'
    // original places.
    std::vector<Vec2> off = LoopOffsets(p);
    for (size_t k = 0; k < p.size(); ++k)
        p[k] += off[k] * mid;
    EmitUniformStroke(*this, p, true, hw, color);
}

void DrawList::SpriteQuad(const Sprite& s, Color tint, const Affine2& m) {
    const std::shared_ptr<Texture>& tex = s.texture;
    if (!tex || tex->width() <= 0 || tex->height() <= 0 || tint.a <= 0) return;
    // The quad is the unit square, so `m` has to carry the sprite's size and position. Pixel
    // coordinates become fractions of the texture: x 64 and width 32 in a 128-wide texture give u
    // from 0.5 to 0.75.
    const float W = static_cast<float>(tex->width()), H = static_cast<float>(tex->height());
    const float u0 = s.pixelRect.x / W, v0 = s.pixelRect.y / H;
    const float u1 = (s.pixelRect.x + s.pixelRect.w) / W, v1 = (s.pixelRect.y + s.pixelRect.h) / H;
    std::vector<Vertex> v{{m.Apply({0, 0}), tint, {u0, v0}},
                          {m.Apply({1, 0}), tint, {u1, v0}},
                          {m.Apply({1, 1}), tint, {u1, v1}},
                          {m.Apply({0, 1}), tint, {u0, v1}}};
    Triangles(tex, v, {0, 1, 2, 0, 2, 3});
}

void DrawList::Text(const std::shared_ptr<Font>& font, float sizePx, const std::string& utf8, Rect box,
                    TextAnchor anchor, Color color, const Affine2& m) {
    if (!font || utf8.empty() || !(sizePx > 0) || color.a <= 0) return;
    const float screenPx = sizePx * geom::ScaleOf(m);
    if (!(screenPx >= 1)) return;
    // Glyphs are rasterised at their final pixel size where possible; beyond 512 the raster is
    // stretched. Size 20 under scale 2 rasterises at 40, so `unit` is 0.5.
    const int px = std::clamp(static_cast<int>(std::lround(screenPx)), 1, 512);
    const float unit = sizePx / static_cast<float>(px);  // units of `m` per raster pixel
    const std::vector<std::string> lines = Font::SplitLines(utf8);
    const float skip = static_cast<float>(font->LineSkip(px)) * unit;
    const float blockH =
        static_cast<float>(lines.size() - 1) * skip + static_cast<float>(font->Height(px)) * unit;
    // The anchor's number is read as row * 3 + column, so 5 means middle row, right column.
    const int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    float y = box.y + (row == 0 ? 0 : row == 1 ? 0.5f * (box.h - blockH) : box.h - blockH);
    // Upright text at its raster size lands on whole pixels, so glyphs stay sharp.
    const bool snap =
        AxisAligned(m) && std::fabs(m.a * unit - 1) < 0.02f && std::fabs(m.d * unit - 1) < 0.02f;
    for (const std::string& line : lines) {
        const Font::Run& run = font->GetRun(px, line);
        if (run.texture) {
            const float w = static_cast<float>(run.w) * unit, h = static_cast<float>(run.h) * unit;
            const float x = box.x + (col == 0 ? 0 : col == 1 ? 0.5f * (box.w - w) : box.w - w);
            std::vector<Vertex> v;
            if (snap) {
                Vec2 o = m.Apply({x, y});
                o = {std::round(o.x), std::round(o.y)};
                const float rw = static_cast<float>(run.w), rh = static_cast<float>(run.h);
                // Corners step by raster pixels from the rounded origin, not through `m`, so one
                // texel lands on one pixel.
                v = {{o, color, {0, 0}},
                     {o + Vec2{rw, 0}, color, {1, 0}},
                     {o + Vec2{rw, rh}, color, {1, 1}},
                     {o + Vec2{0, rh}, color, {0, 1}}};
            } else {
                v = {{m.Apply({x, y}), color, {0, 0}},
                     {m.Apply({x + w, y}), color, {1, 0}},
                     {m.Apply({x + w, y + h}), color, {1, 1}},
                     {m.Apply({x, y + h}), color, {0, 1}}};
            }
            Triangles(run.texture, v, {0, 1, 2, 0, 2, 3});
        }
        // Advances even when the run has no texture, so an empty line still takes up its height.
        y += skip;
    }
}

void DrawList::PushClip(Rect r) {
    // Negative sizes are turned around first, since the intersection below assumes left before
    // right: x 10 with width -4 becomes x 6 with width 4.
    if (r.w < 0) r = {r.x + r.w, r.y, -r.w, r.h};
    if (r.h < 0) r = {r.x, r.y + r.h, r.w, -r.h};
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        float x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
        // Nested clips can only shrink. Rects that do not overlap give zero size, which Flush
        // skips, rather than a negative one.
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(r);
}

void DrawList::PopClip() {
    if (clips_.empty()) {
        WarnOnce(kClipUnderflow, "DrawList: PopClip without a matching PushClip");
        return;
    }
    clips_.pop_back();
}

void DrawList::Flush(SDL_Renderer* renderer) const {
    if (!renderer) return;
    // Fringes fade only with blending on. SDL uses this mode for untextured triangles; a texture
    // brings its own.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> sv;
    bool clipOn = false;
    auto byte = [](float f) { return static_cast<Uint8>(std::lround(Clamp01(f) * 255.0f)); };
    for (const Command& c : commands_) {
        if (c.indices.empty()) continue;
        if (c.hasClip) {
            // Rounds outward so partly covered pixels stay visible: 2.3 to 7.1 becomes 2 to 8.
            int x0 = static_cast<int>(std::floor(c.clip.x)), y0 = static_cast<int>(std::floor(c.clip.y));
            int x1 = static_cast<int>(std::ceil(c.clip.x + c.clip.w)),
                y1 = static_cast<int>(std::ceil(c.clip.y + c.clip.h));
            if (c.clip.w <= 0 || c.clip.h <= 0 || x1 <= x0 || y1 <= y0) continue;  // clipped away entirely
            SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderSetClipRect(renderer, &r);
            clipOn = true;
        } else if (clipOn) {
            SDL_RenderSetClipRect(renderer, nullptr);
            clipOn = false;
        }
        SDL_Texture* tex = nullptr;
        if (c.texture) {
            tex = c.texture->Get(renderer);
            // A texture that cannot be obtained loses only its own command; the rest still draw.
            if (!tex) continue;
        }
        sv.resize(c.verts.size());
        for (size_t k = 0; k < c.verts.size(); ++k) {
            const Vertex& v = c.verts[k];
            sv[k].position = {v.pos.x, v.pos.y};
            sv[k].color = {byte(v.color.r), byte(v.color.g), byte(v.color.b), byte(v.color.a)};
            sv[k].tex_coord = {v.uv.x, v.uv.y};
        }
        if (SDL_RenderGeometry(renderer, tex, sv.data(), static_cast<int>(sv.size()), c.indices.data(),
                               static_cast<int>(c.indices.size())) != 0)
            WarnOnce(kGeometryFailed, (std::string("DrawList: drawing failed: ") + SDL_GetError()).c_str());
    }
    // The clip belongs to the renderer and outlives this call, so leaving it set would cut off
    // whatever is drawn next.
    if (clipOn) SDL_RenderSetClipRect(renderer, nullptr);
}

Vec2 MeasureText(const std::shared_ptr<Font>& font, float sizePx, const std::string& utf8) {
    return font ? font->Measure(sizePx, utf8) : Vec2{};
}

}  // namespace eng
