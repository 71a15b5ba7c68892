/*
 * Draws the wheel and its pointer from plain filled shapes and lines on each DrawUi call. Shapes
 * are painted back to front, so the order of the calls decides what stays visible. OnCircle turns
 * clockwise angles into points for the wedges, the separators, the bulbs and the pointer's rounded
 * head. Sizes are fractions of the rectangle, so the art scales with it.
 */
#include "ui/SpinWheelArt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace {

eng::Color Faded(eng::Color c, float groupAlpha, eng::Color tint) {
    eng::Color out = c * tint;
    out.a *= eng::Clamp01(groupAlpha);
    return out;
}

eng::Color Mix(eng::Color a, eng::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A wedge of a ring between two angles (clockwise from the top), as one polygon.
std::vector<eng::Vec2> Wedge(eng::Vec2 c, float inner, float outer, float from, float to) {
    std::vector<eng::Vec2> points;
    // One segment per 3 degrees keeps the arc smooth: a 45 degree wedge gets 15 segments, and a
    // very narrow one still gets 4.
    const int steps = std::max(4, static_cast<int>((to - from) / 3.0f));
    for (int k = 0; k <= steps; ++k)
        points.push_back(
            SpinWheelFace::OnCircle(c, outer, from + (to - from) * static_cast<float>(k) / steps));
    // A wedge that reaches the hub closes on the single centre point instead of repeating it for
    // every step of an inner arc.
    if (inner <= 0) {
        points.push_back(c);
    } else {
        // The inner arc runs backwards, from `to` to `from`, so the outline goes round the band
        // once without crossing itself.
        for (int k = steps; k >= 0; --k)
            points.push_back(
                SpinWheelFace::OnCircle(c, inner, from + (to - from) * static_cast<float>(k) / steps));
    }
    return points;
}

}  // namespace

