#include "ui/UiManager.h"

#include "core/GameBase.h"
#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"

void UiManager::OnCreate() {
    Instance = this;
}

void UiManager::Show(const std::string& popup, const std::string& detail) {
    *_shownPopup = popup;
    eng::Log::Info("UiManager: show " + popup + (detail.empty() ? "" : " " + detail));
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
