/*
 * Draws a UI rectangle as a sprite, a plain or rounded rectangle, or a partial fill of either.
 * DrawUi works in the rectangle's own y-down space: it fits the area to the sprite's aspect, then
 * describes a fill as a polygon in the unit square, which one matrix takes to the screen and the
 * sprite's region takes to texture coordinates. Sprites are looked up by name on first need, and a
 * name that failed is remembered in failedSprite_.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

// Fill regions are polygons in the unit square of the drawn area (u, v in 0..1, v down).
using Poly = std::vector<Vec2>;

// Scales the direction until its larger component is 0.5, which puts the point on the square's
// edge. At 45 degrees both components are 0.707, so t is 0.707 and the result is the corner (1,
// 1).
Vec2 SquareEdgePoint(float degrees) {
    float r = degrees * kDeg2Rad;
    Vec2 d{std::cos(r), std::sin(r)};
    float t = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
    return {0.5f + d.x * t, 0.5f + d.y * t};
}

// A fan around the centre; angles grow clockwise on screen (v points down), 0 = right.
Poly RadialFill(float amount, int origin, bool clockwise) {
    static const float kStart[4] = {90, 0, 270, 180};  // bottom, right, top, left
    // The second modulo brings negative origins into range: -1 becomes 3.
    float start = kStart[((origin % 4) + 4) % 4];
    float sweep = amount * 360.0f * (clockwise ? 1.0f : -1.0f);
    Poly p{{0.5f, 0.5f}, SquareEdgePoint(start)};
    // Corners passed on the way (at 45 + k*90 degrees).
    float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
    std::vector<float> corners;
    // Starts at the first corner angle not below lo. Half a clockwise turn from the bottom runs
    // from 90 to 270 and collects 135 and 225; a corner equal to either end is left out, since the
    // end points are added separately.
    for (float c = std::ceil((lo - 45) / 90) * 90 + 45; c < hi; c += 90)
        if (c > lo) corners.push_back(c);
    // Corners were gathered in rising order, but a counterclockwise sweep falls from start, and
    // the fan needs them in the order they are passed.
    if (!clockwise) std::reverse(corners.begin(), corners.end());
    for (float c : corners)
        p.push_back(SquareEdgePoint(c));
    p.push_back(SquareEdgePoint(start + sweep));
    return p;
}

// The filled part of the unit square for linear fills, as (u0, v0, u1, v1).
Rect LinearFill(FillMethod method, int origin, float amount) {
    // The last two values are a width and a height: a quarter filled from the right is x 0.75,
    // width 0.25.
    if (method == FillMethod::Horizontal)
        return origin == 1 ? Rect{1 - amount, 0, amount, 1} : Rect{0, 0, amount, 1};
    // Because v points down, filling from the bottom starts at 1 - amount.
    return origin == 1 ? Rect{0, 0, 1, amount} : Rect{0, 1 - amount, 1, amount};
}

Poly RectPoly(const Rect& r) {
    return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
}

}  // namespace

Sprite* Image::ResolveSprite() {
    if (sprite) return sprite.get();
    const std::string& name = sprite.name();
    // Without the remembered name a missing sprite would be looked up and logged on every draw.
    // Assigning a different name allows a new attempt.
    if (name.empty() || *failedSprite_ == name) return nullptr;
    std::string error;
    if (auto s = Assets::Get<Sprite>(name, &error)) {
        sprite.Reset(s, name);
        return sprite.get();
    }
    failedSprite_ = name;
    Log::Error("Image '" + (gameObject() ? gameObject()->name() : std::string()) + "': sprite '" + name +
               "' cannot be loaded (" + error + "); drawing a plain rectangle");
    return nullptr;
}

void Image::SetNativeSize() {
    Sprite* s = ResolveSprite();
    if (!s) return;
    if (auto* rt = rectTransform()) rt->sizeDelta = s->nativeSize();
}

void Image::DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) {
    Color c = DrawColor(groupAlpha);
    // Leaving before ResolveSprite means that a fully transparent image does not load its sprite.
    if (c.a <= 0) return;
    const Affine2 m = frame.DrawMatrix();
    Rect area{0, 0, frame.rect.w, frame.rect.h};
    if (area.w <= 0 || area.h <= 0) return;
    Sprite* s = ResolveSprite();
    if (s && preserveAspect && s->pixelRect.w > 0 && s->pixelRect.h > 0) {
        float aspect = s->pixelRect.w / s->pixelRect.h;
        // A square sprite in a 200 x 100 area gets w = 100 and x = 50. The new rectangle is built
        // from the old area before the assignment replaces it.
        if (area.w / area.h > aspect) {
            float w = area.h * aspect;
            area = {(area.w - w) / 2, 0, w, area.h};
        } else {
            float h = area.w / aspect;
            area = {0, (area.h - h) / 2, area.w, h};
        }
    }
    // Capped at half the shorter side so that neighbouring corner arcs cannot overlap.
    const float radius = std::min({std::max(0.0f, cornerRadius), area.w / 2, area.h / 2});
    const Affine2 unit = m * Affine2{area.w, 0, 0, area.h, area.x, area.y};  // unit square → screen

    auto drawWhole = [&] {
        if (s)
            list.SpriteQuad(*s, c, unit);
        else if (radius > 0)
            list.FillRoundedRect(area, radius, c, m);
        else
            list.FillRect(area, c, m);
    };

    if (imageType == ImageType::Simple) {
        drawWhole();
        return;
    }
    const float amount = Clamp01(fillAmount);
    if (amount <= 0) return;
    if (amount >= 1) {
        drawWhole();
        return;
    }

    Poly poly;
    if (fillMethod == FillMethod::Radial360) {
        poly = RadialFill(amount, fillOrigin, fillClockwise);
    } else {
        Rect part = LinearFill(fillMethod, fillOrigin, amount);
        // The clip is an upright screen rectangle, so it can stand for the filled part only when
        // the matrix has no turn or shear.
        const bool axisAligned = std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
        if (!s && radius > 0 && axisAligned) {
            // Keep the rounded outline: clip the whole rounded rectangle to the filled part.
            Vec2 a = unit.Apply({part.x, part.y}), b = unit.Apply({part.x + part.w, part.y + part.h});
            // A negative scale can swap the two mapped corners, hence the minimum and the absolute
            // size.
            list.PushClip(
                {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
            list.FillRoundedRect(area, radius, c, m);
            list.PopClip();
            return;
        }
        poly = RectPoly(part);
    }

    // Triangle fan from the first point, textured with the sprite's region when there is one.
    Rect uv{0, 0, 1, 1};
    std::shared_ptr<Texture> tex;
    if (s && s->texture && s->texture->width() > 0 && s->texture->height() > 0) {
        tex = s->texture;
        float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        uv = {s->pixelRect.x / tw, s->pixelRect.y / th, s->pixelRect.w / tw, s->pixelRect.h / th};
    }
    std::vector<Vertex> verts;
    std::vector<int> idx;
    verts.reserve(poly.size());
    for (const Vec2& p : poly)
        verts.push_back({unit.Apply(p), c, {uv.x + p.x * uv.w, uv.y + p.y * uv.h}});
    // A fan from point 0 covers the polygon because that point is the centre for radial fills and
    // a corner of a convex shape otherwise. Four points give (0, 1, 2) and (0, 2, 3).
    for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i)
        idx.insert(idx.end(), {0, i, i + 1});
    list.Triangles(tex, verts, idx);
}

}  // namespace eng
