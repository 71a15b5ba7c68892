#include "ui/PopupInGame.h"

#include <string>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Saturate.h"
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
        if (GameBase::ShowKeyPanelOnInGame()) {
            panel->SetActive(true);
            UpdateKeyPanel();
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
    for (size_t i = 0; i < panel->childCount(); ++i)
        panel->child(i)->SetActive(static_cast<int>(i) < keys);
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
