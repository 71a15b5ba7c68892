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
#include "gameplay/Character.h"
#include "gameplay/Police.h"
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

nlohmann::json Position(const eng::GameObject* g) {
    const eng::Vec3 p = g->transform().position();
    return nlohmann::json::array({p.x, p.y, p.z});
}

Level* CurrentLevel() {
    return LevelManager::Instance ? LevelManager::Instance->currentLevel.get() : nullptr;
}

// The sections this class adds to the runner's state dumps.
const char* const kDumpSections[] = {"state", "level", "coins", "characters", "police"};

void AddDumpSections() {
    eng::StateDump::AddSection("state", [] {
        GameManager* gm = GameManager::Instance.get();
        return gm ? nlohmann::json(ToString(gm->currentGameState)) : nlohmann::json(nullptr);
    });
    eng::StateDump::AddSection("level", [] {
        nlohmann::json out;
        out["number"] = GameBase::CurrentLevel();
        const std::string object = CurrentLevelObjectName();
        out["template"] = object.empty() ? nlohmann::json(nullptr) : nlohmann::json(object);
        Level* level = CurrentLevel();
        out["type"] = level ? nlohmann::json(ToString(level->type)) : nlohmann::json(nullptr);
        out["bonusMoney"] = level ? level->bonusMoney : 0;
        return out;
    });
    eng::StateDump::AddSection("coins", [] { return nlohmann::json(GameBase::TotalCoins()); });
    eng::StateDump::AddSection("characters", [] {
        nlohmann::json out = nlohmann::json::array();
        if (Level* level = CurrentLevel())
            for (Character* c : level->gameObject()->GetComponentsInChildren<Character>()) {
                out.push_back({{"name", c->gameObject()->name()},
                               {"tag", c->gameObject()->tag()},
                               {"state", ToString(c->state)},
                               {"rescued", c->IsRescued},
                               {"allowMoving", c->allowMoving},
                               {"main", c->IsMainCharacter},
                               {"position", Position(c->gameObject())}});
            }
        return out;
    });
    eng::StateDump::AddSection("police", [] {
        nlohmann::json out = nlohmann::json::array();
        if (Level* level = CurrentLevel())
            for (Police* p : level->gameObject()->GetComponentsInChildren<Police>()) {
                out.push_back({{"name", p->gameObject()->name()},
                               {"tag", p->gameObject()->tag()},
                               {"state", ToString(p->state)},
                               {"position", Position(p->gameObject())}});
            }
        return out;
    });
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
    AddDumpSections();
}

void GameManager::OnDestroy() {
    if (Instance.get() == this || !Instance)
        for (const char* section : kDumpSections)
            eng::StateDump::RemoveSection(section);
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
