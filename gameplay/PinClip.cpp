#include "gameplay/PinClip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SortingLayers.h"
#include "gameplay/Pin.h"

namespace pinclip {

namespace {

// A block counts when the pin's centre line passes inside it by at least this much.
constexpr float kLineMargin = 0.02f;

float Coord(eng::Vec2 p, int axis) {
    return axis == 0 ? p.x : p.y;
}

// Range of a world rectangle along `axis`, times `sign` (low to high).
void Span(const eng::Rect& r, int axis, float sign, float& lo, float& hi) {
    const float a = (axis == 0 ? r.x : r.y) * sign;
    const float b = (axis == 0 ? r.x + r.w : r.y + r.h) * sign;
    lo = std::min(a, b);
    hi = std::max(a, b);
}

// Static, solid level geometry: not a trigger, not moved by physics, not a pin.
bool IsSolidBlock(const eng::Collider2D& c) {
    if (c.isTrigger || !c.enabled() || !c.gameObject()->activeInHierarchy()) return false;
    if (c.gameObject()->name().find("Pin") != std::string::npos) return false;
    const eng::Rigidbody2D* body = c.attachedRigidbody();
    return !body || body->bodyType == eng::RigidbodyType2D::Static;
}

bool IsFrameWall(const eng::GameObject& g) {
    return g.name() == "WallLeft" || g.name() == "WallRight";
}

}  // namespace

bool FindCut(const Pin& pin, eng::Vec3 dir, Cut& out) {
    const int axis = std::fabs(dir.x) >= std::fabs(dir.y) ? 0 : 1;
    const float d = axis == 0 ? dir.x : dir.y;
    if (std::fabs(d) < 1e-5f) return false;
    const float sign = d > 0 ? 1.0f : -1.0f;
    const int across = 1 - axis;
    const eng::Vec3 at = pin.transform().position();
    const float line = across == 0 ? at.x : at.y;

    // The leading edge of the art at rest.
    float lead = Coord({at.x, at.y}, axis) * sign;
    for (eng::Renderer* r : pin.gameObject()->GetComponentsInChildren<eng::Renderer>(false)) {
        if (dynamic_cast<PinClipBegin*>(r) || dynamic_cast<PinClipEnd*>(r)) continue;
        eng::Rect b;
        if (!r->GetWorldBounds(b)) continue;
        float lo = 0, hi = 0;
        Span(b, axis, sign, lo, hi);
        lead = std::max(lead, hi);
    }

    eng::GameObject* root = pin.gameObject();
    while (root->parent())
        root = root->parent();
    bool found = false, frame = false;
    float limit = 0, frameFar = 0;
    for (eng::Collider2D* c : root->GetComponentsInChildren<eng::Collider2D>(false)) {
        if (!IsSolidBlock(*c)) continue;
        const eng::Rect b = c->Bounds();
        float lo = 0, hi = 0;
        if (IsFrameWall(*c->gameObject())) {
            Span(b, axis, sign, lo, hi);
            frameFar = frame ? std::max(frameFar, hi) : hi;
            frame = true;
        }
        float acrossLo = 0, acrossHi = 0;
        Span(b, across, 1, acrossLo, acrossHi);
        if (line <= acrossLo + kLineMargin || line >= acrossHi - kLineMargin) continue;
        Span(b, axis, sign, lo, hi);
        // Behind the pin's leading edge: the pin is not sliding into it.
        if (hi <= lead) continue;
        const float face = std::max(lo, lead);
        limit = found ? std::min(limit, face) : face;
        found = true;
    }
    // Nothing in the way: the pin may slide as far as the frame reaches, not beyond.
    if (frame && (!found || frameFar < limit)) {
        limit = std::max(frameFar, lead);
        found = true;
    }
    if (!found) return false;
    out = {axis, sign, limit};
    return true;
}

void Attach(Pin& pin, const Cut& cut) {
    eng::GameObject* g = pin.gameObject();
    if (auto* begin = g->GetComponent<PinClipBegin>()) {
        begin->cut = cut;
        return;
    }
    // The group takes the place of the pin's art in the draw order: its own layer and order.
    std::string layer = "Default";
    int order = INT_MIN;
    for (eng::Renderer* r : g->GetComponentsInChildren<eng::Renderer>(true)) {
        if (r->sortingOrder > order) {
            order = r->sortingOrder;
            layer = r->sortingLayer;
        }
    }
    if (order == INT_MIN) order = 0;
    if (!g->GetComponent<eng::SortingGroup>()) {
        auto* group = g->AddComponent<eng::SortingGroup>();
        group->sortingLayer = layer;
        group->sortingOrder = order;
    }
    const auto& names = eng::SortingLayers::Names();
    auto* begin = g->AddComponent<PinClipBegin>();
    begin->cut = cut;
    begin->sortingLayer = names.empty() ? "Default" : names.front();
    begin->sortingOrder = INT_MIN / 2;
    auto* end = g->AddComponent<PinClipEnd>();
    end->sortingLayer = names.empty() ? "Default" : names.back();
    end->sortingOrder = INT_MAX / 2;
}

eng::Rect AllowedScreenRect(const Cut& cut, const eng::RenderContext& ctx) {
    // The allowed half-plane, bounded far away on its other sides.
    constexpr float kFar = 1e4f;
    eng::Vec2 a{-kFar, -kFar}, b{kFar, kFar};
    const float edge = cut.limit * cut.sign;
    float& lo = cut.axis == 0 ? a.x : a.y;
    float& hi = cut.axis == 0 ? b.x : b.y;
    if (cut.sign > 0)
        hi = edge;
    else
        lo = edge;
    const eng::Vec2 p = ctx.worldToScreen.Apply(a), q = ctx.worldToScreen.Apply(b);
    const float mx = static_cast<float>(ctx.screenW), my = static_cast<float>(ctx.screenH);
    auto clampX = [&](float v) { return eng::Clamp(v, -mx, 2 * mx); };
    auto clampY = [&](float v) { return eng::Clamp(v, -my, 2 * my); };
    const float x0 = clampX(std::min(p.x, q.x)), x1 = clampX(std::max(p.x, q.x));
    const float y0 = clampY(std::min(p.y, q.y)), y1 = clampY(std::max(p.y, q.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pinclip

void PinClipBegin::Draw(eng::DrawList& list, const eng::RenderContext& ctx) {
    list.PushClip(pinclip::AllowedScreenRect(cut, ctx));
}

void PinClipEnd::Draw(eng::DrawList& list, const eng::RenderContext&) {
    list.PopClip();
}
