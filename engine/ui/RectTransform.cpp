/*
 * Works out where UI elements lie on the screen. FrameOf climbs from an object to its root, takes
 * the root's frame from RootFrame and descends again with ChildFrame, one step per level. Frames
 * are recomputed on each call, so rect, size, ScreenRect and Contains each cost a full walk. That
 * walk also runs the ancestors' layout groups, which can rewrite the fields of their children.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/UiTree.h"

namespace eng {

namespace {

float Determinant(const Affine2& m) {
    return m.a * m.d - m.b * m.c;
}

// Falls back to a fixed portrait size so that frames can be computed without a world.
Vec2 ScreenSize() {
    World* w = World::TryGet();
    if (!w) return {1080, 1920};
    return {static_cast<float>(w->screenWidth()), static_cast<float>(w->screenHeight())};
}

}  // namespace

Affine2 UiFrame::DrawMatrix() const {
    // Rect-local y-down point (u, v) is local (rect.x + u, rect.y + rect.h - v).
    return toScreen * Affine2{1, 0, 0, -1, rect.x, rect.y + rect.h};
}

Rect UiFrame::ScreenBounds() const {
    // All four corners are needed, since under rotation any of them can be the outermost.
    Vec2 c[4] = {toScreen.Apply({rect.x, rect.y}), toScreen.Apply({rect.x + rect.w, rect.y}),
                 toScreen.Apply({rect.x, rect.y + rect.h}),
                 toScreen.Apply({rect.x + rect.w, rect.y + rect.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool UiFrame::ScreenToLocal(Vec2 screen, Vec2& local) const {
    // The determinant is the area scale, so a uniform scale below about 1e-6 counts as having no
    // inverse, and `local` is left untouched.
    if (std::fabs(Determinant(toScreen)) < 1e-12f) return false;
    local = toScreen.Inverse().Apply(screen);
    return true;
}

bool UiFrame::Contains(Vec2 screen) const {
    Vec2 p;
    if (!ScreenToLocal(screen, p)) return false;
    // A small margin in local units keeps points on the edge from being lost to rounding.
    const float eps = 1e-3f;
    return p.x >= rect.x - eps && p.x <= rect.x + rect.w + eps && p.y >= rect.y - eps &&
           p.y <= rect.y + rect.h + eps;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 sz) {
    // Equal anchors span nothing, so sizeDelta alone becomes the size.
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = sz;
}

UiFrame RectTransform::RootFrame(GameObject* root) {
    Vec2 screen = ScreenSize();
    Canvas* canvas = root ? root->GetComponent<Canvas>() : nullptr;
    float scale = canvas ? canvas->scaleFactor() : 1.0f;
    Vec2 size{screen.x / scale, screen.y / scale};
    Vec2 pivot{0.5f, 0.5f};
    // Without a canvas this frame stands for the screen itself and keeps a centred pivot; the
    // object's own pivot is applied later by ChildFrame.
    if (canvas)
        if (auto* rt = root->GetComponent<RectTransform>()) pivot = rt->pivot;
    UiFrame f;
    // Canvas space: origin at the screen's bottom-left, y up; the root's local origin is its pivot.
    f.toScreen = Affine2{scale, 0, 0, -scale, pivot.x * size.x * scale, screen.y - pivot.y * size.y * scale};
    // On a 1080 x 1920 screen at scale 2 with a centred pivot, the rectangle is (-270, -480, 540,
    // 960) and the origin maps to (540, 960); the local top-left (-270, 480) lands on pixel (0,
    // 0).
    f.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // Outside any canvas the top object is placed inside the screen like any child.
    return canvas || !root ? f : ChildFrame(f, root);
}

UiFrame RectTransform::ChildFrame(const UiFrame& parent, GameObject* child) {
    auto* rt = child ? child->GetComponent<RectTransform>() : nullptr;
    if (!rt) return parent;
    const Rect& pr = parent.rect;
    Vec2 amin{pr.x + rt->anchorMin.x * pr.w, pr.y + rt->anchorMin.y * pr.h};
    Vec2 amax{pr.x + rt->anchorMax.x * pr.w, pr.y + rt->anchorMax.y * pr.h};
    // With a parent 400 wide, anchors 0 and 1 and a sizeDelta of -40, the width is 360.
    Vec2 size{std::max(0.0f, amax.x - amin.x + rt->sizeDelta.x),
              std::max(0.0f, amax.y - amin.y + rt->sizeDelta.y)};
    Vec2 pos{Lerp(amin.x, amax.x, rt->pivot.x) + rt->anchoredPosition.x,
             Lerp(amin.y, amax.y, rt->pivot.y) + rt->anchoredPosition.y};
    const Transform& t = child->transform();
    Vec3 scale = t.localScale();
    float turn = t.localEulerAngles().z;
    // Points are scaled first, then turned, then moved, so scale and rotation act around the
    // pivot, which is the local origin.
    Affine2 local = Affine2::Translate(pos);
    // Skipping angles next to 0 or 360 adds no rounding residue to the matrix, which Image::DrawUi
    // tests for being unturned.
    if (std::fabs(turn) > 1e-4f && std::fabs(turn - 360.0f) > 1e-4f) local = local * Affine2::Rotate(turn);
    if (scale.x != 1 || scale.y != 1) local = local * Affine2::Scale({scale.x, scale.y});
    UiFrame f;
    f.toScreen = parent.toScreen * local;
    f.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    return f;
}

UiFrame RectTransform::FrameOf(GameObject* g) {
    if (!g) return RootFrame(nullptr);
    // The chain from `g` up to the outermost canvas (or the top of the hierarchy).
    std::vector<GameObject*> chain;
    size_t rootIndex = 0;
    bool inCanvas = false;
    // The climb continues past the first canvas, and each further one overwrites rootIndex, so the
    // outermost wins.
    for (GameObject* p = g; p; p = p->parent()) {
        chain.push_back(p);
        if (p->GetComponent<Canvas>()) {
            rootIndex = chain.size() - 1;
            inCanvas = true;
        }
    }
    if (!inCanvas) rootIndex = chain.size() - 1;
    UiFrame f = RootFrame(chain[rootIndex]);
    // For a button in a panel in a canvas the chain is button, panel, canvas, and the loop takes
    // two steps. The layout must run before ChildFrame, which reads the anchors, position and size
    // that it sets.
    for (size_t i = rootIndex; i > 0; --i) {
        GameObject* parent = chain[i];
        if (auto* layout = LiveComponent<HorizontalLayoutGroup>(parent)) layout->Apply(f.rect);
        f = ChildFrame(f, chain[i - 1]);
    }
    return f;
}

UiFrame RectTransform::frame() const {
    return FrameOf(gameObject());
}
Rect RectTransform::ScreenRect() const {
    return frame().ScreenBounds();
}
Rect RectTransform::rect() const {
    return frame().rect;
}
Vec2 RectTransform::size() const {
    Rect r = rect();
    return {r.w, r.h};
}
bool RectTransform::Contains(Vec2 screen) const {
    return frame().Contains(screen);
}

}  // namespace eng
