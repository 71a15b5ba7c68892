// Press-and-hold turning of the shop's preview models. While a press zone is held the active
// model turns about its own up axis at `angleSpeed` degrees per second (direction +1 or -1);
// on release it swings back from where it was let go to its first-frame rotation within
// REVERSE_TIME seconds (spherical interpolation), then rests. A new press during the swing turns
// on from the current orientation.
//
// Log lines: "_currentAngle: {angle}" every turning frame, "Reverse" every returning frame,
// "Reset" on release.
#pragma once

#include <limits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class SkinShopRotationZone : public eng::Component {
    ENG_COMPONENT(SkinShopRotationZone)

    enum class Status { Reverse = -2, Left = -1, Stay = 0, Right = 1 };

    // The preview objects that turn (the holders of the outfit and car models).
    eng::Ref<eng::GameObject> characterModel;
    eng::Ref<eng::GameObject> carModel;
    Status _status = Status::Stay;
    int _direction = 0;
    // Degrees per second.
    float angleSpeed = 180;
    static constexpr float LIMIT_ANGLE_ON_CAR = std::numeric_limits<float>::infinity();
    // Degrees turned since the press began.
    float _currentAngle = 0;
    eng::Vec3 _charUpVector{0, 1, 0};
    eng::Vec3 _carUpVector{0, 1, 0};
    eng::Quat _charBaseQuat;
    eng::Quat _carBaseQuat;
    eng::Quat _charSaveQuat;
    eng::Quat _carSaveQuat;
    static constexpr float REVERSE_TIME = 0.3f;
    // Seconds spent returning to the base rotation.
    float timeCount = 0;

    void Reflect(eng::FieldVisitor& v) override;

    void OnStart() override;
    void OnUpdate() override;

    // 1 turns one way, -1 the other; any other value is ignored.
    void OnPointerDown(int dir);
    void OnPointerUp();
    void ResetModelRotation();

    // Steps the gesture by `dt` seconds (OnUpdate passes the frame time).
    void Step(float dt);
};
