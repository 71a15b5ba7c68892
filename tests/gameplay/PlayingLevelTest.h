// Fixture of the gameplay tests: the gameplay scene in play (state PLAYING, time scale 1.15) with
// an empty level of the test's own as the current level. Every test starts and ends on an empty
// preference store, an empty asset cache and a cleared log.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/FreshState.h"

class PlayingLevelTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        Reset();
        world_ = std::make_unique<eng::World>();
        ASSERT_TRUE(eng::SceneManager::LoadNow("GamePlay", eng::LoadSceneMode::Single));
        world_->Tick(kFrame);
        // The prepared level leaves the stage to the test's own.
        LevelManager::Instance->currentLevel->gameObject()->SetActive(false);
        root_ = eng::GameObject::Create("TestLevel");
        level_ = root_->AddComponent<Level>();
        LevelManager::Instance->currentLevel = level_;
        GameManager::Instance->StartGame();
        eng::Log::ClearCapture();
    }
    void TearDown() override {
        world_.reset();
        Reset();
    }
    static void Reset() {
        testsupport::ResetStoreAndCaches();
        eng::Audio::DrainPlayed();
    }

    // Frames of 1/60 s.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            world_->Tick(kFrame);
    }

    std::unique_ptr<eng::World> world_;
    eng::GameObject* root_ = nullptr;
    Level* level_ = nullptr;
};
