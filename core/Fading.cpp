#include "core/Fading.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/tween/Sequence.h"

ENG_MESSAGE(Fading, OnAnimationDone);

namespace {

constexpr const char* kErrorPrefix = "Error while trying to exe myEvent ";

// Runs `f`, logging whatever it throws instead of passing it on.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string(kErrorPrefix) + e.what());
    } catch (...) {
        eng::Log::Error(std::string(kErrorPrefix) + "unknown error");
    }
}

}  // namespace

void Fading::OnCreate() {
    Instance = this;
}

void Fading::OnStart() {
    *_anim = GetComponent<eng::Animator>();
    *_image = GetComponent<eng::Image>();
    if (eng::Image* img = image())
        img->raycastTarget = false;
    else
        eng::Log::Error("Fading on '" + name() + "': no Image on its object");
    if (!animator()) eng::Log::Error("Fading on '" + name() + "': no Animator on its object");
}

void Fading::FadingIn(Callback callbackAfterFadingInCompleted, Callback callbackAfterFadingOutCompleted) {
    *_callbackAfterFadingInCompleted = std::move(callbackAfterFadingInCompleted);
    *_callbackAfterFadingOutCompleted = std::move(callbackAfterFadingOutCompleted);
    eng::Image* img = image();
    eng::Animator* anim = animator();
    if (!img || !anim) {
        eng::Log::Error("Fading on '" + name() + "': FadingIn without its image and animator");
        return;
    }
    img->raycastTarget = true;
    _needFadeOut = true;
    *_lifting = false;
    anim->SetTrigger("FadingIn");
}

void Fading::OnAnimationDone() {
    ExeCallback();
}

void Fading::ExeCallback() {
    // Taken out before it runs, so a callback that starts a new fade keeps the new one.
    Guarded([this] {
        if (Callback callback = std::exchange(*_callbackAfterFadingInCompleted, nullptr)) callback();
    });
    // The rebuild runs even when the callback failed: it brings the character whose preparation
    // lifts the cover, so a failed callback cannot leave the screen covered for good.
    Guarded([] {
        if (!GameManager::Instance) throw std::runtime_error("GameManager.Instance is not set");
        GameManager::Instance->PrepareGame();
    });
}

void Fading::FadingOut() {
    if (!_needFadeOut) return;
    eng::Image* img = image();
    eng::Animator* anim = animator();
    if (!img || !anim) {
        eng::Log::Error("Fading on '" + name() + "': FadingOut without its image and animator");
        return;
    }
    // The image keeps taking the taps until the lift is over (OnUpdate).
    _needFadeOut = false;
    *_lifting = true;
    *_continuationRan = false;
    anim->SetTrigger("FadingOut");
    eng::Tween::Sequence()
        ->AppendInterval(kFadeOutCallbackDelay)
        .AppendCallback([this] { OnFadingOutDone(); })
        .SetLink(*this);
}

void Fading::OnFadingOutDone() {
    Guarded([this] {
        if (Callback callback = std::exchange(*_callbackAfterFadingOutCompleted, nullptr)) callback();
    });
    *_continuationRan = true;
}

bool Fading::IsCovering() const {
    const eng::Image* img = image();
    return img && img->raycastTarget;
}

void Fading::OnUpdate() {
    if (!*_lifting || !*_continuationRan) return;
    eng::Animator* anim = animator();
    // Without a clear state to wait for, the continuation ends the lift.
    const bool clear = !anim || !anim->HasState(kClearState) || anim->CurrentStateName() == kClearState;
    if (!clear) return;
    *_lifting = false;
    if (eng::Image* img = image()) img->raycastTarget = false;
}
