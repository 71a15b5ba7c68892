/*
 * Switches its own object off on creation and projects the screen's corners to a world depth
 * through the camera component beside it.
 */
#include "city/CameraInPrefab.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void CameraInPrefab::Reflect(eng::FieldVisitor& v) {
    v("showGizmos", showGizmos);
    v("camera", camera);
}

void CameraInPrefab::OnCreate() {
    gameObject()->SetActive(false);
}

void CameraInPrefab::CalculateFrustumCorners(float z, std::array<eng::Vec3, 4>& outCorners) const {
    const eng::Camera* cam = gameObject()->GetComponent<eng::Camera>();
    if (!cam) return;
    const eng::World* world = eng::World::TryGet();
    // Without a world the corners are taken from a 1080 by 1920 portrait screen, so the
    // bottom-left corner is then pixel (0, 1920).
    const float w = world ? static_cast<float>(world->screenWidth()) : 1080.0f;
    const float h = world ? static_cast<float>(world->screenHeight()) : 1920.0f;
    // Screen pixels run from the top-left; the corners start at the bottom-left.
    const eng::Vec2 corners[4] = {{0, h}, {0, 0}, {w, 0}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        outCorners[static_cast<size_t>(i)] = cam->ScreenToWorld(corners[i], z);
    }
}
