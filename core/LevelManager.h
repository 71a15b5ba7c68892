// Chooses, loads and replaces the level for the player's level number, swaps in the worn outfit
// and car skin, and keeps the force-restart hook. Lives on the system object next to GameManager.
//
// Level numbers 1..levelIdBeforeLoop of the art set's order load the template of the same
// number; later numbers walk the order's shuffledLevels, which is reshuffled whenever the entry
// picked equals its count − 1.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/GameTypes.h"
#include "core/Level.h"
#include "core/LevelLoopingConfig.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

class LevelManager : public eng::Component {
    ENG_COMPONENT(LevelManager)

    // The level object in the scene, or none before the first preparation.
    eng::Ref<Level> currentLevel;
    // Level orders: default art, art set 2, art set 3.
    eng::AssetRef<LevelLoopingConfig> levelLoopingConfig;
    eng::AssetRef<LevelLoopingConfig> levelLoopingConfigOP2;
    eng::AssetRef<LevelLoopingConfig> levelLoopingConfigOP3;
    // The debug level is looked up once, at the first preparation.
    bool _needFindDebugMap = true;
    eng::AssetRef<eng::GameObject> _debugMap;

    // Set when a LevelManager is created; reads as none once that one is destroyed.
    static inline eng::Ref<LevelManager> Instance;
    // The level being played (the live manager's currentLevel), or none.
    static Level* Current() { return Instance ? Instance->currentLevel.get() : nullptr; }

    // Handlers that must run when the player restarts a level; the HUD's restart invokes them
    // once and then clears the list. Nothing else clears it.
    eng::Event<> actionsOnForeceRestart;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    // Replaces the level on screen with a fresh copy for the current level number (or the debug
    // level) and prepares it.
    void OnPrepareGame();
    // Sets the main character walking if its level says so.
    void OnStartGame();
    void OnEndGame(EndGameType type);

    // The level template for the current level number, or none (logged) when it cannot be
    // loaded. Loads synchronously, so the new level is in place before PrepareGame goes on.
    std::shared_ptr<eng::GameObject> PrepareLevel();
    // Replaces the level's main character with outfit `skinIndex` at the same place, keeping its
    // walking settings; prepares the new one for a new game when asked.
    void PreparePlayer(int skinIndex, bool needToPrepareForNewGame);
    // Replaces the model of the level's getaway car (tagged "Car") with car skin `skinIndex`.
    void PrepareCar(int skinIndex);

    // The template number for level number `levelNumber` in `order`; reshuffles the order when
    // the entry picked equals its count − 1. An empty shuffledLevels is rebuilt first; when even
    // that leaves nothing to loop over the result is empty (logged).
    static std::optional<int> ChooseTemplateNumber(LevelLoopingConfig& order, int levelNumber);
    // "Level_{0}", "Level_OP2_{0}" or "Level_OP3_{0}" for the stored art-set flags.
    static std::string LevelNamePattern();

private:
    // The order for the stored art-set flags, or none.
    LevelLoopingConfig* CurrentOrder() const;
};
