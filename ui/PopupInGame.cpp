#include "ui/PopupInGame.h"

#include <string>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Saturate.h"
#include "engine/tween/TweenBuilders.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"

ENG_MESSAGE(PopupInGame, UpdateKeyPanel);

namespace {

constexpr const char* kUpdateVideoBtn = "PopupInGame::UpdateVideoBtn";
constexpr const char* kOnRewardCallback = "PopupInGame::OnRewardCallback";

void SetState(GameState state) {
    if (GameManager::Instance) GameManager::Instance->currentGameState = state;
}

// Covers the screen; `afterFade` runs once the cover has lifted on the rebuilt level.
void FadeIn(Fading::Callback afterFade) {
    if (!Fading::Instance) {
        eng::Log::Error("ERROR while FadingIn: no Fading in the scene");
        return;
    }
    Fading::Instance->FadingIn(nullptr, std::move(afterFade));
}

void StartGameAfterFade() {
    if (GameManager::Instance) GameManager::Instance->StartGame();
}

}  // namespace

void PopupInGame::Reflect(eng::FieldVisitor& v) {
    v("levelText", levelText);
    v("videoBtnToUpdateState", videoBtnToUpdateState);
    v("keyPanel", keyPanel);
    v("keySlots", keySlots);
    v("btnBack", btnBack);
    v("btnRestart", btnRestart);
    v("btnSkip", btnSkip);
    v("btnEndGame", btnEndGame);
}

void PopupInGame::OnCreate() {
    PopupBase::OnCreate();
    if (CustomButton* b = btnBack.get()) b->onClick.AddListener([this] { OnClickBtnBack(); });
    if (CustomButton* b = btnRestart.get()) b->onClick.AddListener([this] { OnClickBtnRestart(); });
    if (CustomButton* b = btnSkip.get()) b->onClick.AddListener([this] { OnClickBtnSkip(); });
    if (CustomButton* b = btnEndGame.get()) b->onClick.AddListener([this] { OnClickBtnEndGame(); });
}

void PopupInGame::OnShowing() {
    *_skipGranted = false;
    if (AdManager::Instance) {
        eng::Ref<PopupInGame> self(this);
        AdManager::Instance->updateVideoBtns.Add(this, kUpdateVideoBtn, [self] {
            if (self) self->UpdateVideoBtn();
        });
    }
    if (eng::Text* label = levelText.get()) label->SetText(std::to_string(GameBase::CurrentLevel()));
    if (eng::GameObject* panel = keyPanel.get()) {
        const bool show = GameBase::ShowKeyPanelOnInGame();
        if (eng::GameObject* slots = keySlots.get()) slots->SetActive(show);
        if (show) {
            panel->SetActive(true);
            *_layingOutPanel = true;
            UpdateKeyPanel();
            *_layingOutPanel = false;
        } else {
            panel->SetActive(false);
        }
    }
}

void PopupInGame::OnHiding() {
    if (AdManager::Instance) AdManager::Instance->updateVideoBtns.Remove(this, kUpdateVideoBtn);
}

void PopupInGame::UpdateKeyPanel() {
    eng::GameObject* panel = keyPanel.get();
    if (!panel) return;
    const int keys = GameBase::CollectedKey();
    const bool pop = !*_layingOutPanel && panel->activeInHierarchy();
    for (size_t i = 0; i < panel->childCount(); ++i) {
        eng::GameObject* icon = panel->child(i);
        const bool filled = static_cast<int>(i) < keys;
        const bool appears = filled && !icon->activeSelf();
        icon->SetActive(filled);
        eng::Tweens::Kill(icon);
        icon->transform().SetLocalScale({1, 1, 1});
        if (appears && pop) {
            icon->transform().SetLocalScale({kKeyPopFrom, kKeyPopFrom, 1});
            eng::DOScale(icon->transform(), 1.0f, kKeyPopSeconds)->SetEase(eng::Ease::OutBack);
        }
    }
}

void PopupInGame::UpdateVideoBtn() {
    if (CustomButton* b = videoBtnToUpdateState.get())
        b->UpdateContent(AdManager::Instance && AdManager::Instance->AdRewardIsLoaded, true);
}

void PopupInGame::OnClickBtnBack() {
    if (!GameManager::IsPlaying()) return;
    SetState(GameState::STOP);
    if (AdManager* ads = AdManager::Instance.get()) {
        ads->allowShowBanner = false;
        ads->HideBanner();
    }
    FadeIn(nullptr);
}

void PopupInGame::OnClickBtnRestart() {
    if (!GameManager::IsPlaying()) return;
    SetState(GameState::STOP);
    if (LevelManager* levels = LevelManager::Instance.get()) {
        if (levels->actionsOnForeceRestart.listenerCount() > 0) {
            levels->actionsOnForeceRestart.Invoke();
            levels->actionsOnForeceRestart.RemoveAllListeners();
        }
    }
    FadeIn(StartGameAfterFade);
}

void PopupInGame::OnClickBtnSkip() {
    if (!GameManager::IsPlaying() || !AdManager::Instance) return;
    std::string mapName;
    if (LevelManager::Instance && LevelManager::Instance->currentLevel)
        mapName = LevelManager::Instance->currentLevel->gameObject()->name();
    AnalyticsManager::LogEventLevelSkipped(GameBase::CurrentLevel(), mapName);
    // The handler outlives a hidden HUD (a video closed early leaves it for the next reward), but
    // not the HUD itself.
    eng::Ref<PopupInGame> self(this);
    AdManager::Instance->adsRewardCallback.Add(this, kOnRewardCallback, [self] {
        if (self) self->OnRewardCallback();
    });
    AdManager::Instance->ShowVideo();
}

void PopupInGame::OnRewardCallback() {
    // One skip per showing: a second grant before the fade has rebuilt the game would skip twice.
    if (*_skipGranted) return;
    *_skipGranted = true;
    GameBase::SetCurrentLevel(eng::SaturatingAdd(GameBase::CurrentLevel(), 1));  // never wraps
    FadeIn(StartGameAfterFade);
    if (AdManager::Instance) AdManager::Instance->adsRewardCallback.Remove(this, kOnRewardCallback);
}

void PopupInGame::OnClickBtnEndGame() {
    if (GameManager::Instance) GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Car);
}
