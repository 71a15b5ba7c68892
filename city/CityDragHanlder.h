// Pans the city camera with a finger on the city's touch surface, within the rectangle of the
// zone shown, and greets the inhabitant under a tap. The surface is a full-screen UI element
// behind the city's buttons: press starts a drag, release stops it, a click taps.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

// The camera's allowed rectangle in world units: x from topLeft.x to bottomRight.x, y from
// bottomRight.y to topLeft.y.
struct ClampCam {
    eng::Vec2 topLeft;
    eng::Vec2 bottomRight;
    void Reflect(eng::FieldVisitor& v);
};

class CityDragHanlder : public eng::Component {
    ENG_COMPONENT(CityDragHanlder)

    eng::Ref<eng::Camera> cam;
    bool startDrag = false;
    eng::Vec3 starPos;
    std::vector<ClampCam> listClampCam;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnUiPointerDown(const eng::PointerEventData& e) override;
    void OnUiPointerUp(const eng::PointerEventData& e) override;
    void OnUiClick(const eng::PointerEventData& e) override;

    void StartDrag();
    void StopDrag();
    void OnTap();

    // `p` kept inside `r` on x and y; z unchanged.
    static eng::Vec3 Clamp(eng::Vec3 p, const ClampCam& r);

private:
    eng::Vec3 PointerWorld(const eng::Camera& camera) const;
};
