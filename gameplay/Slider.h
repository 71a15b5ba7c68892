// The swipe trail of the play screen: a fading trail behind the player's finger, and the pull
// permission of the pins for each touch.
//
// Every touch-down during play grants GameManager::allowMovingPin (the pin that takes the touch
// clears it), every release withdraws it, in any game state. A release is handled before a press
// of the same frame, so a press that follows a release keeps the permission until the next
// release. The trail is shown from a press until 0.1 s after its release (a new press cancels a
// hide still pending), and this component's object follows the pointer on every frame of play
// (the trail object is its child).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/RectTransform.h"

class Slider : public eng::Component {
    ENG_COMPONENT(Slider)

    // Camera of the interface layer; the main camera stands in when it is unset.
    eng::Ref<eng::Camera> uiCamera;
    // Object carrying the trail renderer.
    eng::Ref<eng::GameObject> trailObj;

    // Seconds the trail stays after the release.
    static constexpr float kHideDelay = 0.1f;
    // Distance in front of the camera at which the trail is drawn.
    static constexpr float kTrailDepth = 100.0f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;

    // The pointer position of the last frame of play: screen pixels, and kTrailDepth as z.
    eng::Vec3 mousePos() const { return *_mousePos; }

private:
    void HideTrail();

    eng::Runtime<eng::Vec3> _mousePos;
    eng::Ref<eng::TrailRenderer> _trailRenderer;
    // The pending hide of the trail.
    eng::Runtime<eng::SequencePtr> _thread;
    eng::Ref<eng::RectTransform> _rectTransform;
};
