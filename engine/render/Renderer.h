// Base of everything the render module draws. World renderers are drawn for each camera,
// sorted by (sorting layer, sortingOrder, world z descending so farther first, then the order
// they became live); the members of a SortingGroup are drawn together at the group's place (see
// SortingGroup.h). Screen-space renderers (UI canvases) draw in screen pixels after the world,
// ordered by sortingOrder alone.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

class Camera;

struct RenderContext {
    Affine2 worldToScreen;  // world x-y to screen pixels
    int screenW = 0, screenH = 0;
    float unitsToPixels = 1;   // screen pixels per world unit
    Camera* camera = nullptr;  // the camera drawing (the main camera for screen-space renderers)
};

class Renderer : public Component {
    ENG_COMPONENT_BASE(Renderer)

    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    Color color = Color::White();

    // Reflects sortingLayer and sortingOrder; derived renderers add "color" where they use it.
    void Reflect(FieldVisitor& v) override {
        v("sortingLayer", sortingLayer);
        v("sortingOrder", sortingOrder);
    }

    virtual void Draw(DrawList& /*list*/, const RenderContext& /*ctx*/) {}
    virtual bool ScreenSpace() const { return false; }
    // Time-driven renderers (particles, trails) advance here once per frame, after the update
    // hooks, with scaled time.
    virtual void Simulate(float /*dt*/) {}
    // World-space bounds for culling; false when unknown (always drawn).
    virtual bool GetWorldBounds(Rect& /*out*/) const { return false; }

    // Maps the object's local x-y plane into world x-y (its position, turn, scale and flips;
    // a turn about y by 180° mirrors it).
    Affine2 LocalToWorld() const;
};

}  // namespace eng
