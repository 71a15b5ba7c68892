/*
 * Keeps a shared list of the inhabitants now enabled and drives their poses and greetings through
 * animator triggers. Enabling joins the list, finds the animator, sets the pose and pops the
 * object in; disabling leaves the list. A greeting sets its own trigger, then hands a bubble
 * copied from the city UI's template to a routine that later shrinks and destroys it.
 */
#include "city/CityCharacter.h"

#include <algorithm>

#include "city/CityUIManager.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenBuilders.h"

void CityCharacter::Reflect(eng::FieldVisitor& v) {
    v("npcType", type);
}

std::vector<CityCharacter*>& CityCharacter::LiveList() {
    static std::vector<CityCharacter*> live;
    return live;
}

const std::vector<CityCharacter*>& CityCharacter::Live() {
    return LiveList();
}

void CityCharacter::OnEnable() {
    LiveList().push_back(this);
    _animator = gameObject()->GetComponentInChildren<eng::Animator>(true);
    UpdateAnim();
    // A state machine shown again starts over when its own enable hook runs, which comes after
    // this one (it sits on a child): the pose is set once more on the next frame so that an
    // inhabitant whose zone comes back takes its pose instead of standing idle.
    eng::StartRoutine(this, PoseAgainNextFrame());
    // The scale is read before it is zeroed because it is the size the pop-in grows back to.
    const eng::Vec3 scale = transform().localScale();
    eng::Tweens::Kill(gameObject());
    transform().SetLocalScale({0, 0, 0});
    eng::DOScale(gameObject(), scale, kPopInDuration)->SetEase(eng::Ease::InBounce);
}

void CityCharacter::OnDisable() {
    auto& live = LiveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void CityCharacter::UpdateAnim() {
    eng::Animator* animator = _animator.get();
    if (!animator) return;
    const int index = static_cast<int>(type);
    eng::Log::Info(gameObject()->name() + " is " + std::to_string(index));
    // The clamp keeps the index inside the six triggers: a value of 7 would set the last,
    // city_lie_castle_2.
    const std::string& trigger = _triggers[static_cast<size_t>(std::clamp(index, 0, 5))];
    eng::Log::Info(trigger);
    animator->SetTrigger(trigger);
}

eng::Routine CityCharacter::PoseAgainNextFrame() {
    co_await eng::NextFrame();
    if (eng::Animator* animator = _animator.get())
        animator->SetTrigger(_triggers[static_cast<size_t>(std::clamp(static_cast<int>(type), 0, 5))]);
}

std::string CityCharacter::StateName() const {
    const eng::Animator* animator = _animator.get();
    return animator ? animator->CurrentStateName() : "none";
}

void CityCharacter::DoWaveHand() {
    eng::Animator* animator = _animator.get();
    if (!animator) return;
    // A tap during a greeting is dropped, so no second voice or bubble starts over it.
    if (animator->CurrentStateName() == kGreetingState) return;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayFxSound(SoundType::CITY_HELLO_VOICE);
    animator->SetTrigger(kHelloTrigger);
    CityUIManager* city = CityUIManager::Instance.get();
    const eng::GameObject* templ = city ? city->bubbleMessage.get() : nullptr;
    if (!templ) return;
    eng::InstantiateOptions options;
    options.parent = gameObject();
    eng::GameObject* bubble = eng::Instantiate(templ, options);
    // An inhabitant near the edge of the view would have its bubble cut: slide it inside.
    if (const eng::Camera* cam = eng::Camera::main()) {
        const eng::Rect view = cam->WorldViewRect();
        eng::Vec3 p = bubble->transform().position();
        const float lo = view.x + kBubbleHalfWidth, hi = view.x + view.w - kBubbleHalfWidth;
        // With a view from -3 to 3 the limits are -2.1 and 2.1, so a bubble at 2.8 moves to 2.1.
        // In a view narrower than 1.8, lo exceeds hi, which std::clamp does not allow, and the
        // bubble stays put.
        if (lo <= hi) {
            p.x = std::clamp(p.x, lo, hi);
            bubble->transform().SetPosition(p);
        }
    }
    bubble->transform().SetLocalScale({0, 0, 0});
    eng::DOScale(bubble, 1.0f, kBubbleDuration)->SetEase(eng::Ease::InSine);
    eng::StartRoutine(this, HideBubbleAfterGreeting(bubble));
}

eng::Routine CityCharacter::HideBubbleAfterGreeting(eng::Ref<eng::GameObject> bubble) {
    // The trigger was set just before, so the state machine gets the rest of the frame to enter
    // the greeting before its length is read.
    co_await eng::WaitForEndOfFrame();
    const eng::Animator* animator = _animator.get();
    co_await eng::WaitForSeconds(animator ? animator->CurrentStateLength() : 0.0f);
    // The bubble may have been destroyed during the wait, so the reference is resolved again.
    eng::GameObject* b = bubble.get();
    if (!b) co_return;
    eng::DOScale(b, 0.0f, kBubbleDuration)->SetEase(eng::Ease::OutSine).OnComplete([bubble] {
        if (eng::GameObject* g = bubble.get()) eng::Destroy(g);
    });
}
