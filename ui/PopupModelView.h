// Draws the models standing at its object (copies of character and car models built by the
// end-game and reward screens) inside the UI, where the object's rectangle is: the canvas draws
// after the world, so world renderers under a UI object would otherwise be hidden below the
// panel. Every live renderer below the object on sorting layer "UI" is drawn, `pixelsPerUnit`
// reference pixels per model unit, with the model's own origin at the rectangle's pivot; the
// usual sorting-order and depth order applies among them while the models stand unturned; a
// model turned about its up axis is drawn back to front by its depth layers and hides the parts
// marked FrontFeature once they face away (see DrawUi). The copies sit on the "UI" object
// layer, which the play camera's culling mask leaves out, so the world pass never shows them over
// the level.
#pragma once

#include "engine/ui/Graphic.h"

class PopupModelView : public eng::Graphic {
    ENG_COMPONENT(PopupModelView)

    PopupModelView() { raycastTarget = false; }

    // The sorting layer (and object layer) of the models this view draws.
    static constexpr const char* kModelLayer = "UI";

    // A model whose renderers face the viewer less than this (the cosine of their turn) is
    // drawn by depth (see DrawUi).
    static constexpr float kTurnedFacing = 0.9999f;

    float pixelsPerUnit = 200;
    // Mirrors the models left-right (a character facing the car on its right).
    bool flipX = false;

    void Reflect(eng::FieldVisitor& v) override {
        eng::Graphic::Reflect(v);
        v("pixelsPerUnit", pixelsPerUnit);
        v("flipX", flipX);
    }

    void DrawUi(eng::DrawList& list, const eng::UiFrame& frame, float groupAlpha) override;
    bool HitTest(eng::Vec2, const eng::UiFrame&) const override { return false; }
};
