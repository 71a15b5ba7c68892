/*
 * Turns the preview models through a small state machine. A press picks the direction, a release
 * saves the current rotations and switches to Reverse, and Step, run once per frame, either adds
 * rotation or blends back to the rotations captured in OnStart. The character and the car share
 * one status, one angle and one timer.
 */
#include "ui/SkinShopRotationZone.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

bool ActiveInScene(const eng::Ref<eng::GameObject>& model) {
    // An empty reference counts as inactive, so callers may dereference the model once this
    // returns true.
    eng::GameObject* g = model.get();
    return g && g->activeInHierarchy();
}

// The shortest text that reads back as `value` ("12", "12.5").
std::string Shortest(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end of the text has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

// Turns `model` about `axis` taken in its own frame.
void TurnAbout(eng::GameObject& model, eng::Vec3 axis, float degrees) {
    model.transform().SetRotation(model.transform().rotation() * eng::Quat::AngleAxis(degrees, axis));
}

}  // namespace

void SkinShopRotationZone::Reflect(eng::FieldVisitor& v) {
    v("characterModel", characterModel);
    v("carModel", carModel);
    v("angleSpeed", angleSpeed);
}

void SkinShopRotationZone::OnStart() {
    if (eng::GameObject* c = characterModel.get()) {
        _charUpVector = c->transform().up();
        _charBaseQuat = c->transform().rotation();
    }
    if (eng::GameObject* c = carModel.get()) {
        _carUpVector = c->transform().up();
        _carBaseQuat = c->transform().rotation();
    }
    _currentAngle = 0;
}

void SkinShopRotationZone::OnUpdate() {
    Step(eng::Time::deltaTime());
}

void SkinShopRotationZone::Step(float dt) {
    if (_status == Status::Right || _status == Status::Left) {
        // The enum values double as the sign of the turn: Left is -1, so at 180 degrees per second
        // a 0.02 second frame turns by -3.6 degrees.
        _direction = static_cast<int>(_status);
        const float degrees = angleSpeed * static_cast<float>(_direction) * dt;
        if (ActiveInScene(characterModel)) {
            TurnAbout(*characterModel, _charUpVector, degrees);
            _currentAngle += angleSpeed * dt;
        }
        if (ActiveInScene(carModel) && _currentAngle <= LIMIT_ANGLE_ON_CAR) {
            TurnAbout(*carModel, _carUpVector, degrees);
            _currentAngle += angleSpeed * dt;
        }
        eng::Log::Info("_currentAngle: " + Shortest(_currentAngle));
        return;
    }
    if (_status != Status::Reverse) return;
    eng::Log::Info("Reverse");
    // Taken before the timer advances, so the swing starts exactly at the saved rotation. With one
    // active model and 0.15 second frames, t is 0, then 0.5, and the block at the end sets the
    // base rotation. The timer moves only while a model is active.
    const float t = timeCount / REVERSE_TIME;
    if (ActiveInScene(characterModel)) {
        characterModel->transform().SetRotation(eng::Quat::Slerp(_charSaveQuat, _charBaseQuat, t));
        timeCount += dt;
    }
    if (ActiveInScene(carModel)) {
        carModel->transform().SetRotation(eng::Quat::Slerp(_carSaveQuat, _carBaseQuat, t));
        timeCount += dt;
    }
    if (timeCount >= REVERSE_TIME) {
        timeCount = 0;
        // Both models are set, active or not, so one hidden during the swing does not come back
        // tilted.
        if (eng::GameObject* c = characterModel.get()) c->transform().SetRotation(_charBaseQuat);
        if (eng::GameObject* c = carModel.get()) c->transform().SetRotation(_carBaseQuat);
        _status = Status::Stay;
        _currentAngle = 0;
    }
}

void SkinShopRotationZone::OnPointerDown(int dir) {
    if (dir == 1)
        _status = Status::Right;
    else if (dir == -1)
        _status = Status::Left;
}

void SkinShopRotationZone::OnPointerUp() {
    _status = Status::Reverse;
    ResetModelRotation();
}

// The swing blends from these saved rotations, so they must be taken at release, before the next
// Step; older ones would make the model jump.
void SkinShopRotationZone::ResetModelRotation() {
    eng::Log::Info("Reset");
    if (eng::GameObject* c = characterModel.get()) _charSaveQuat = c->transform().rotation();
    if (eng::GameObject* c = carModel.get()) _carSaveQuat = c->transform().rotation();
}