eng::Vec2 SpinWheelFace::OnCircle(eng::Vec2 centre, float radius, float degrees) {
    const float a = degrees * eng::kDeg2Rad;
    // With y pointing down, 0 degrees gives the point straight above the centre and 90 degrees the
    // one to its right.
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

void SpinWheelFace::Reflect(eng::FieldVisitor& v) {
    eng::Graphic::Reflect(v);
    v("wedgeColors", wedgeColors);
    v("rimColor", rimColor);
    v("ringColor", ringColor);
    v("bulbColor", bulbColor);
    v("bulbAltColor", bulbAltColor);
    v("separatorColor", separatorColor);
    v("rimWidth", rimWidth);
    v("ringWidth", ringWidth);
    v("bulbs", bulbs);
    v("shading", shading);
}

void SpinWheelFace::DrawUi(eng::DrawList& list, const eng::UiFrame& frame, float groupAlpha) {
    const float w = frame.rect.w, h = frame.rect.h;
    const float radius = std::min(w, h) / 2;
    if (radius <= 0) return;
    const eng::Affine2 m = frame.DrawMatrix();
    const eng::Vec2 c{w / 2, h / 2};
    const eng::Color tint = DrawColor(groupAlpha);
    // groupAlpha has already gone into DrawColor, so Faded gets 1 here; passing it again would
    // fade the face twice.
    auto col = [&](eng::Color x) { return Faded(x, 1, tint); };

    list.FillCircle(c, radius, col(rimColor), m);

    // With the default widths and a radius of 100, the wedges reach 91 and the ring disc 93.5. The
    // wedges drawn later cover the ring's middle, leaving a band 2.5 wide, and the rim shows from
    // there to 100.
    const float face = radius * (1 - rimWidth);
    list.FillCircle(c, face + radius * ringWidth, col(ringColor), m);

    // Without colours the wheel still draws, as eight wedges of 45 degrees in two alternating
    // colours.
    const size_t n = wedgeColors.empty() ? 8 : wedgeColors.size();
    const float span = 360.0f / static_cast<float>(n);
    for (size_t i = 0; i < n; ++i) {
        const eng::Color base =
            wedgeColors.empty() ? (i % 2 ? eng::Color{1, 0.78f, 0.24f, 1} : eng::Color{1, 0.35f, 0.37f, 1})
                                : wedgeColors[i];
        const float from = span * static_cast<float>(i), to = from + span;
        list.FillPolygon(Wedge(c, 0, face, from, to), col(base), m);
        if (!shading) continue;
        // A lighter band toward the rim and a darker one at the hub give the wedge some depth.
        list.FillPolygon(Wedge(c, face * 0.80f, face * 0.97f, from + 0.4f, to - 0.4f),
                         col(Mix(base, eng::Color::White(), 0.22f)), m);
        list.FillPolygon(Wedge(c, 0, face * 0.30f, from, to), col(Mix(base, eng::Color{0, 0, 0, 1}, 0.12f)),
                         m);
    }
    // Separators get a pass of their own after the wedges; drawn in the loop above, the first line
    // would be half covered by the last wedge.
    for (size_t i = 0; i < n; ++i) {
        const float at = span * static_cast<float>(i);
        list.Line(c, OnCircle(c, face, at), radius * 0.018f, col(separatorColor), m);
    }
    // Inner rim shade under the ring.
    if (shading) list.Ring(c, face, radius * 0.012f, col(eng::Color{0, 0, 0, 0.18f}), m);

    // Bulbs around the rim, alternating colours; each sits on a separator or between two.
    const int count = std::max(0, bulbs);
    // With the default widths this is about 0.961 of the radius, near the middle of the rim left
    // visible outside the ring.
    const float bulbRadius = radius * (1 - rimWidth / 2 + ringWidth / 4);
    for (int k = 0; k < count; ++k) {
        // Sixteen bulbs over eight wedges stand 22.5 degrees apart, the even ones on separators
        // and the odd ones between them. An odd count puts two bulbs of bulbColor side by side at
        // the top. With a count of 0 the loop does not run, so nothing is divided by zero.
        const eng::Vec2 p =
            OnCircle(c, bulbRadius, 360.0f * static_cast<float>(k) / static_cast<float>(count));
        list.FillCircle(p, radius * 0.028f, col(eng::Color{0, 0, 0, 0.25f}), m);
        list.FillCircle(p, radius * 0.022f, col(k % 2 ? bulbAltColor : bulbColor), m);
        list.FillCircle({p.x - radius * 0.007f, p.y - radius * 0.007f}, radius * 0.008f,
                        col(eng::Color{1, 1, 1, 0.9f}), m);
    }
}

void SpinWheelPointer::Reflect(eng::FieldVisitor& v) {
    eng::Graphic::Reflect(v);
    v("outlineColor", outlineColor);
    v("studColor", studColor);
}

void SpinWheelPointer::DrawUi(eng::DrawList& list, const eng::UiFrame& frame, float groupAlpha) {
    const float w = frame.rect.w, h = frame.rect.h;
    if (w <= 0 || h <= 0) return;
    const eng::Affine2 m = frame.DrawMatrix();
    const eng::Color body = DrawColor(groupAlpha);
    const eng::Color outline = Faded(outlineColor, groupAlpha, tint());
    const eng::Color stud = Faded(studColor, groupAlpha, tint());
    const float r = w * 0.42f;
    // The gap of 0.06 of the width above the head leaves room for the outline, which grows by
    // 0.05.
    const eng::Vec2 head{w / 2, r + w * 0.06f};
    const eng::Vec2 tip{w / 2, h * 0.97f};
    auto shape = [&](float grow) {
        // The head's circle joined to the tip by its two tangents.
        std::vector<eng::Vec2> points;
        const float rr = r + grow;
        const float d = tip.y - head.y;
        // The angle at the head's centre between the tip and a tangent point is acos(radius /
        // distance): a radius of 42 and a distance of 84 give 60 degrees, so the arc runs from 240
        // to 480. The lower bound on the distance keeps the ratio below 1 when the tip would fall
        // inside the head.
        const float half = std::acos(std::clamp(rr / std::max(d, rr + 1e-3f), -1.0f, 1.0f)) / eng::kDeg2Rad;
        // Angles clockwise from the top: the tangent points lie at 180 ± half; the arc between
        // them runs over the top.
        const float from = 180.0f + half, to = 540.0f - half;
        const int steps = 32;
        for (int k = 0; k <= steps; ++k)
            points.push_back(
                SpinWheelFace::OnCircle(head, rr, from + (to - from) * static_cast<float>(k) / steps));
        points.push_back({tip.x, tip.y + grow});
        return points;
    };
    // The shadow is the outline's shape moved down before `m` applies, so it turns with the
    // pointer.
    list.FillPolygon(shape(w * 0.05f), Faded(eng::Color{0, 0, 0, 0.25f}, groupAlpha, tint()),
                     m * eng::Affine2::Translate({0, w * 0.05f}));
    list.FillPolygon(shape(w * 0.05f), outline, m);
    list.FillPolygon(shape(0), body, m);
    list.FillEllipse({head.x - r * 0.35f, head.y - r * 0.45f}, {r * 0.30f, r * 0.16f},
                     Faded(eng::Color{1, 1, 1, 0.45f}, groupAlpha, tint()), m);
    // The larger disc in the outline colour stays visible as a dark ring around the stud.
    list.FillCircle(head, r * 0.36f, outline, m);
    list.FillCircle(head, r * 0.26f, stud, m);
}
