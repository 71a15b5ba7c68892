/*
 * Slides a pin back and forth between its markers. Press and hover share Pull, which closes the
 * pull permission and holds the state at MOVING, so no further pull is accepted until the delayed
 * callback settles it.
 */
#include "gameplay/PinMoving.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/tween/TweenBuilders.h"

void PinMoving::OnDestroy() {
    if (*seq) (*seq)->Kill();
}

void PinMoving::OnPointerPress() {
    Pull(true);
}

void PinMoving::OnPointerHover() {
    Pull(false);
}

void PinMoving::Pull(bool fromPress) {
    if (!GameManager::IsPlaying() || !PullAllowed() || state == PinState::MOVING) return;
    // Saved before MOVING overwrites it: both the target and the settled state are derived from
    // it.
    _stateBeforeMoving = state;
    state = PinState::MOVING;
    SetPullAllowed(false);
    // Raised before the duration is computed: at speed 2, markers 3 apart take 0.75 seconds, and
    // the state settles at 1.25.
    speed = std::max(speed, kMinSpeed);
    ClipToLevel();
    const float duration = PullDuration(speed);
    const eng::Vec3 target =
        _stateBeforeMoving == PinState::END_POS ? _startWorldPosition : _endWorldPosition;
    eng::DOMove(transform(), target, duration)->SetEase(eng::Ease::Linear);
    if (*seq) (*seq)->Kill();
    seq = eng::Tween::Sequence();
    (*seq)->AppendInterval(duration + kSettleDelay).AppendCallback([this, fromPress] {
        if (_stateBeforeMoving == PinState::START_POS)
            state = PinState::END_POS;
        else if (_stateBeforeMoving == PinState::END_POS)
            state = PinState::START_POS;
        if (fromPress) ReArmAfterPress();
    });
    (*seq)->SetLink(*this);
    KeyPinStep();
    PlaySound(SoundType::PULL_PIN);
    // A two-way pin stays in the level: it only answers the touch.
    TouchAnswer();
}
