#include "ui/PopupModelView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "ui/FrontFeature.h"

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
        float depth;  // view-space depth of the renderer's depth layer (larger is farther)
        size_t seq;
    };
    // View space: this object's frame. A model turned against it (about its up axis, by the
    // shop's press-and-hold or any other turn) is drawn back to front by depth layers: each
    // object with an authored depth (a local z) starts a layer, its descendants without one
    // stay in it, and inside a layer the authored order holds. Unturned models keep the authored
    // order exactly. A part marked FrontFeature is left out while it faces away.
    const eng::Quat toView = transform().rotation().Inverse();
    const eng::Vec3 origin = transform().position();
    auto facing = [&toView](const eng::Transform& t) {
        return (toView * t.rotation() * eng::Vec3{0, 0, 1}).z;
    };
    auto layerDepth = [&](eng::GameObject* g) {
        eng::GameObject* layer = g;
        while (layer->parent() && layer->parent() != self && layer->transform().localPosition().z == 0.0f)
            layer = layer->parent();
        return (toView * (layer->transform().position() - origin)).z;
    };
    auto frontOnly = [self](eng::GameObject* g) -> eng::GameObject* {
        for (eng::GameObject* a = g; a && a != self; a = a->parent())
            if (a->GetComponent<FrontFeature>()) return a;
        return nullptr;
    };
    bool turned = false;
    std::vector<Item> items;
    const std::vector<eng::Renderer*> renderers = self->GetComponentsInChildren<eng::Renderer>();
    for (size_t i = 0; i < renderers.size(); ++i) {
        eng::Renderer* r = renderers[i];
        if (r->gameObject() == self || !r->isActiveAndEnabled() || r->ScreenSpace()) continue;
        if (r->sortingLayer != kModelLayer) continue;
        const float f = facing(r->transform());
        if (f < kTurnedFacing) turned = true;
        if (eng::GameObject* feature = frontOnly(r->gameObject());
            feature && facing(feature->transform()) < 0)
            continue;
        items.push_back({r, r->sortingOrder, r->transform().position().z, layerDepth(r->gameObject()), i});
    }
    if (items.empty()) return;
    if (turned)
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.depth != b.depth) return a.depth > b.depth;
            if (a.order != b.order) return a.order < b.order;
            return a.seq < b.seq;
        });
    else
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
