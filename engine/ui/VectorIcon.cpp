/*
 * Draws icons from filled shapes and strokes instead of textures. Each helper works in a unit
 * square with y pointing down, and the matrix m places that square on screen, so the coordinates
 * are fractions of the icon's size. DrawUi works out the colours, the stroke scale and the matrix,
 * then picks the helper for the glyph. Later shapes are painted over earlier ones, so the order of
 * calls inside a helper matters.
 */
#include "engine/ui/VectorIcon.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// An arc of points around `c` from angle a0 to a1 (degrees, 0 = right, clockwise on a y-down
// screen).
std::vector<Vec2> Arc(Vec2 c, float r, float a0, float a1, int segments) {
    // Both ends are included, so 10 segments give 11 points. The count must be at least 1, because
    // 0 would divide zero by zero.
    std::vector<Vec2> p;
    for (int i = 0; i <= segments; ++i) {
        float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments)) * kDeg2Rad;
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return p;
}

// A stroke with round ends.
void RoundStroke(DrawList& list, const std::vector<Vec2>& pts, float w, Color c, const Affine2& m) {
    list.Polyline(pts, w, c, m);
    // front() and back() are undefined on an empty vector.
    if (pts.empty()) return;
    list.FillCircle(pts.front(), w * 0.5f, c, m);
    list.FillCircle(pts.back(), w * 0.5f, c, m);
    // Discs on the inner points round the corners between segments.
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        list.FillCircle(pts[i], w * 0.5f, c, m);
}

void DrawCoin(DrawList& l, Color c, Color accent, const Affine2& m) {
    // The rim falls back to the main colour when the accent is invisible. The face sits 0.03
    // higher, so the rim shows 0.03 at the top and 0.09 at the bottom, like a thick edge.
    l.FillCircle({0.5f, 0.5f}, 0.46f, accent.a > 0 ? accent : c, m);
    l.FillCircle({0.5f, 0.47f}, 0.40f, c, m);
    // Raised centre with a shine.
    l.Ring({0.5f, 0.47f}, 0.29f, 0.05f, accent, m);
    l.FillRoundedRect({0.455f, 0.30f, 0.09f, 0.34f}, 0.04f, accent, m);
    // The white shine takes its alpha from c, so it fades with the icon.
    l.FillEllipse({0.36f, 0.30f}, {0.07f, 0.04f}, Color{1, 1, 1, 0.55f * c.a}, m);
}

// A ring, a diagonal shaft and two teeth. t scales only the stroke widths; the end points stay
// put.
void DrawKey(DrawList& l, Color c, Color accent, float t, const Affine2& m) {
    l.Ring({0.30f, 0.42f}, 0.17f, 0.11f * t, c, m);
    l.Line({0.43f, 0.54f}, {0.82f, 0.86f}, 0.12f * t, c, m);
    l.Line({0.66f, 0.73f}, {0.56f, 0.85f}, 0.10f * t, c, m);
    l.Line({0.78f, 0.83f}, {0.70f, 0.93f}, 0.10f * t, c, m);
    if (accent.a > 0) l.FillCircle({0.30f, 0.42f}, 0.06f, accent, m);
}

// The box around the triangle is right of centre, but its centroid is at x = 0.47, which looks
// balanced.
void DrawPlay(DrawList& l, Color c, const Affine2& m) {
    l.FillPolygon({{0.28f, 0.14f}, {0.86f, 0.5f}, {0.28f, 0.86f}}, c, m);
}

void DrawVideo(DrawList& l, Color c, Color accent, const Affine2& m) {
    // The body ends at x = 0.68 and the lens starts at 0.70, leaving a thin gap between them.
    l.FillRoundedRect({0.06f, 0.24f, 0.62f, 0.52f}, 0.1f, c, m);
    l.FillPolygon({{0.70f, 0.5f}, {0.94f, 0.30f}, {0.94f, 0.70f}}, c, m);
    l.FillPolygon({{0.28f, 0.36f}, {0.50f, 0.5f}, {0.28f, 0.64f}}, accent, m);
}

