// An authoring camera left inside a template: it switches its own object off when created, so
// it never renders in the game. CalculateFrustumCorners gives the corners of the view of the
// main camera-like camera on this object at a world depth.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

class CameraInPrefab : public eng::Component {
    ENG_COMPONENT(CameraInPrefab)

    bool showGizmos = true;
    eng::Ref<eng::Camera> camera;  // kept for authoring; nothing reads it

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    // The four corners (bottom-left, top-left, top-right, bottom-right of the screen) at world
    // depth z, through the camera on this object. Without a camera they are left as they are.
    void CalculateFrustumCorners(float z, std::array<eng::Vec3, 4>& outCorners) const;
};
