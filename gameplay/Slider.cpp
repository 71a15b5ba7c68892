/*
 * Turns each frame's mouse state into the pins' pull permission, the trail's visibility and this
 * object's position. The release is handled ahead of the play-state check; press and pointer
 * following come behind it.
 */
#include "gameplay/Slider.h"

#include "core/GameManager.h"
#include "engine/input/Input.h"

void Slider::Reflect(eng::FieldVisitor& v) {
    v("uiCamera", uiCamera);
    v("trailObj", trailObj);
}

void Slider::OnStart() {
    if (trailObj) {
        trailObj->SetActive(false);
        _trailRenderer = trailObj->GetComponent<eng::TrailRenderer>();
    }
    _rectTransform = GetComponent<eng::RectTransform>();
}

void Slider::HideTrail() {
    if (trailObj) trailObj->SetActive(false);
}

void Slider::OnUpdate() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;

    if (eng::Input::GetMouseButtonUp(0)) {
        gm->allowMovingPin = false;
        if (*_thread) (*_thread)->Kill();
        // The sequence is not linked to this object, so its callback looks the component up again
        // when it runs.
        eng::Ref<Slider> self = this;
        _thread = eng::Tween::Sequence();
        (*_thread)->AppendInterval(kHideDelay).AppendCallback([self] {
            if (Slider* s = self.get()) s->HideTrail();
        });
    }

    if (gm->currentGameState != GameState::PLAYING) return;

    if (eng::Input::GetMouseButtonDown(0)) {
        gm->allowMovingPin = true;
        // A hide still pending from a quick earlier release must not take the trail away from
        // this touch.
        if (*_thread) (*_thread)->Kill();
        // Cleared before it is shown, so the last swipe's points do not reappear.
        if (_trailRenderer) _trailRenderer->Clear();
        if (trailObj) trailObj->SetActive(true);
    }

    const eng::Vec2 pointer = eng::Input::mousePosition();
    _mousePos = eng::Vec3{pointer.x, pointer.y, kTrailDepth};
    const eng::Camera* cam = uiCamera ? uiCamera.get() : eng::Camera::main();
    if (!cam) return;
    // A camera at z = -10 gives -10 + 100 = 90.
    const float z = cam->transform().position().z + _mousePos->z;
    transform().SetPosition(cam->ScreenToWorld({pointer.x, pointer.y}, z));
}
