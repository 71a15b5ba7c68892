/*
 * Records where the object has been as ageing world points and draws them as one strip. Simulate
 * ages the points, drops the expired ones and then may append; Draw only reads them and adds the
 * object's present position as a temporary head.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace eng {

std::vector<Vec3> TrailRenderer::Positions() const {
    std::vector<Vec3> out;
    out.reserve(points_->size());
    for (const Point& p : *points_)
        out.push_back(p.pos);
    return out;
}

void TrailRenderer::OnEnable() {
    // Without this, a re-enabled trail would stretch from its old place to the new one.
    Clear();
}

void TrailRenderer::Simulate(float dt) {
    auto& pts = *points_;
    for (Point& p : pts)
        p.age += dt;
    // With `time` at zero or below no point counts as alive, so the whole trail is erased.
    const float life = std::max(0.0f, time);
    // Oldest first, so the expired points are a prefix.
    auto firstAlive = std::find_if(pts.begin(), pts.end(), [&](const Point& p) { return p.age < life; });
    pts.erase(pts.begin(), firstAlive);
    if (!emitting || life <= 0) return;
    const Vec3 pos = transform().position();
    const float minDist = std::max(0.0f, minVertexDistance);
    // The floor of 1e-5 keeps a resting object from stacking equal points when minVertexDistance
    // is 0.
    if (pts.empty() || Vec3::Distance(pts.back().pos, pos) >= std::max(minDist, 1e-5f))
        pts.push_back({pos, 0});
}

void TrailRenderer::Draw(DrawList& list, const RenderContext& ctx) {
    const auto& pts = *points_;
    if (pts.empty() || !(time > 0)) return;
    std::vector<Vec2> line;
    std::vector<float> widths;
    std::vector<Color> colors;
    auto add = [&](Vec2 p, float age) {
        // An age of 0.25 with time 0.5 gives t = 0.5, so a width going from 0.2 to 0 is 0.1 there.
        float t = Clamp01(age / time);
        line.push_back(p);
        widths.push_back(Lerp(startWidth, endWidth, t));
        colors.push_back(Color::Lerp(startColor, endColor, t) * color);
    };
    for (const Point& p : pts)
        add(p.pos.xy(), p.age);
    if (emitting) {
        const Vec2 head = transform().position().xy();
        // `line` has a point here because an empty trail returned earlier. A head on top of the
        // last point is skipped to avoid a segment without length.
        if ((head - line.back()).SqrLength() > 1e-10f) add(head, 0);
    }
    if (line.size() < 2) return;
    // The points are already in world space, so the object's own transform is left out.
    list.Strip(line, widths, colors, ctx.worldToScreen);
}

}  // namespace eng
