/*
 * Slides a content rectangle sideways so that one of its child pages sits in the viewport. The
 * drag handlers write the content's x directly and keep a smoothed velocity; the release picks a
 * page and hands it to SetPage, whose animation OnUpdate then plays. Page positions are not
 * stored: PagePosition works them out from the current frames at each use, so moved or resized
 * pages are picked up. OnUpdate returns early during a drag, so it does not pull against the
 * pointer.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerEventData.h"

namespace eng {

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

// The filter must match the one in pageCount, or indices and count drift apart. With children A,
// inactive B and C, page 1 is C.
GameObject* ScrollRect::PageObject(int page) const {
    RectTransform* c = content.get();
    if (!c || page < 0) return nullptr;
    GameObject* g = c->gameObject();
    int index = 0;
    for (size_t i = 0; i < g->childCount(); ++i) {
        GameObject* k = g->child(i);
        if (!k->activeSelf() || k->IsPendingDestroy() || !k->GetComponent<RectTransform>()) continue;
        if (index++ == page) return k;
    }
    return nullptr;
}

int ScrollRect::pageCount() const {
    RectTransform* c = content.get();
    if (!c) return 0;
    int n = 0;
    GameObject* g = c->gameObject();
    for (size_t i = 0; i < g->childCount(); ++i) {
        GameObject* k = g->child(i);
        if (k->activeSelf() && !k->IsPendingDestroy() && k->GetComponent<RectTransform>()) ++n;
    }
    return n;
}

Rect ScrollRect::ClipScreenRect() const {
    if (RectTransform* v = Viewport()) return v->ScreenRect();
    return RectTransform::FrameOf(gameObject()).ScreenBounds();
}

Vec2 ScrollRect::ScreenToContentSpace(Vec2 v) const {
    RectTransform* c = content.get();
    if (!c) return {};
    const Affine2 m = RectTransform::FrameOf(c->gameObject()->parent()).toScreen;
    // A parent scaled to zero has no inverse; the zero vector then leaves the content where it is.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return {};
    return m.Inverse().ApplyVector(v);
}

float ScrollRect::PagePosition(int page) const {
    RectTransform* c = content.get();
    if (!c) return 0;
    GameObject* p = PageObject(page);
    if (!p) return c->anchoredPosition.x;
    RectTransform* v = Viewport();
    UiFrame vf = v ? v->frame() : RectTransform::FrameOf(gameObject());
    UiFrame pf = RectTransform::FrameOf(p);
    Vec2 vc = vf.toScreen.Apply(vf.rect.Center());
    Vec2 pc = pf.toScreen.Apply(pf.rect.Center());
    // Adding the remaining gap to the current x makes the result independent of the scroll.
    // Unscaled, a page 300 right of the viewport centre at x = 0 gives -300; at x = -100 the gap
    // is 200, again -300.
    return c->anchoredPosition.x + ScreenToContentSpace(vc - pc).x;
}

void ScrollRect::SetContentX(float x) {
    if (RectTransform* c = content.get()) c->anchoredPosition.x = x;
}

void ScrollRect::SetPage(int page, bool animate) {
    // Makes OnStart keep this page instead of startPage when SetPage is called first.
    pageSet_ = true;
    const int count = pageCount();
    page = std::clamp(page, 0, std::max(0, count - 1));
    const bool changed = page != *page_;
    page_ = page;
    if (animate && snapDuration > 0 && content.get()) {
        animFrom_ = content->anchoredPosition.x;
        animT_ = 0.0f;
        animating_ = true;
    } else {
        animating_ = false;
        if (count > 0) SetContentX(PagePosition(page));
    }
    if (changed) onPageChanged.Invoke(page);
}

void ScrollRect::OnStart() {
    if (!*pageSet_) page_ = std::clamp(startPage, 0, std::max(0, pageCount() - 1));
    if (pageCount() > 0) SetContentX(PagePosition(*page_));
}

void ScrollRect::OnUpdate() {
    if (*dragging_ || !content.get()) return;
    const int count = pageCount();
    if (count == 0) return;
    if (*page_ >= count) {
        page_ = count - 1;
        onPageChanged.Invoke(*page_);
    }
    if (*animating_) {
        animT_ = std::min(1.0f, *animT_ + Time::unscaledDeltaTime() / std::max(1e-4f, snapDuration));
        const float t = 1 - *animT_;
        // Cubic ease-out: halfway through the time, 1 - 0.5^3 = 0.875 of the distance is covered.
        const float eased = 1 - t * t * t;
        SetContentX(Lerp(*animFrom_, PagePosition(*page_), eased));
        if (*animT_ >= 1) animating_ = false;
    } else {
        SetContentX(PagePosition(*page_));
    }
}

void ScrollRect::OnUiBeginDrag(const PointerEventData&) {
    if (!content.get()) return;
    dragging_ = true;
    animating_ = false;
    dragStartX_ = content->anchoredPosition.x;
    dragStartPage_ = *page_;
    velocity_ = 0.0f;
}

void ScrollRect::OnUiDrag(const PointerEventData& e) {
    if (!*dragging_ || !content.get()) return;
    const int count = pageCount();
    float x = *dragStartX_ + ScreenToContentSpace(e.position - e.pressPosition).x;
    if (count > 0) {
        // Pages further right need a smaller x, so a can exceed b; std::clamp needs its bounds in
        // order.
        float a = PagePosition(0), b = PagePosition(count - 1);
        x = std::clamp(x, std::min(a, b), std::max(a, b));
    }
    SetContentX(x);
    const float dt = Time::unscaledDeltaTime();
    // Smooths out single-frame jumps: a steady 1000 units per second reads 600 after one frame and
    // 840 after two.
    if (dt > 0) velocity_ = 0.6f * (ScreenToContentSpace(e.delta).x / dt) + 0.4f * *velocity_;
}

void ScrollRect::OnUiEndDrag(const PointerEventData&) {
    if (!*dragging_) return;
    dragging_ = false;
    const int count = pageCount();
    if (count == 0) return;
    const float x = content.get() ? content->anchoredPosition.x : 0;
    int nearest = 0;
    float best = INFINITY;
    for (int i = 0; i < count; ++i) {
        float d = std::fabs(PagePosition(i) - x);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // A flick can push this to -1 or count, which SetPage clamps. Starting from page 2 and still
    // nearest to it, a velocity of -900 with flickSpeed 800 gives page 3.
    int target = nearest;
    // Content moving left (negative velocity) brings the following pages in.
    if (std::fabs(*velocity_) > flickSpeed && nearest == *dragStartPage_) target += *velocity_ < 0 ? 1 : -1;
    SetPage(target, true);
}

}  // namespace eng
