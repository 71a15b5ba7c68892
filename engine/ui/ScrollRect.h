// A paged horizontal scroll view. Each active child (with a RectTransform) of `content` is a
// page; page i is shown when its centre lines up with the centre of the viewport. Dragging moves
// the content with the pointer (held between the first and the last page); on release it snaps
// to the nearest page, or to the next page in the drag's direction when the release is a flick
// (faster than `flickSpeed` reference pixels per second) that would otherwise stay on the page
// it started from. Snapping eases over `snapDuration` seconds of real time.
//
// `currentPage()` is the page being shown or snapped to: it changes (and onPageChanged fires)
// when the release decides the page or SetPage is called, not when the animation ends. While
// idle the content is kept on the current page (so layout or screen size changes stay snapped).
// Its descendants are clipped to the viewport (the ScrollRect's own rectangle when none is set)
// for drawing and for the pointer.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventTarget.h"

namespace eng {

class ScrollRect : public Component, public UiEventTarget, public UiDragHandler {
    ENG_COMPONENT(ScrollRect)

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    int startPage = 0;
    float snapDuration = 0.25f;
    float flickSpeed = 800;
    Event<int> onPageChanged;

    void Reflect(FieldVisitor& v) override {
        v("content", content);
        v("viewport", viewport);
        v("startPage", startPage);
        v("snapDuration", snapDuration);
        v("flickSpeed", flickSpeed);
    }

    int pageCount() const;
    int currentPage() const { return *page_; }
    // Goes to a page (clamped), easing there or jumping at once; fires onPageChanged when the
    // page changes.
    void SetPage(int page, bool animate = true);
    bool isDragging() const { return *dragging_; }
    bool isAnimating() const { return *animating_; }

    // The content's anchoredPosition.x that shows page `page`.
    float PagePosition(int page) const;
    // The clip rectangle in screen pixels (the viewport's bounds).
    Rect ClipScreenRect() const;

    void OnStart() override;
    void OnUpdate() override;
    void OnUiBeginDrag(const PointerEventData& e) override;
    void OnUiDrag(const PointerEventData& e) override;
    void OnUiEndDrag(const PointerEventData& e) override;

private:
    RectTransform* Viewport() const;
    GameObject* PageObject(int page) const;
    // A screen-space vector in the space the content is placed in.
    Vec2 ScreenToContentSpace(Vec2 screenVector) const;
    void SetContentX(float x);

    Runtime<int> page_;
    Runtime<bool> pageSet_;
    Runtime<bool> dragging_;
    Runtime<bool> animating_;
    Runtime<float> animFrom_;
    Runtime<float> animT_;
    Runtime<float> dragStartX_;
    Runtime<int> dragStartPage_;
    Runtime<float> velocity_;
};

}  // namespace eng
