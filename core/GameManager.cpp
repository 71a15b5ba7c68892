#include "core/GameManager.h"

#include <sstream>
#include <string>

#include "core/GameBase.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "services/AnalyticsManager.h"
#include "ui/UiManager.h"

namespace {

// Screens taller than this ratio get the tall-phone camera offset; from 1.0 up to it the 16:9 one.
constexpr float kTallScreenRatio = 1.1f;
constexpr float kWideScreenRatio = 1.0f;
constexpr float kTallScreenCameraDepth = -7.0f;
constexpr float kStandardScreenCameraDepth = -3.0f;

std::string CurrentLevelObjectName() {
    if (!LevelManager::Instance || !LevelManager::Instance->currentLevel) return "";
    return LevelManager::Instance->currentLevel->gameObject()->name();
}

nlohmann::json DumpGameState() {
    nlohmann::json out;
    GameManager* gm = GameManager::Instance.get();
    out["state"] = gm ? ToString(gm->currentGameState) : nullptr;
    out["level"] = GameBase::CurrentLevel();
    const std::string levelObject = CurrentLevelObjectName();
    out["levelObject"] = levelObject.empty() ? nlohmann::json(nullptr) : nlohmann::json(levelObject);
    return out;
}

}  // namespace

void GameManager::Reflect(eng::FieldVisitor& v) {
    v("gameConfig", gameConfig);
    v("currentGameState", currentGameState);
    v("mainCameraGroup", mainCameraGroup);
    v("shopConfig", shopConfig);
    v("enableDebugMode", enableDebugMode);
    v("allowMovingPin", allowMovingPin);
}

float GameManager::ScreenRatio(int screenWidth, int screenHeight) {
    return static_cast<float>(screenHeight * 9) / static_cast<float>(screenWidth * 16);
}

void GameManager::OnCreate() {
    Instance = this;
    PlaceCameraForScreen();
    eng::StateDump::AddSection("game", &DumpGameState);
}

void GameManager::OnDestroy() {
    if (Instance.get() == this || !Instance) eng::StateDump::RemoveSection("game");
}

void GameManager::PlaceCameraForScreen() {
    const int width = eng::World::Get().screenWidth();
    const int height = eng::World::Get().screenHeight();
    if (width <= 0 || height <= 0) {
        eng::Log::Error("GameManager: the screen is " + std::to_string(width) + "x" + std::to_string(height) +
                        "; the camera stays where it is");
        return;
    }
    const float ratio = ScreenRatio(width, height);
    std::ostringstream line;
    line << "screenRatio " << ratio;
    eng::Log::Info(line.str());

    if (ratio < kWideScreenRatio) return;  // wider than 16:9: the authored placement fits
    if (!mainCameraGroup) {
        eng::Log::Error("GameManager: no mainCameraGroup to move for the screen's shape");
        return;
    }
    if (!gameConfig) {
        eng::Log::Error("GameManager: no gameConfig with the camera offsets for the screen's shape");
        return;
    }
    if (ratio > kTallScreenRatio)
        mainCameraGroup->transform().Translate({0, gameConfig->iPhoneXCamPosY, kTallScreenCameraDepth});
    else
        mainCameraGroup->transform().Translate(
            {0, gameConfig->iPhone7PlusCamPosY, kStandardScreenCameraDepth});
}

void GameManager::OnStart() {
    GameBase::SetOwnedSkin(1, true);
    GameBase::SetOwnedCarSkin(1, true);
    PrepareGame();
}

void GameManager::PlayMusic(SoundType soundType) {
    if (!SoundManager::Instance) {
        eng::Log::Error("ERROR while PlayBackgroundSound with name: " + SoundTypeName(soundType) +
                        ": no SoundManager in the scene");
        return;
    }
    SoundManager::Instance->PlayBackgroundSound(soundType);
}

void GameManager::PrepareGame() {
    currentGameState = GameState::PREPARE;
    eng::Log::Info("PrepareGame level " + std::to_string(GameBase::CurrentLevel()));
    if (LevelManager::Instance)
        LevelManager::Instance->OnPrepareGame();
    else
        eng::Log::Error("GameManager.PrepareGame: no LevelManager in the scene");
    if (UiManager::Instance)
        UiManager::Instance->OnPrepareGame();
    else
        eng::Log::Error("GameManager.PrepareGame: no UiManager in the scene");
    PlayMusic(SoundType::BG_SOUND_DEFAULT);
}

void GameManager::StartGame() {
    currentGameState = GameState::PLAYING;
    const int level = GameBase::CurrentLevel();
    const std::string levelName = CurrentLevelObjectName();
    eng::Log::Info("StartGame level " + std::to_string(level) + " " + levelName);
    if (LevelManager::Instance)
        LevelManager::Instance->OnStartGame();
    else
        eng::Log::Error("GameManager.StartGame: no LevelManager in the scene");
    if (UiManager::Instance)
        UiManager::Instance->OnStartGame();
    else
        eng::Log::Error("GameManager.StartGame: no UiManager in the scene");
    PlayMusic(SoundType::BG_SOUND_INGAME);
    AnalyticsManager::LogEventLevelStarted(level, levelName);
    eng::Time::SetTimeScale(kPlayingTimeScale);
    if (level == 1)
        AnalyticsManager::LogEventOnFirstStartLevel1();
    else if (level == 5)
        AnalyticsManager::LogEventOnFirstStartLevel5();
}

void GameManager::EndGame(EndGameType type, bool forceEndGame, WinType winType) {
    if (currentGameState == GameState::STOP && !forceEndGame) return;
    currentGameState = GameState::STOP;
    eng::Log::Info(std::string("EndGame ") + ToString(type) +
                   (type == EndGameType::WIN ? std::string(" ") + ToString(winType) : std::string()) +
                   (forceEndGame ? " (forced)" : ""));
    if (LevelManager::Instance)
        LevelManager::Instance->OnEndGame(type);
    else
        eng::Log::Error("GameManager.EndGame: no LevelManager in the scene");
    eng::Time::SetTimeScale(1);
    if (UiManager::Instance)
        UiManager::Instance->OnEndGame(type, winType);
    else
        eng::Log::Error("GameManager.EndGame: no UiManager in the scene");
    const int level = GameBase::CurrentLevel();
    const std::string levelName = CurrentLevelObjectName();
    if (type == EndGameType::LOSE)
        AnalyticsManager::LogEventLevelFailed(level, levelName);
    else
        AnalyticsManager::LogEventLevelCompleted(level, levelName);
}
