/*
 * Converts between quaternions and other descriptions of a rotation: Euler angles, a pair of
 * directions, a viewing direction, and a blend of two rotations. Each conversion handles its
 * degenerate input separately, where the general formula would divide by almost zero or lose an
 * axis. LookRotation falls back on FromToRotation when its up vector gives no usable side axis.
 */
#include "engine/core/Math.h"

namespace eng {

Vec3 Quat::ToEuler() const {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    Quat q = Normalized();
    float sinx = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine just past 1, for which asin returns NaN.
    sinx = Clamp(sinx, -1.0f, 1.0f);
    float ex, ey, ez;
    // Beyond about 89.7 degrees of pitch, yaw and roll turn about nearly the same axis, so roll is
    // fixed at 0 and yaw carries the whole turn.
    if (std::fabs(sinx) > 0.99999f) {
        ex = std::copysign(90.0f, sinx);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinx) * kRad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    auto wrap = [](float a) {
        a = Repeat(a, 360.0f);
        if (a >= 359.9995f) a = 0;  // keep tiny negative angles from reading as 360
        if (std::fabs(a) < 0.0005f) a = 0;
        return a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping b makes the blend take the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Close to parallel, sin(th) nears 0 and the weights become unstable, so a normalised linear
    // blend is used.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 f = from.Normalized(), t = to.Normalized();
    float d = Vec3::Dot(f, t);
    if (d > 0.999999f) return Identity();
    if (d < -0.999999f) {
        // For opposite directions any perpendicular axis works. The x axis is tried first, then y
        // in case f lies along x.
        Vec3 axis = Vec3::Cross({1, 0, 0}, f);
        if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross({0, 1, 0}, f);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::Cross(f, t);
    // Normalising (cross, 1 + dot) yields the half angle without trigonometry: x onto y gives (0,
    // 0, 1, 1), then (0, 0, 0.707, 0.707), 90 degrees about z.
    Quat q{c.x, c.y, c.z, 1.0f + d};
    return q.Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Identity();
    Vec3 r = Vec3::Cross(up, f);
    if (r.SqrLength() < 1e-12f) return FromToRotation({0, 0, 1}, f);
    r = r.Normalized();
    Vec3 u = Vec3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch derives the largest component first and divides by four times it, which keeps
    // the divisor away from 0. Forward +x with up +y has trace 1, giving (0, 0.707, 0, 0.707).
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace eng
