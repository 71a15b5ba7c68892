// The orthographic camera of the 2D scene.
//
// The camera sits at its object's world position and looks along +z: objects with a larger z
// are farther away. `orthographicSize` is half the visible height in world units; the visible
// width follows the screen's aspect. The camera's turn about the z axis (its right axis
// projected on the x-y plane) turns the view; tilts about x and y are ignored.
// Screen coordinates are pixels with the origin at the top-left and y pointing down.
//
// Several cameras draw in increasing `depth`; the first one clears the screen with its
// `backgroundColor`, later ones draw over it. `cullingMask` selects object layers (bit n for
// layer n).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    ENG_COMPONENT(Camera)

    float orthographicSize = 5;
    Color backgroundColor = Color::RGB(0x1e2a3a);
    float depth = 0;
    int cullingMask = -1;

    void Reflect(FieldVisitor& v) override {
        v("orthographicSize", orthographicSize);
        v("backgroundColor", backgroundColor);
        v("depth", depth);
        v("cullingMask", cullingMask);
    }

    // The live camera tagged "MainCamera", else the first live camera; nullptr without one.
    static Camera* main();

    // Pixels per world unit on the current screen.
    float UnitsToPixels() const;
    // Visible world rectangle (axis-aligned bounds when the camera is turned).
    Rect WorldViewRect() const;

    Vec2 WorldToScreen(Vec3 world) const;
    // The world point under a screen pixel, at depth `z`.
    Vec3 ScreenToWorld(Vec2 screen, float z = 0) const;
    // Starts on the camera's plane (its z), pointing along +z.
    Ray ScreenPointToRay(Vec2 screen) const;
    // World x-y to screen pixels.
    Affine2 WorldToScreenMatrix() const;
    bool SeesLayer(int layer) const { return layer < 0 || layer > 31 || ((cullingMask >> layer) & 1) != 0; }
};

}  // namespace eng
