/*
 * Keeps local placement as the source of truth and derives world placement from it on demand.
 * Setters write local values and mark the transform and its descendants stale; the world getters
 * refresh through UpdateWorld, parent first, and cache the result until the next mark. World-space
 * setters convert into the parent's space before storing.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace eng {

Transform* Transform::parent() const {
    GameObject* p = owner_ ? owner_->parent() : nullptr;
    return p ? &p->transform() : nullptr;
}

void Transform::MarkDirty() {
    dirty_ = true;
    ++version_;
    if (!owner_) return;
    // Descendants are visited even when already stale, because version_ counts every change.
    for (auto& c : owner_->children())
        c->transform().MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    const Transform* p = parent();
    if (!p) {
        worldPos_ = localPos_;
        worldRot_ = localRot_;
        worldScale_ = localScale_;
    } else {
        // Reading the parent refreshes it first, up to the root. A parent at x 10 with scale 2 and
        // no rotation puts local x 1 at 10 + 2 * 1 = 12.
        Vec3 ps = p->lossyScale();
        Quat pr = p->rotation();
        worldPos_ = p->position() + pr * Vec3::Scale(ps, localPos_);
        worldRot_ = (pr * localRot_).Normalized();
        worldScale_ = Vec3::Scale(ps, localScale_);
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPos_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
    localRot_ = q.Normalized();
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocal(Vec3 p, Quat q, Vec3 s) {
    localPos_ = p;
    localRot_ = q.Normalized();
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::position() const {
    UpdateWorld();
    return worldPos_;
}
Quat Transform::rotation() const {
    UpdateWorld();
    return worldRot_;
}
Vec3 Transform::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 d = rotation().Inverse() * (world - position());
    Vec3 s = lossyScale();
    // An axis scaled to almost zero cannot be undone, so it yields 0 instead of an infinite or
    // huge value.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return position() + rotation() * Vec3::Scale(lossyScale(), local);
}

void Transform::SetPosition(Vec3 p) {
    const Transform* par = parent();
    localPos_ = par ? par->InverseTransformPoint(p) : p;
    MarkDirty();
}

void Transform::SetRotation(Quat q) {
    const Transform* par = parent();
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    localRot_ = (par ? par->rotation().Inverse() * q : q).Normalized();
    MarkDirty();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    const Transform* par = parent();
    localPos_ = par ? par->InverseTransformPoint(p) : p;
    localRot_ = (par ? par->rotation().Inverse() * q : q).Normalized();
    MarkDirty();
}

void Transform::SetUp(Vec3 dir) {
    SetRotation(Quat::FromToRotation({0, 1, 0}, dir));
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    SetRotation(Quat::LookRotation(worldTarget - position(), worldUp));
}

}  // namespace eng