void DrawGear(DrawList& l, Color c, Color accent, const Affine2& m) {
    const Vec2 ctr{0.5f, 0.5f};
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 45.0f * kDeg2Rad;
        // d points outwards along the tooth and n across it. Each tooth narrows from a half width
        // of 0.085 at its root to 0.068 at its tip.
        const Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
        const float r0 = 0.28f, r1 = 0.47f, hw = 0.085f;
        l.FillPolygon({{ctr.x + d.x * r0 - n.x * hw, ctr.y + d.y * r0 - n.y * hw},
                       {ctr.x + d.x * r1 - n.x * hw * 0.8f, ctr.y + d.y * r1 - n.y * hw * 0.8f},
                       {ctr.x + d.x * r1 + n.x * hw * 0.8f, ctr.y + d.y * r1 + n.y * hw * 0.8f},
                       {ctr.x + d.x * r0 + n.x * hw, ctr.y + d.y * r0 + n.y * hw}},
                      c, m);
    }
    // Covers the tooth roots, which start at radius 0.28, so teeth and body join without gaps.
    l.FillCircle(ctr, 0.34f, c, m);
    l.FillCircle(ctr, 0.13f, accent, m);
}

// The walls start at y = 0.44, under the roof's lower edge at 0.48, so no seam shows. Walls and
// door both end at 0.90.
void DrawHome(DrawList& l, Color c, Color accent, const Affine2& m) {
    l.FillPolygon({{0.5f, 0.10f}, {0.93f, 0.48f}, {0.07f, 0.48f}}, c, m);
    l.FillRect({0.19f, 0.44f, 0.62f, 0.46f}, c, m);
    l.FillRoundedRect({0.41f, 0.60f, 0.18f, 0.30f}, 0.04f, accent, m);
}

void DrawRestart(DrawList& l, Color c, float t, const Affine2& m) {
    // A circular arrow turning clockwise, its head at the upper right.
    const Vec2 ctr{0.5f, 0.52f};
    // Going from 20 to 300 degrees leaves an 80 degree gap for the arrow head.
    const float r = 0.30f, end = 300.0f;
    RoundStroke(l, Arc(ctr, r, 20, end, 24), 0.12f * t, c, m);
    const float a = end * kDeg2Rad;
    // At 300 degrees n is (0.5, -0.87) and the tangent is (0.87, 0.5), right and down, which is
    // the clockwise direction. The head's base is at (0.65, 0.26) and spans 0.15 to either side of
    // the arc, whatever t is.
    const Vec2 n{std::cos(a), std::sin(a)}, tangent{-std::sin(a), std::cos(a)};
    const Vec2 base{ctr.x + r * n.x, ctr.y + r * n.y};
    l.FillPolygon({{base.x + n.x * 0.15f, base.y + n.y * 0.15f},
                   {base.x + tangent.x * 0.17f, base.y + tangent.y * 0.17f},
                   {base.x - n.x * 0.15f, base.y - n.y * 0.15f}},
                  c, m);
}

void DrawBack(DrawList& l, Color c, float t, const Affine2& m) {
    // The shaft stops at 0.24, short of the chevron's tip at 0.18, so its round end does not stick
    // out.
    RoundStroke(l, {{0.84f, 0.5f}, {0.24f, 0.5f}}, 0.13f * t, c, m);
    RoundStroke(l, {{0.50f, 0.20f}, {0.18f, 0.5f}, {0.50f, 0.80f}}, 0.13f * t, c, m);
}

void DrawLock(DrawList& l, Color c, Color accent, float t, const Affine2& m) {
    // 180 to 360 degrees is the upper half on a y-down screen. It ends at x = 0.30 and 0.70, where
    // the two legs take over.
    l.Polyline(Arc({0.5f, 0.40f}, 0.20f, 180, 360, 16), 0.10f * t, c, m);
    l.Line({0.30f, 0.40f}, {0.30f, 0.50f}, 0.10f * t, c, m);
    l.Line({0.70f, 0.40f}, {0.70f, 0.50f}, 0.10f * t, c, m);
    // Drawn after the legs to cover their lower ends, which reach 0.04 into the body.
    l.FillRoundedRect({0.16f, 0.46f, 0.68f, 0.46f}, 0.08f, c, m);
    l.FillCircle({0.5f, 0.63f}, 0.06f, accent, m);
    l.FillRect({0.475f, 0.64f, 0.05f, 0.14f}, accent, m);
}

