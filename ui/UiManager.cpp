#include "ui/UiManager.h"

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"

void UiManager::OnCreate() {
    Instance = this;
    if (eng::Button* b = btnPlay.get())
        b->onClick.AddListener([] {
            if (GameManager::Instance) GameManager::Instance->StartGame();
        });
    if (eng::Button* b = btnEndGame.get())
        b->onClick.AddListener([] {
            if (GameManager::Instance) GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Car);
        });
}

void UiManager::Show(const std::string& popup, const std::string& detail) {
    *_shownPopup = popup;
    eng::Log::Info("UiManager: show " + popup + (detail.empty() ? "" : " " + detail));
    if (eng::GameObject* home = popupHome.get()) home->SetActive(popup == "popupHome");
    if (eng::GameObject* hud = popupInGame.get()) hud->SetActive(popup == "popupInGame");
}

void UiManager::OnPrepareGame() {
    eng::Log::Info("UiManager: hide popupInGame, popupEndGameWIN, popupEndGameLOSE");
    Show("popupHome");
}

void UiManager::OnStartGame() {
    eng::Log::Info("UiManager: hide popupHome");
    Show("popupInGame");
}

void UiManager::OnEndGame(EndGameType type, WinType winType) {
    eng::Tween::Sequence()
        ->AppendInterval(kEndPopupDelay)
        .AppendCallback([this, type, winType] {
            eng::Log::Info("UiManager: hide popupInGame");
            if (type == EndGameType::LOSE)
                Show("popupEndGameLOSE");
            else if (GameBase::CollectedKey() < kKeysForChestRoom)
                Show("popupEndGameWIN", std::string("winType ") + ToString(winType));
            else
                Show("popupChestRoom", std::string("winType ") + ToString(winType));
        })
        .SetLink(*this);
}
