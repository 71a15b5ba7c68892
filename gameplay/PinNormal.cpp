#include "gameplay/PinNormal.h"

#include "core/GameManager.h"
#include "engine/tween/TweenBuilders.h"

void PinNormal::OnDestroy() {
    if (*seq) (*seq)->Kill();
}

void PinNormal::OnPointerPress() {
    Pull(true);
}

void PinNormal::OnPointerHover() {
    Pull(false);
}

void PinNormal::Pull(bool fromPress) {
    if (!GameManager::IsPlaying() || !PullAllowed() || state == PinState::MOVING) return;
    KeyPinStep();
    PlaySound(SoundType::PIN_NORMAL);
    TouchAnswer();
    ClipToLevel();
    state = PinState::MOVING;
    SetPullAllowed(false);
    const float duration = PullDuration(speed);
    eng::DOMove(transform(), _endWorldPosition, duration)->SetEase(eng::Ease::OutSine);
    // After the slide (the part that clears the way, timed as always) the pin goes on out of
    // sight and is switched off.
    LeaveAfterPull(duration);
    if (*seq) (*seq)->Kill();
    seq = eng::Tween::Sequence();
    (*seq)->AppendInterval(duration + kSettleDelay).AppendCallback([this, fromPress] {
        state = PinState::END_POS;
        if (fromPress) ReArmAfterPress();
    });
    (*seq)->SetLink(*this);
}
