#include "ui/PopupModelView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace {

// The placement of an object's local x-y plane in world x-y, as renderers compute theirs.
eng::Affine2 LocalToWorld2D(const eng::Transform& t) {
    const eng::Vec3 o = t.position();
    const eng::Quat q = t.rotation();
    const eng::Vec3 s = t.lossyScale();
    const eng::Vec3 ex = q * eng::Vec3{s.x, 0, 0};
    const eng::Vec3 ey = q * eng::Vec3{0, s.y, 0};
    return {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
}

}  // namespace

void PopupModelView::DrawUi(eng::DrawList& list, const eng::UiFrame& frame, float /*groupAlpha*/) {
    eng::GameObject* self = gameObject();
    if (!self) return;
    struct Item {
        eng::Renderer* r;
        int order;
        float z;
        size_t seq;
    };
    std::vector<Item> items;
    const std::vector<eng::Renderer*> renderers = self->GetComponentsInChildren<eng::Renderer>();
    for (size_t i = 0; i < renderers.size(); ++i) {
        eng::Renderer* r = renderers[i];
        if (r->gameObject() == self || !r->isActiveAndEnabled() || r->ScreenSpace()) continue;
        if (r->sortingLayer != kModelLayer) continue;
        items.push_back({r, r->sortingOrder, r->transform().position().z, i});
    }
    if (items.empty()) return;
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.seq < b.seq;
    });

    // World x-y of the models -> this object's local plane -> reference pixels -> screen.
    const eng::Affine2 toLocal = LocalToWorld2D(transform()).Inverse();
    const eng::Affine2 unitScale =
        eng::Affine2::Scale({flipX ? -pixelsPerUnit : pixelsPerUnit, pixelsPerUnit});
    eng::RenderContext ctx;
    ctx.worldToScreen = frame.toScreen * unitScale * toLocal;
    if (eng::World* w = eng::World::TryGet()) {
        ctx.screenW = w->screenWidth();
        ctx.screenH = w->screenHeight();
    }
    const eng::Vec2 unit = frame.toScreen.ApplyVector({pixelsPerUnit, 0});
    ctx.unitsToPixels = std::sqrt(unit.x * unit.x + unit.y * unit.y);
    ctx.camera = eng::Camera::main();
    for (const Item& item : items)
        item.r->Draw(list, ctx);
}
