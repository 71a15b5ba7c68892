/*
 * Drags a pin along one axis between its cached markers. The press stores where on the pin it was
 * grabbed, and each drag event subtracts that offset from the pointer's world point to get the
 * wanted coordinate. Both handlers need play to be running and a main camera.
 */
#include "gameplay/PinDynamic.h"

#include <algorithm>
#include <sstream>

#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace {

// Accepts the bounds in either order, because the end marker may lie left of or below the start:
// with a = 3 and b = -1, 0 passes, and so do 3 and -1.
bool InClosedRange(float v, float a, float b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

}  // namespace

void PinDynamic::Reflect(eng::FieldVisitor& v) {
    Pin::Reflect(v);
    v("pinDynamicType", pinDynamicType);
}

bool PinDynamic::PointerWorld(eng::Vec3& out) const {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::Log::Error("Pin " + name() + ": no main camera to place the drag");
        return false;
    }
    out = cam->ScreenToWorld(eng::Input::mousePosition());
    return true;
}

void PinDynamic::OnPointerPress() {
    if (!GameManager::IsPlaying() || state == PinState::MOVING || !eng::Input::GetMouseButtonDown(0)) return;
    eng::Vec3 p;
    if (!PointerWorld(p)) return;
    // Pressed at x 2.3 on a pin at x 2, this keeps 0.3, so a drag to 3 asks for 2.7 and the pin
    // doesn't jump to the finger.
    _offset = p - transform().position();
    // A dragged pin stays in the level: the press only gets the touch answer.
    TouchAnswer();
}

void PinDynamic::OnPointerDrag() {
    if (!GameManager::IsPlaying() || state == PinState::MOVING) return;
    eng::Vec3 p;
    if (!PointerWorld(p)) return;
    const eng::Vec3 here = transform().position();
    if (pinDynamicType == PinDynamicType::HORIZONTAL) {
        const float x = p.x - _offset.x;
        if (!InClosedRange(x, _startWorldPosition.x, _endWorldPosition.x)) return;
        transform().SetPosition({x, here.y, here.z});
    } else {
        const float y = p.y - _offset.y;
        std::ostringstream line;
        line << "DRAG (" << p.x - _offset.x << ", " << y << ", " << p.z - _offset.z << ")";
        eng::Log::Info(line.str());
        if (!InClosedRange(y, _startWorldPosition.y, _endWorldPosition.y)) return;
        transform().SetPosition({here.x, y, here.z});
    }
}
