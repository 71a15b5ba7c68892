// Placement of a scene object: local position, rotation and scale relative to its parent,
// with cached world placement. Every change bumps `Version()`, which physics and rendering
// use to notice objects moved by code (tweens, drags).
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

    // Local placement.
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRot_.ToEuler(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }
    void SetLocalScale(Vec3 s);
    // Sets all three at once (one change notification).
    void SetLocal(Vec3 p, Quat q, Vec3 s);

    // World placement.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    void SetPositionAndRotation(Vec3 p, Quat q);

    // Directions of the local axes in world space.
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    // Turns the object so that its up axis points along `dir` (world space).
    void SetUp(Vec3 dir);
    void LookAt(Vec3 worldTarget, Vec3 worldUp = {0, 1, 0});
    void Translate(Vec3 delta) { SetPosition(position() + delta); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }

    // Increases whenever the world placement of this object changes (including through a parent).
    uint64_t Version() const { return version_; }

    // Called by the hierarchy when the parent changes; marks cached world values stale.
    void MarkDirty();
    // The cached world values are stale. A stale transform's descendants are all stale too
    // (a transform only refreshes after its parent), so marking them again changes nothing.
    bool WorldIsStale() const { return dirty_; }

private:
    void UpdateWorld() const;

    GameObject* owner_;
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};

    mutable bool dirty_ = true;
    mutable Vec3 worldPos_{};
    mutable Quat worldRot_{};
    mutable Vec3 worldScale_{1, 1, 1};
    uint64_t version_ = 1;
};

}  // namespace eng
