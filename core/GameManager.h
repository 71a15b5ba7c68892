// The game's state machine and its three steps: prepare (a fresh copy of the level behind the
// home popup), start (play runs at time scale 1.15) and end (a win or a loss, acted on once
// unless forced). Lives on the system object "SYSTEM" of the gameplay scene; gameplay objects
// ask `Instance->currentGameState` whether play is running, and every end of a level goes
// through EndGame.
#pragma once

#include "core/GameConfig.h"
#include "core/GameTypes.h"
#include "core/ShopConfig.h"
#include "core/SoundType.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class GameManager : public eng::Component {
    ENG_COMPONENT(GameManager)

    // Set when a GameManager is created; reads as none once that one is destroyed.
    static inline eng::Ref<GameManager> Instance;

    eng::AssetRef<GameConfig> gameConfig;
    GameState currentGameState = GameState::PREPARE;
    // Parent of the main camera, moved once for tall screens.
    eng::Ref<eng::GameObject> mainCameraGroup;
    eng::AssetRef<ShopConfig> shopConfig;
    // Shows the home screen's debug button and the frame-rate overlay. Off in the shipped game;
    // developers and tests turn it on with the command line's --debug.
    bool enableDebugMode = false;
    // Set by --debug before the scene loads: every GameManager created then runs in debug mode.
    static inline bool debugModeRequested = false;
    // Set on touch-down by the swipe trail, cleared by the pin that takes the touch.
    bool allowMovingPin = false;

    // True when a GameManager exists and its level is being played.
    static bool IsPlaying() { return Instance && Instance->currentGameState == GameState::PLAYING; }

    // Time scale while a level is played.
    static constexpr float kPlayingTimeScale = 1.15f;

    void Reflect(eng::FieldVisitor& v) override;
    // Registers Instance and places the camera for the screen's shape.
    void OnCreate() override;
    // Marks outfit 1 and car skin 1 as owned and prepares the first game.
    void OnStart() override;
    void OnDestroy() override;

    void PrepareGame();
    void StartGame();
    // `winType` only matters for a win; callers pass WinType::Car for a loss.
    void EndGame(EndGameType type, bool forceEndGame, WinType winType);

    // (screen height × 9) / (screen width × 16): 1 for 16:9 portrait, above 1.1 for tall phones.
    static float ScreenRatio(int screenWidth, int screenHeight);
    // The orthographic size that shows the level's whole width on a screen: levels are authored
    // for 9:16 at `authoredSize`, and a taller screen (ratio above 1) would show less than that
    // width, cropping the side walls; its view grows with the ratio so the 9:16 width stays
    // visible (and more of the height shows). Wider screens keep the authored size.
    static float FittedOrthographicSize(float authoredSize, int screenWidth, int screenHeight);

    // Refits the camera when the screen changes shape (a resized window).
    void OnLateUpdate() override;

private:
    void PlaceCameraForScreen();
    // Gives the main camera under mainCameraGroup the fitted size for the current screen.
    void FitCameraWidth();
    eng::Runtime<float> _authoredOrthographicSize{0.0f};
    eng::Runtime<int> _fittedWidth{0};
    eng::Runtime<int> _fittedHeight{0};
    void PlayMusic(SoundType soundType);
};
