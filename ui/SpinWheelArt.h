// The lucky-spin wheel's drawn art: the wheel face and its pointer.
//
// SpinWheelFace draws, in the largest circle of its rectangle, a thick outer rim
// studded with light bulbs, a gold inner ring and the wedges (one per colour of `wedgeColors`,
// slot 0 just clockwise of the top, the others following clockwise), each with a lighter inner
// band and thin separators. It turns with its object like any UI graphic.
//
// SpinWheelPointer draws a pin pointing down from the top of its rectangle: a rounded head with
// a dark outline, a tip, and a white stud; it rocks about its own pivot when the wheel ticks.
#pragma once

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

class SpinWheelFace : public eng::Graphic {
    ENG_COMPONENT(SpinWheelFace)

    SpinWheelFace() { raycastTarget = false; }

    std::vector<eng::Color> wedgeColors;
    eng::Color rimColor{0.36f, 0.18f, 0.62f, 1};
    eng::Color ringColor{1.0f, 0.78f, 0.24f, 1};
    eng::Color bulbColor{1.0f, 0.97f, 0.80f, 1};
    eng::Color bulbAltColor{1.0f, 0.78f, 0.24f, 1};
    eng::Color separatorColor{1, 1, 1, 0.9f};
    // Fractions of the radius.
    float rimWidth = 0.09f;
    float ringWidth = 0.025f;
    int bulbs = 16;
    // Lighter bands toward the rim and darker ones at the hub; off for flat light rays.
    bool shading = true;

    void Reflect(eng::FieldVisitor& v) override;
    void DrawUi(eng::DrawList& list, const eng::UiFrame& frame, float groupAlpha) override;
    bool HitTest(eng::Vec2, const eng::UiFrame&) const override { return false; }

    // The point at `degrees` clockwise from the top, `radius` from `centre` (y down).
    static eng::Vec2 OnCircle(eng::Vec2 centre, float radius, float degrees);
};

class SpinWheelPointer : public eng::Graphic {
    ENG_COMPONENT(SpinWheelPointer)

    SpinWheelPointer() { raycastTarget = false; }

    eng::Color outlineColor{0.16f, 0.12f, 0.30f, 1};
    eng::Color studColor{1, 1, 1, 1};

    void Reflect(eng::FieldVisitor& v) override;
    void DrawUi(eng::DrawList& list, const eng::UiFrame& frame, float groupAlpha) override;
    bool HitTest(eng::Vec2, const eng::UiFrame&) const override { return false; }
};
