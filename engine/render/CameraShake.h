// A short, decaying shake of a camera (explosions, hits).
//
// The shake adds an offset to the camera's position after the frame's other movement (in the
// after-frame hook) and takes it away again before adding the next one, so whatever else moves
// the camera keeps working: a camera moved by someone else during the shake follows that move.
// When the shake ends the camera stands exactly where it would have stood without it.
//
// The offset is added to the camera's local position (a camera usually hangs under a rig that
// places it), so taking it away again is exact.
//
// The offset follows a fixed pattern of sines (no random numbers), so runs repeat frame for
// frame; its size falls linearly from `amplitude` to 0 over `duration` seconds of game time.
// A new shake while one runs starts over with the larger of the two amplitudes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Camera;

class CameraShake : public Component {
    ENG_COMPONENT(CameraShake)

    // Shakes `camera` (nothing without one) by up to `amplitude` world units for `duration`
    // seconds; adds the component to the camera's object on first use.
    static void Shake(Camera* camera, float duration, float amplitude);

    void Start(float duration, float amplitude);
    bool shaking() const { return *remaining_ > 0; }
    // The offset applied this frame.
    Vec3 offset() const { return *applied_; }

    void OnLateUpdate() override;
    void OnDisable() override;

private:
    // Puts the camera back where it stands without the shake.
    void Remove();

    Runtime<float> duration_;
    Runtime<float> remaining_;
    Runtime<float> amplitude_;
    Runtime<float> elapsed_;
    // The offset currently added, and the position it was added to (the camera's own place).
    Runtime<Vec3> applied_;
    Runtime<Vec3> base_;
    Runtime<bool> active_;
};

}  // namespace eng
