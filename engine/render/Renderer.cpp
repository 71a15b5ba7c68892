/*
 * Builds the flat map by rotating the scaled x and y axes into the world and dropping their z.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"

namespace eng {

Affine2 Renderer::LocalToWorld() const {
    const Transform& t = transform();
    const Vec3 o = t.position();
    const Quat q = t.rotation();
    const Vec3 s = t.lossyScale();
    const Vec3 ex = q * Vec3{s.x, 0, 0};
    const Vec3 ey = q * Vec3{0, s.y, 0};
    return {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
}

}  // namespace eng
