// The rectangle of a UI element, placed inside its parent's rectangle.
//
// A RectTransform sits beside the object's Transform. For UI objects the rectangle decides the
// placement; only the Transform's local scale (x, y) and rotation (about z) are taken from the
// Transform, applied around the pivot. Objects that are not UI keep using the Transform alone.
//
// Inside a canvas, y points up and lengths are reference pixels (see Canvas). For an element
// with parent rectangle P (in the parent's local space):
//   anchor corners   Amin = P.min + anchorMin * P.size,  Amax = P.min + anchorMax * P.size
//   size             (Amax - Amin) + sizeDelta   (negative sizes count as 0)
//   pivot position   lerp(Amin, Amax, pivot) + anchoredPosition
// and the element's local space has its origin at the pivot. So equal anchors give a fixed-size
// element at an offset from one parent point, and anchors 0..1 with sizeDelta 0 stretch it
// over the parent. The root of a canvas covers the whole screen whatever its fields say. An
// object without a RectTransform inside a canvas passes its parent's rectangle on unchanged.
// A RectTransform that is in no canvas is placed against the whole screen at 1 reference pixel
// per screen pixel.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

// Where a UI element is on the screen.
struct UiFrame {
    // The element's local space (origin at its pivot, y up, reference pixels) to screen pixels.
    Affine2 toScreen;
    // The element's rectangle in its local space (x, y: the bottom-left corner).
    Rect rect;

    // From the rectangle's own y-down space, where it is (0, 0, w, h) with (0, 0) at its top-left
    // corner, to screen pixels: graphics draw with this.
    Affine2 DrawMatrix() const;
    // Axis-aligned bounds on the screen (pixels, top-left origin).
    Rect ScreenBounds() const;
    bool Contains(Vec2 screen) const;
    // A screen point in the element's local space; false when the frame is degenerate (zero scale).
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
};

class RectTransform : public Component {
    ENG_COMPONENT(RectTransform)

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    void Reflect(FieldVisitor& v) override {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
        v("anchoredPosition", anchoredPosition);
        v("sizeDelta", sizeDelta);
    }

    // Anchors 0..1, no offsets: covers the parent rectangle.
    void Stretch();
    // Fixed size at an offset from one anchor point of the parent.
    void Place(Vec2 anchor, Vec2 position, Vec2 size);

    // Screen rectangle in pixels, origin top-left, y down (bounds when rotated).
    Rect ScreenRect() const;
    // Size of the rectangle in reference pixels.
    Vec2 size() const;
    // The rectangle in the local space (origin at the pivot, y up).
    Rect rect() const;
    bool Contains(Vec2 screen) const;
    UiFrame frame() const;

    // Placement of any object in its UI tree (layout groups of its ancestors applied first).
    static UiFrame FrameOf(GameObject* g);
    // The frame of the root of the tree `g` belongs to: the outermost canvas, else the top object.
    static UiFrame RootFrame(GameObject* root);
    // The frame of `child` inside a parent frame.
    static UiFrame ChildFrame(const UiFrame& parent, GameObject* child);
};

}  // namespace eng
