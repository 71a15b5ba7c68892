#include "engine/render/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace eng {

void CameraShake::Shake(Camera* camera, float duration, float amplitude) {
    if (!camera || !(duration > 0) || !(amplitude > 0)) return;
    CameraShake* shake = camera->GetComponent<CameraShake>();
    if (!shake) shake = camera->gameObject()->AddComponent<CameraShake>();
    shake->Start(duration, amplitude);
}

void CameraShake::Start(float duration, float amplitude) {
    if (!*active_) {
        *base_ = transform().localPosition();
        *applied_ = {};
        *active_ = true;
        *amplitude_ = amplitude;
    } else {
        *amplitude_ = std::max(*amplitude_ * (*remaining_ / std::max(*duration_, 1e-6f)), amplitude);
    }
    *duration_ = duration;
    *remaining_ = duration;
    *elapsed_ = 0;
}

void CameraShake::OnLateUpdate() {
    if (!*active_) return;
    // Someone else moved the camera since our last offset: that move becomes the new base.
    const Vec3 here = transform().localPosition();
    const Vec3 expected = *base_ + *applied_;
    if (here.x != expected.x || here.y != expected.y || here.z != expected.z) *base_ = here - *applied_;

    *remaining_ -= Time::deltaTime();
    *elapsed_ += Time::deltaTime();
    if (*remaining_ <= 0) {
        Remove();
        return;
    }
    const float falloff = *remaining_ / *duration_;
    const float a = *amplitude_ * falloff;
    const float t = *elapsed_;
    // Two incommensurate frequencies per axis read as a rattle rather than a wobble.
    const float x = a * (0.7f * std::sin(t * 71.0f) + 0.3f * std::sin(t * 113.0f + 1.3f));
    const float y = a * (0.6f * std::sin(t * 83.0f + 0.7f) + 0.4f * std::sin(t * 131.0f + 2.1f));
    *applied_ = {x, y, 0};
    transform().SetLocalPosition(*base_ + *applied_);
}

void CameraShake::OnDisable() {
    Remove();
}

void CameraShake::Remove() {
    if (!*active_) return;
    // Restores the remembered base itself (not position minus offset), so rounding never
    // leaves the camera a hair away from where it stood.
    const Vec3 here = transform().localPosition();
    const Vec3 expected = *base_ + *applied_;
    const bool movedByOthers = here.x != expected.x || here.y != expected.y || here.z != expected.z;
    transform().SetLocalPosition(movedByOthers ? here - *applied_ : *base_);
    *applied_ = {};
    *remaining_ = 0;
    *active_ = false;
}

}  // namespace eng
