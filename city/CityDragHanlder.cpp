/*
 * Pans the main camera while the pointer is held and greets the inhabitant under a click. A press
 * stores the world point under the pointer in starPos and raises startDrag; updates then move the
 * camera until the release lowers the flag. A click takes a separate path, casting a ray into the
 * 3D scene and calling DoWaveHand on what it hits. Both paths fetch the main camera afresh and do
 * nothing without one.
 */
#include "city/CityDragHanlder.h"

#include <algorithm>

#include "city/CityCharacter.h"
#include "core/GameBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics3D.h"

void ClampCam::Reflect(eng::FieldVisitor& v) {
    v("topLeft", topLeft);
    v("bottomRight", bottomRight);
}

void CityDragHanlder::Reflect(eng::FieldVisitor& v) {
    v("cam", cam);
    v("startDrag", startDrag);
    v("starPos", starPos);
    v("listClampCam", listClampCam);
}

void CityDragHanlder::OnStart() {
    cam = eng::Camera::main();
    if (eng::Camera* c = cam.get()) starPos = c->transform().position();
}

eng::Vec3 CityDragHanlder::PointerWorld(const eng::Camera& camera) const {
    return camera.ScreenToWorld(eng::Input::mousePosition(), camera.transform().position().z);
}

void CityDragHanlder::OnUiPointerDown(const eng::PointerEventData&) {
    StartDrag();
}
void CityDragHanlder::OnUiPointerUp(const eng::PointerEventData&) {
    StopDrag();
}
void CityDragHanlder::OnUiClick(const eng::PointerEventData&) {
    OnTap();
}

void CityDragHanlder::StartDrag() {
    eng::Camera* c = eng::Camera::main();
    if (!c) return;
    starPos = PointerWorld(*c);
    startDrag = true;
}

void CityDragHanlder::StopDrag() {
    startDrag = false;
}

eng::Vec3 CityDragHanlder::Clamp(eng::Vec3 p, const ClampCam& r) {
    // Sorting each pair lets the rectangle's corners be given in either order, as std::clamp needs
    // its low bound first.
    const float x0 = std::min(r.topLeft.x, r.bottomRight.x), x1 = std::max(r.topLeft.x, r.bottomRight.x);
    const float y0 = std::min(r.bottomRight.y, r.topLeft.y), y1 = std::max(r.bottomRight.y, r.topLeft.y);
    return {std::clamp(p.x, x0, x1), std::clamp(p.y, y0, y1), p.z};
}

void CityDragHanlder::OnUpdate() {
    if (!startDrag) return;
    eng::Camera* c = eng::Camera::main();
    if (!c) return;
    const eng::Vec3 p = PointerWorld(*c);
    // The camera moves against the pointer so that the grabbed point stays under it. With
    // starPos.x at 2 and the pointer now over 3, a camera at x 0 goes to -1; starPos stays fixed
    // because the pointer then reads 2 again.
    eng::Vec3 moved = c->transform().position() - (p - starPos);
    const int zone = GameBase::CurrentZoneIndex();
    if (zone >= 0 && zone < static_cast<int>(listClampCam.size()))
        moved = Clamp(moved, listClampCam[static_cast<size_t>(zone)]);
    // A zone without a rectangle is a content fault: the camera then moves unclamped.
    c->transform().SetPosition(moved);
}

void CityDragHanlder::OnTap() {
    eng::Camera* c = eng::Camera::main();
    if (!c) return;
    const eng::Ray ray = c->ScreenPointToRay(eng::Input::mousePosition());
    eng::RaycastHit hit;
    // The inverted mask lets the ray meet every layer except Ignore Raycast.
    const uint32_t layers = ~eng::Layers::GetMask({"Ignore Raycast"});
    if (!eng::Physics3D::Raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), hit,
                                 layers))
        return;
    // A hit on anything not tagged Player ends the tap; no further ray looks behind it.
    if (!hit.collider || !hit.collider->gameObject()->CompareTag("Player")) return;
    if (CityCharacter* character = hit.collider->gameObject()->GetComponent<CityCharacter>())
        character->DoWaveHand();
}
