/*
 * One recursive walk, WalkNode, serves both drawing and hit testing: it carries frame, alpha and
 * raycast state down the tree and reports graphics and clips to a UiTreeVisitor. Draw runs it with
 * a visitor that fills the draw list, starting only from root canvases, since an outer canvas's
 * walk already covers nested ones. The scale functions convert between screen and reference
 * pixels.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTree.h"

namespace eng {

Canvas* RootCanvasOf(const GameObject* g) {
    Canvas* root = nullptr;
    // Goes on to the top instead of stopping at the first match, so the outermost canvas wins.
    for (const GameObject* p = g; p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    return root;
}

namespace {

void WalkNode(GameObject* g, const UiFrame& frame, float alpha, bool raycastable, UiTreeVisitor& v) {
    if (auto* group = LiveComponent<CanvasGroup>(g)) {
        alpha *= Clamp01(group->alpha);
        raycastable = raycastable && group->blocksRaycasts;
    }
    const auto& comps = g->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->isActiveAndEnabled())
            if (auto* graphic = dynamic_cast<Graphic*>(comps[i].get()))
                v.VisitGraphic(*graphic, frame, alpha, raycastable);
    // Must precede the child loop: Apply rewrites the children's anchors and sizes, which
    // ChildFrame then reads.
    if (auto* layout = LiveComponent<HorizontalLayoutGroup>(g)) layout->Apply(frame.rect);
    bool clipped = false;
    if (auto* scroll = LiveComponent<ScrollRect>(g)) {
        // Pushed after this object's own graphics were visited, so the clip affects its
        // descendants only.
        v.PushClip(scroll->ClipScreenRect());
        clipped = true;
    }
    for (size_t i = 0; i < g->childCount(); ++i) {
        GameObject* child = g->child(i);
        if (!child->activeInHierarchy()) continue;
        WalkNode(child, RectTransform::ChildFrame(frame, child), alpha, raycastable, v);
    }
    if (clipped) v.PopClip();
}

class DrawVisitor final : public UiTreeVisitor {
public:
    explicit DrawVisitor(DrawList& list) : list_(list) {}
    void VisitGraphic(Graphic& g, const UiFrame& frame, float alpha, bool) override {
        // Fully faded graphics are skipped here, not in the walk, so hit testing still sees them.
        if (alpha > 0) g.DrawUi(list_, frame, alpha);
    }
    void PushClip(const Rect& r) override { list_.PushClip(r); }
    void PopClip() override { list_.PopClip(); }

private:
    DrawList& list_;
};

}  // namespace

float Canvas::ScaleFor(Vec2 screen, Vec2 reference, float match, bool expand) {
    if (screen.x <= 0 || screen.y <= 0) return 1;
    float rw = reference.x > 0 ? reference.x : screen.x;
    float rh = reference.y > 0 ? reference.y : screen.y;
    if (expand) return std::min(screen.x / rw, screen.y / rh);
    // Blending logarithms keeps opposite ratios balanced: width ratio 0.5 and height ratio 2 give
    // -1 and 1, so match 0.5 yields 2^0 = 1, where a plain average would give 1.25.
    float logW = std::log2(screen.x / rw);
    float logH = std::log2(screen.y / rh);
    return std::exp2(Lerp(logW, logH, Clamp01(match)));
}

float Canvas::scaleFactor() const {
    World* w = World::TryGet();
    if (!w) return 1;
    return ScaleFor({static_cast<float>(w->screenWidth()), static_cast<float>(w->screenHeight())},
                    referenceResolution, matchWidthOrHeight, expand);
}

Vec2 Canvas::size() const {
    World* w = World::TryGet();
    float s = scaleFactor();
    if (!w) return referenceResolution;
    return {w->screenWidth() / s, w->screenHeight() / s};
}

bool Canvas::isRootCanvas() const {
    if (!gameObject()) return false;
    for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Traverse(UiTreeVisitor& visitor) const {
    GameObject* g = gameObject();
    if (!g || !g->activeInHierarchy()) return;
    WalkNode(g, RectTransform::RootFrame(g), 1.0f, true, visitor);
}

void Canvas::Draw(DrawList& list, const RenderContext&) {
    if (!isRootCanvas()) return;
    DrawVisitor v(list);
    Traverse(v);
}

}  // namespace eng