void DrawMusic(DrawList& l, Color c, float t, const Affine2& m) {
    l.FillEllipse({0.28f, 0.76f}, {0.14f, 0.11f}, c, m);
    l.FillEllipse({0.72f, 0.68f}, {0.14f, 0.11f}, c, m);
    l.Line({0.40f, 0.76f}, {0.40f, 0.22f}, 0.07f * t, c, m);
    l.Line({0.84f, 0.68f}, {0.84f, 0.14f}, 0.07f * t, c, m);
    // The beam hides the tops of both stems. At t = 1 its sides are flush with them: 0.40 - 0.035
    // = 0.365 and 0.84 + 0.035 = 0.875.
    l.FillPolygon({{0.365f, 0.16f}, {0.875f, 0.06f}, {0.875f, 0.22f}, {0.365f, 0.32f}}, c, m);
}

void DrawSpeaker(DrawList& l, Color c, float t, const Affine2& m) {
    l.FillRect({0.08f, 0.36f, 0.18f, 0.28f}, c, m);
    l.FillPolygon({{0.22f, 0.36f}, {0.50f, 0.14f}, {0.50f, 0.86f}, {0.22f, 0.64f}}, c, m);
    // Angles around 0 make both waves open to the right. They share a centre, so they stay nested.
    RoundStroke(l, Arc({0.50f, 0.5f}, 0.17f, -45, 45, 10), 0.07f * t, c, m);
    RoundStroke(l, Arc({0.50f, 0.5f}, 0.32f, -50, 50, 14), 0.07f * t, c, m);
}

void DrawVibration(DrawList& l, Color c, Color accent, float t, const Affine2& m) {
    l.FillRoundedRect({0.32f, 0.12f, 0.36f, 0.76f}, 0.07f, c, m);
    l.FillRoundedRect({0.37f, 0.20f, 0.26f, 0.54f}, 0.03f, accent, m);
    RoundStroke(l, {{0.22f, 0.30f}, {0.15f, 0.40f}, {0.22f, 0.50f}, {0.15f, 0.60f}, {0.22f, 0.70f}},
                0.05f * t, c, m);
    // Mirror image of the left zigzag about x = 0.5 (0.22 becomes 0.78, 0.15 becomes 0.85); change
    // both together.
    RoundStroke(l, {{0.78f, 0.30f}, {0.85f, 0.40f}, {0.78f, 0.50f}, {0.85f, 0.60f}, {0.78f, 0.70f}},
                0.05f * t, c, m);
}

void DrawCheck(DrawList& l, Color c, float t, const Affine2& m) {
    // One stroke instead of two, so the corner at the bottom is a rounded joint.
    RoundStroke(l, {{0.18f, 0.52f}, {0.42f, 0.76f}, {0.84f, 0.26f}}, 0.15f * t, c, m);
}

void DrawCross(DrawList& l, Color c, float t, const Affine2& m) {
    RoundStroke(l, {{0.22f, 0.22f}, {0.78f, 0.78f}}, 0.15f * t, c, m);
    RoundStroke(l, {{0.78f, 0.22f}, {0.22f, 0.78f}}, 0.15f * t, c, m);
}

// The shapes overlap by 0.02, the first tip at 0.46 over the next edge at 0.44 and the second tip
// at 0.82 over the bar at 0.80, so they read as one piece.
void DrawSkip(DrawList& l, Color c, const Affine2& m) {
    l.FillPolygon({{0.08f, 0.18f}, {0.46f, 0.5f}, {0.08f, 0.82f}}, c, m);
    l.FillPolygon({{0.44f, 0.18f}, {0.82f, 0.5f}, {0.44f, 0.82f}}, c, m);
    l.FillRoundedRect({0.80f, 0.18f, 0.12f, 0.64f}, 0.04f, c, m);
}

// Eight dots clockwise from the top, growing from radius 0.055 to 0.095 and from a quarter to the
// full alpha. Nothing here depends on time; the dots turn only when the matrix does.
void DrawLoading(DrawList& l, Color c, const Affine2& m) {
    for (int i = 0; i < 8; ++i) {
        const float a = (static_cast<float>(i) * 45.0f - 90.0f) * kDeg2Rad;
        Color dot = c;
        dot.a *= 0.25f + 0.75f * static_cast<float>(i) / 7.0f;
        l.FillCircle({0.5f + 0.34f * std::cos(a), 0.5f + 0.34f * std::sin(a)},
                     0.055f + 0.04f * static_cast<float>(i) / 7.0f, dot, m);
    }
}

