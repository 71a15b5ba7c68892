// The root of a UI tree, drawn in screen space after the world.
//
// Elements are laid out in reference pixels: the canvas maps `referenceResolution` onto the
// screen with one scale factor, blended (in log space) between fitting the width (match 0) and
// fitting the height (match 1). The default matches the width of a 1080x1920 portrait screen,
// so on a 540-pixel-wide screen one reference pixel is half a screen pixel, and the canvas is
// as tall as the screen's aspect makes it.
//
// Drawing walks the canvas object and its descendants in child order, parents before children,
// so later siblings draw on top. Inactive objects are skipped with their subtrees; CanvasGroup
// alpha multiplies every graphic below it; a ScrollRect clips its descendants to its viewport;
// layout groups arrange their children before the children are placed.
//
// Canvases draw (and take pointer input) in increasing sortingOrder, later-live ones on top of
// equal ones. A canvas inside another canvas's tree is drawn as part of the outer one.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Graphic;

// Receives the graphics of a canvas tree in draw order.
class UiTreeVisitor {
public:
    virtual ~UiTreeVisitor() = default;
    // `alpha`: product of the CanvasGroup alphas above; `raycastable`: no CanvasGroup above
    // turns raycasts off.
    virtual void VisitGraphic(Graphic& g, const UiFrame& frame, float alpha, bool raycastable) = 0;
    // Clip rectangles in screen pixels, nested (each one inside the previous).
    virtual void PushClip(const Rect& /*screen*/) {}
    virtual void PopClip() {}
};

class Canvas : public Renderer {
    ENG_COMPONENT(Canvas)

    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0 = fit width, 1 = fit height
    // Instead of the match: the whole reference area always fits on the screen (the smaller of
    // the width and height scales), so a screen wider than the reference adds room at the sides
    // rather than squeezing everything into less height.
    bool expand = false;

    void Reflect(FieldVisitor& v) override {
        Renderer::Reflect(v);
        v("referenceResolution", referenceResolution);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("expand", expand);
    }

    bool ScreenSpace() const override { return true; }
    void Draw(DrawList& list, const RenderContext& ctx) override;

    // Screen pixels per reference pixel on the current screen.
    float scaleFactor() const;
    // The canvas size in reference pixels (the screen divided by the scale factor).
    Vec2 size() const;
    // The scale for a screen size; a non-positive reference size counts as the screen size.
    static float ScaleFor(Vec2 screen, Vec2 reference, float match, bool expand = false);

    // False when another canvas above it in the hierarchy draws it.
    bool isRootCanvas() const;
    // Walks the tree in draw order (for drawing and hit testing).
    void Traverse(UiTreeVisitor& visitor) const;
};

}  // namespace eng
