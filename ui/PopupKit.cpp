/*
 * Connects the popups to the managers and the tween engine, answering a missing button, manager or
 * rectangle with a logged error, an early return or a default. Sizing runs in two steps: FitInto
 * turns two sizes into a scale, and PopInAt then animates a panel up to that scale. The functions
 * keep no state of their own; managers are looked up through their Instance at the moment of the
 * call, so no pointer to one is held between calls.
 */
#include "ui/PopupKit.h"

#include <algorithm>

#include "core/Fading.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/platform/LinkOpener.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "ui/PopupHome.h"
#include "ui/UiManager.h"

namespace popupkit {

float FitInto(eng::Vec2 need, eng::Vec2 room) {
    if (need.x <= 0 || need.y <= 0 || room.x <= 0 || room.y <= 0) return 1;
    // The tighter axis decides: a need of 800 by 1000 in a room of 600 by 900 gives min(1, 0.75,
    // 0.9) = 0.75. The leading 1 keeps small content from being enlarged.
    return std::min({1.0f, room.x / need.x, room.y / need.y});
}

float FitScale(eng::GameObject* body) {
    auto* card = body ? body->GetComponent<eng::RectTransform>() : nullptr;
    eng::GameObject* parent = body ? body->parent() : nullptr;
    auto* area = parent ? parent->GetComponent<eng::RectTransform>() : nullptr;
    if (!card || !area) return 1;
    const eng::Vec2 need = card->size() + eng::Vec2{0, kTitleOverhang};
    // With an area of 1080 by 1270 the room is 1020 by 1000; a card of 900 by 1130 needs 900 by
    // 1250 with its title, so the scale is 1000 / 1250 = 0.8.
    const eng::Vec2 room = area->size() - eng::Vec2{2 * kSideReserve, kTopReserve + kBottomReserve};
    return FitInto(need, room);
}

void PopIn(eng::GameObject* body) {
    if (!body) return;
    const float fit = FitScale(body);
    // The dialog sits a little below the middle, moved as far as needed for it and its title to
    // stay inside the band the reserves leave free.
    auto* card = body->GetComponent<eng::RectTransform>();
    eng::GameObject* parent = body->parent();
    auto* area = parent ? parent->GetComponent<eng::RectTransform>() : nullptr;
    if (card && area) {
        // Positions are measured from the area's middle, and sizes count after scaling. In a
        // 1270-high area a 1130-high card at 0.8 has half = 452, and top and bottom both come to
        // -143: a card shrunk to fit the height has one place left.
        const float half = card->size().y * fit / 2;
        const float top = area->size().y / 2 - kTopReserve - half - kTitleOverhang * fit;
        const float bottom = -area->size().y / 2 + kBottomReserve + half;
        // std::clamp requires its low bound not to exceed the high one. When rounding or an area
        // smaller than the reserves crosses them, the midpoint is used.
        card->anchoredPosition.y = bottom <= top ? std::clamp(kPreferredY, bottom, top) : (top + bottom) / 2;
    }
    PopInAt(body, fit, kPopInScale, kPopInSeconds);
}

std::optional<float> FitPanel(eng::GameObject* panel, const eng::RectTransform* area, float top, float bottom,
                              float side, const eng::RectTransform* measure) {
    auto* card = panel ? panel->GetComponent<eng::RectTransform>() : nullptr;
    if (!area || !card) return std::nullopt;
    const eng::Vec2 size = measure ? measure->size() : area->size();
    const float fit = FitInto(card->size(), size - eng::Vec2{2 * side, top + bottom});
    // Half the difference of the reserves moves the centre: top 200 and bottom 40 give -80, lower
    // by 80 to clear the larger top.
    card->anchoredPosition.y = (bottom - top) / 2;
    return fit;
}

void PopInAt(eng::GameObject* panel, float fit, float fromScale, float seconds) {
    if (!panel) return;
    // An earlier pop still running would keep writing the scale set below.
    eng::Tweens::Kill(panel);
    panel->transform().SetLocalScale({fromScale * fit, fromScale * fit, 1});
    eng::DOScale(panel, fit, seconds)->SetEase(eng::Ease::OutBack).SetLink(*panel);
}

void BindButton(eng::GameObject* object, const std::string& who, std::function<void()> click) {
    if (!object) return;
    if (auto* button = object->GetComponent<eng::Button>())
        button->onClick.AddListener(std::move(click));
    else
        eng::Log::Error(who + ": the button object '" + object->name() + "' has no Button");
}

void BindButton(const eng::Ref<eng::GameObject>& object, const std::string& who,
                std::function<void()> click) {
    BindButton(object.get(), who, std::move(click));
}

void BindButton(CustomButton* button, std::function<void()> click) {
    if (button) button->onClick.AddListener(std::move(click));
}

bool OpenLink(const std::string& url, const std::string& errorLabel) {
    std::string reason;
    if (!eng::LinkOpener::IsAcceptable(url, &reason)) {
        eng::Log::Error(errorLabel + reason);
        return false;
    }
    if (!eng::LinkOpener::Open(url)) {
        eng::Log::Error(errorLabel + "the link opener refused " + url);
        return false;
    }
    return true;
}

void FadeIn(std::function<void()> atFullCover, std::function<void()> afterLift) {
    if (Fading* fader = Fading::Instance.get()) {
        fader->FadingIn(std::move(atFullCover), std::move(afterLift));
        return;
    }
    // Without the fader nothing would prepare the next game: its steps run at once.
    eng::Log::Error("No Fading in the scene; the screen changes without a fade");
    // Keeps the fader's order: the screen swap, then PrepareGame, then the last step. Either step
    // may be an empty function, and calling one of those would throw.
    if (atFullCover) atFullCover();
    if (GameManager::Instance) GameManager::Instance->PrepareGame();
    if (afterLift) afterLift();
}

void StartGame() {
    if (GameManager::Instance)
        GameManager::Instance->StartGame();
    else
        eng::Log::Error("No GameManager in the scene to start the next game");
}

void ShowHome() {
    UiManager* ui = UiManager::Instance.get();
    if (PopupHome* home = ui ? ui->popupHome.get() : nullptr)
        home->Show();
    else
        eng::Log::Error("No home popup in the scene to return to");
}

void PlayFx(SoundType sound) {
    if (SoundManager::Instance)
        SoundManager::Instance->PlayFxSound(sound);
    else
        eng::Log::Error("ERROR while PlayFxSound with name: " + SoundTypeName(sound) +
                        ": no SoundManager in the scene");
}

bool PayCoins(int coins, const std::string& who) {
    if (UiManager* ui = UiManager::Instance.get()) {
        ui->OnUpdateTotalCoin(coins);
        return true;
    }
    eng::Log::Error(who + ": no UiManager to pay " + std::to_string(coins) + " coins through");
    return false;
}

void SetActive(eng::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void SetActive(const eng::Ref<eng::GameObject>& object, bool active) {
    SetActive(object.get(), active);
}

void SetActive(const eng::Ref<CustomButton>& button, bool active) {
    if (CustomButton* b = button.get()) b->gameObject()->SetActive(active);
}

}  // namespace popupkit