void DrawGroup(DrawList& l, Color c, Color accent, const Affine2& m) {
    // Two people, the front one overlapping the back one.
    Color back = c;
    back.a *= 0.7f;
    l.FillCircle({0.66f, 0.30f}, 0.13f, back, m);
    l.FillRoundedRect({0.46f, 0.48f, 0.42f, 0.36f}, 0.16f, back, m);
    // Leaves a 0.02 rim around the front head, which sets it off from the figure behind when the
    // accent is visible.
    l.FillCircle({0.38f, 0.34f}, 0.16f, accent.a > 0 ? accent : c, m);
    l.FillCircle({0.38f, 0.34f}, 0.14f, c, m);
    l.FillRoundedRect({0.12f, 0.54f, 0.52f, 0.38f}, 0.18f, c, m);
}

void DrawGift(DrawList& l, Color c, Color accent, float t, const Affine2& m) {
    // A wrapped box with a lid, a ribbon across and a bow on top.
    l.FillRoundedRect({0.14f, 0.46f, 0.72f, 0.44f}, 0.05f, c, m);
    l.FillRoundedRect({0.08f, 0.32f, 0.84f, 0.17f}, 0.05f, c, m);
    l.FillRect({0.08f, 0.47f, 0.84f, 0.035f}, accent, m);
    // The upright ribbon runs from the lid's top at 0.32 to the box's bottom at 0.90, so it
    // crosses both.
    l.FillRect({0.44f, 0.32f, 0.12f, 0.58f}, accent, m);
    RoundStroke(l, Arc({0.36f, 0.22f}, 0.10f, 10, 300, 14), 0.07f * t, c, m);
    // Mirrors the left loop: an angle a becomes 180 - a, so 10 and 300 turn into 170 and 240.
    // Writing 170 as 530 keeps the sweep at 290 degrees.
    RoundStroke(l, Arc({0.64f, 0.22f}, 0.10f, 240, 530, 14), 0.07f * t, c, m);
    l.FillCircle({0.5f, 0.30f}, 0.06f, c, m);
}

// The outline is one polygon, symmetric about x = 0.5, with its points listed in order around the
// edge; moving a point means moving its partner too.
void DrawShirt(DrawList& l, Color c, Color accent, const Affine2& m) {
    // A T-shirt: shoulders, short sleeves and a round collar.
    l.FillPolygon({{0.34f, 0.14f},
                   {0.66f, 0.14f},
                   {0.94f, 0.30f},
                   {0.82f, 0.50f},
                   {0.74f, 0.45f},
                   {0.74f, 0.90f},
                   {0.26f, 0.90f},
                   {0.26f, 0.45f},
                   {0.18f, 0.50f},
                   {0.06f, 0.30f}},
                  c, m);
    l.FillEllipse({0.5f, 0.15f}, {0.12f, 0.08f}, accent, m);
    // The stripe is exactly as wide as the torso, from 0.26 to 0.74.
    l.FillRect({0.26f, 0.62f, 0.48f, 0.06f}, accent, m);
}

void DrawCalendar(DrawList& l, Color c, Color accent, float t, const Affine2& m) {
    // A page with a header band, two binding rings and a grid of days, one of them marked.
    l.FillRoundedRect({0.10f, 0.18f, 0.80f, 0.72f}, 0.10f, c, m);
    l.FillRect({0.10f, 0.36f, 0.80f, 0.04f}, accent, m);
    for (float x : {0.32f, 0.68f})
        RoundStroke(l, {{x, 0.10f}, {x, 0.26f}}, 0.08f * t, c, m);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const Rect cell{0.22f + 0.20f * col, 0.50f + 0.18f * row, 0.14f, 0.12f};
            // The last cell is filled whole as the marked day. The others get a smaller block
            // centred in the cell: 0.03 + 0.08 + 0.03 = 0.14 wide.
            if (row == 1 && col == 2)
                l.FillRoundedRect(cell, 0.03f, accent, m);
            else
                l.FillRoundedRect({cell.x + 0.03f, cell.y + 0.025f, 0.08f, 0.07f}, 0.02f, accent, m);
        }
}

}  // namespace

