// The game's managers registered but idle (their object stays inactive, so their own hooks do
// not run) and a level in play: what gameplay tests build their characters, pins and police in.
#pragma once

#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/core/GameObject.h"
#include "tests/support/FreshState.h"

namespace testsupport {

// Clears the store and caches and the managers' instances (before and after each test).
inline void ResetManagers() {
    ResetStoreAndCaches();
    GameManager::Instance.Reset();
    SoundManager::Instance.Reset();
    LevelManager::Instance.Reset();
}

struct IdleManagers {
    GameManager* gm = nullptr;
    eng::GameObject* levelObject = nullptr;
    Level* level = nullptr;
};

// Creates "SYSTEM" (inactive) with GameManager (PLAYING), SoundManager (no clips: requests are
// logged) and LevelManager, and a "Level" object whose Level is the current one. Needs a world.
inline IdleManagers StartIdleManagers() {
    IdleManagers m;
    eng::GameObject* system = eng::GameObject::Create("SYSTEM");
    system->SetActive(false);
    m.gm = system->AddComponent<GameManager>();
    GameManager::Instance = m.gm;
    SoundManager::Instance = system->AddComponent<SoundManager>();
    LevelManager::Instance = system->AddComponent<LevelManager>();
    m.gm->currentGameState = GameState::PLAYING;
    m.levelObject = eng::GameObject::Create("Level");
    m.level = m.levelObject->AddComponent<Level>();
    LevelManager::Instance->currentLevel = m.level;
    return m;
}

}  // namespace testsupport
