/*
 * Maps between world units and screen pixels for an orthographic view. WorldToScreenMatrix builds
 * the one transform that the point, ray and rectangle conversions apply or invert, so they agree
 * with each other. Screen size is read from the World on each call, with 1080 by 1920 standing in
 * when there is none.
 */
#include "engine/render/Camera.h"

#include "engine/render/RenderModule.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {
namespace {
constexpr float kMinSize = 1e-4f;
}

Camera* Camera::main() {
    RenderModule* rm = RenderModule::Current();
    if (!rm) return nullptr;
    Camera* first = nullptr;
    for (Camera* cam : rm->cameras()) {
        if (cam->CompareTag("MainCamera")) return cam;
        if (!first) first = cam;
    }
    return first;
}

// Half the visible height is orthographicSize, so a 1920-pixel screen at size 5 gives 1920 / 10 =
// 192 pixels per unit. The absolute value and kMinSize keep a negative or zero size from flipping
// the view or dividing by zero.
float Camera::UnitsToPixels() const {
    World* w = World::TryGet();
    const float h = w ? static_cast<float>(w->screenHeight()) : 1920.0f;
    return h / (2 * std::max(kMinSize, std::fabs(orthographicSize)));
}

Affine2 Camera::WorldToScreenMatrix() const {
    World* w = World::TryGet();
    const float sw = w ? static_cast<float>(w->screenWidth()) : 1080.0f;
    const float sh = w ? static_cast<float>(w->screenHeight()) : 1920.0f;
    const Vec3 pos = transform().position();
    const Vec3 right = transform().right();
    // A right axis pointing almost straight along z leaves no usable direction in the x-y plane,
    // so the turn counts as 0.
    const float turn =
        (std::fabs(right.x) + std::fabs(right.y) > 1e-6f) ? std::atan2(right.y, right.x) * kRad2Deg : 0;
    const float u = UnitsToPixels();
    return Affine2::Translate({sw * 0.5f, sh * 0.5f}) * Affine2::Scale({u, -u}) * Affine2::Rotate(-turn) *
           Affine2::Translate({-pos.x, -pos.y});
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    return WorldToScreenMatrix().Apply(world.xy());
}

Vec3 Camera::ScreenToWorld(Vec2 screen, float z) const {
    Vec2 p = WorldToScreenMatrix().Inverse().Apply(screen);
    return {p.x, p.y, z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    return {ScreenToWorld(screen, transform().position().z), {0, 0, 1}};
}

Rect Camera::WorldViewRect() const {
    World* w = World::TryGet();
    const float sw = w ? static_cast<float>(w->screenWidth()) : 1080.0f;
    const float sh = w ? static_cast<float>(w->screenHeight()) : 1920.0f;
    const Affine2 inv = WorldToScreenMatrix().Inverse();
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 s : {Vec2{0, 0}, Vec2{sw, 0}, Vec2{sw, sh}, Vec2{0, sh}}) {
        Vec2 p = inv.Apply(s);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace eng