// The largest centred square: 100 by 60 gives side 60 at (20, 0). A negative size gives side 0,
// which DrawUi skips.
Rect VectorIcon::GlyphSquare(float w, float h) {
    const float side = std::max(0.0f, std::min(w, h));
    return {(w - side) * 0.5f, (h - side) * 0.5f, side, side};
}

std::vector<Vec2> VectorIcon::StarPoints(Vec2 c, float outer, float inner) {
    std::vector<Vec2> p;
    for (int i = 0; i < 10; ++i) {
        // Outer and inner points alternate every 36 degrees, beginning with an outer one straight
        // up at -90.
        const float r = i % 2 == 0 ? outer : inner;
        const float a = (-90.0f + static_cast<float>(i) * 36.0f) * kDeg2Rad;
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return p;
}

void VectorIcon::DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) {
    const Color c = DrawColor(groupAlpha);
    if (c.a <= 0) return;
    const Rect sq = GlyphSquare(frame.rect.w, frame.rect.h);
    if (sq.w <= 0) return;
    Color accent = accentColor * tint();
    // The accent follows the tint and the group's alpha, so it fades along with the main colour.
    accent.a *= Clamp01(groupAlpha);
    // Keeps strokes visible when thickness is zero or negative.
    const float t = std::max(0.1f, thickness);
    // Unit square (y down) → the glyph square, turned about its centre → screen.
    Affine2 m = frame.DrawMatrix() * Affine2::Translate({sq.x, sq.y}) * Affine2::Scale({sq.w, sq.w});
    // Matrices apply from right to left: the unit square's centre moves to the origin, turns there
    // and moves back, so the icon spins in place.
    if (rotation != 0)
        m = m * Affine2::Translate({0.5f, 0.5f}) * Affine2::Rotate(rotation) *
            Affine2::Translate({-0.5f, -0.5f});

    // There is no default case, so a value outside the enum draws nothing.
    switch (icon) {
        case IconGlyph::Coin:
            DrawCoin(list, c, accent, m);
            break;
        case IconGlyph::Key:
            DrawKey(list, c, accent, t, m);
            break;
        case IconGlyph::Play:
            DrawPlay(list, c, m);
            break;
        case IconGlyph::Video:
            DrawVideo(list, c, accent, m);
            break;
        case IconGlyph::Gear:
            DrawGear(list, c, accent, m);
            break;
        case IconGlyph::Home:
            DrawHome(list, c, accent, m);
            break;
        case IconGlyph::Restart:
            DrawRestart(list, c, t, m);
            break;
        case IconGlyph::Back:
            DrawBack(list, c, t, m);
            break;
        case IconGlyph::Lock:
            DrawLock(list, c, accent, t, m);
            break;
        case IconGlyph::Music:
            DrawMusic(list, c, t, m);
            break;
        case IconGlyph::Speaker:
            DrawSpeaker(list, c, t, m);
            break;
        case IconGlyph::Vibration:
            DrawVibration(list, c, accent, t, m);
            break;
        case IconGlyph::Star:
            // The lower points reach only 0.46 * sin(54°) = 0.37 below the centre, so a centre at
            // 0.54 leaves nearly equal margins, 0.08 above and 0.09 below.
            list.FillPolygon(StarPoints({0.5f, 0.54f}, 0.46f, 0.2f), c, m);
            break;
        case IconGlyph::Check:
            DrawCheck(list, c, t, m);
            break;
        case IconGlyph::Cross:
            DrawCross(list, c, t, m);
            break;
        case IconGlyph::Skip:
            DrawSkip(list, c, m);
            break;
        case IconGlyph::Loading:
            DrawLoading(list, c, m);
            break;
        case IconGlyph::Group:
            DrawGroup(list, c, accent, m);
            break;
        case IconGlyph::Gift:
            DrawGift(list, c, accent, t, m);
            break;
        case IconGlyph::Shirt:
            DrawShirt(list, c, accent, m);
            break;
        case IconGlyph::Calendar:
            DrawCalendar(list, c, accent, t, m);
            break;
    }
}

}  // namespace eng
