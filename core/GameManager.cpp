/*
 * Runs a level through prepare, play and end, fits the camera to the screen, and publishes the
 * game's state for dumps. OnCreate registers the instance, places the camera and adds the dump
 * sections; OnStart then prepares the first game. PrepareGame, StartGame and EndGame each set the
 * state before telling LevelManager and then UiManager, so code reached through those two already
 * sees the new phase. EndGame also records the result in a file-level variable, which the dump
 * reads and PrepareGame clears. A missing level or UI manager is logged and skipped, and the rest
 * of the step still runs.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "core/FxManager.h"
#include "core/GameBase.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "gameplay/BaseballBat.h"
#include "gameplay/BearTrap.h"
#include "gameplay/Bomb.h"
#include "gameplay/BreakbleBrick.h"
#include "gameplay/Character.h"
#include "gameplay/DeathZone.h"
#include "gameplay/Key.h"
#include "gameplay/Money.h"
#include "gameplay/Pin.h"
#include "gameplay/PinDynamic.h"
#include "gameplay/Police.h"
#include "gameplay/TargetCar.h"
#include "gameplay/TargetChest.h"
#include "gameplay/TargetCombat.h"
#include "gameplay/TargetGirl.h"
#include "gameplay/TargetPower.h"
#include "gameplay/ThornTrap.h"
#include "services/AnalyticsManager.h"
#include "ui/UiManager.h"

namespace {

// Screens taller than this ratio get the tall-phone camera offset; from 1.0 up to it the 16:9 one.
constexpr float kTallScreenRatio = 1.1f;
constexpr float kWideScreenRatio = 1.0f;
// Z parts of the camera group's Translate: they shift it from its authored place rather than set a
// depth.
constexpr float kTallScreenCameraDepth = -7.0f;
constexpr float kStandardScreenCameraDepth = -3.0f;

// Empty when there is no manager or no level; the dump turns that into null, while the log and
// analytics calls receive it as is.
std::string CurrentLevelObjectName() {
    if (!LevelManager::Instance || !LevelManager::Instance->currentLevel) return "";
    return LevelManager::Instance->currentLevel->gameObject()->name();
}

nlohmann::json Position(const eng::GameObject* g) {
    const eng::Vec3 p = g->transform().position();
    return nlohmann::json::array({p.x, p.y, p.z});
}

// The sections this class adds to the runner's state dumps.
const char* const kDumpSections[] = {"state",  "endGame", "level",   "coins",  "characters",
                                     "police", "pins",    "targets", "hazards"};

// The end of the level being played: none until EndGame acts, cleared when a level is prepared.
struct LastEnd {
    // Needed because `type` defaults to WIN: without this flag a level still in play would be
    // dumped as won.
    bool ended = false;
    EndGameType type = EndGameType::WIN;
    WinType winType = WinType::Car;
};
LastEnd gLastEnd;

// Appends {kind, name, position} for every component T of the level, plus `extra` fields.
template <class T, class Extra>
void DumpParts(nlohmann::json& out, Level* level, const char* kind, Extra extra) {
    for (T* t : level->gameObject()->GetComponentsInChildren<T>()) {
        nlohmann::json entry{
            {"kind", kind}, {"name", t->gameObject()->name()}, {"position", Position(t->gameObject())}};
        // The extra fields go in before the push, because the entry is moved from afterwards.
        extra(*t, entry);
        out.push_back(std::move(entry));
    }
}
template <class T>
void DumpParts(nlohmann::json& out, Level* level, const char* kind) {
    DumpParts<T>(out, level, kind, [](T&, nlohmann::json&) {});
}

// A name added here must also stand in kDumpSections, since OnDestroy removes sections by that
// list. The lambdas capture nothing and look up the manager and level when they are called, so a
// dump follows a change of level without registering again.
void AddDumpSections() {
    eng::StateDump::AddSection("state", [] {
        GameManager* gm = GameManager::Instance.get();
        return gm ? nlohmann::json(ToString(gm->currentGameState)) : nlohmann::json(nullptr);
    });
    eng::StateDump::AddSection("endGame", [] {
        // Wrapped in json so that both returns have the same type, which the lambda's deduced
        // return type requires.
        if (!gLastEnd.ended) return nlohmann::json(nullptr);
        nlohmann::json out{{"type", ToString(gLastEnd.type)}};
        // A loss dumps null here, since the stored win type is then only the filler value callers
        // pass.
        out["winType"] = gLastEnd.type == EndGameType::WIN ? nlohmann::json(ToString(gLastEnd.winType))
                                                           : nlohmann::json(nullptr);
        return out;
    });
    eng::StateDump::AddSection("pins", [] {
        // Starting from an explicit array makes a level without pins, or no level at all, come out
        // as [] instead of null. The other list sections do the same.
        nlohmann::json out = nlohmann::json::array();
        if (Level* level = LevelManager::Current())
            for (Pin* p : level->gameObject()->GetComponentsInChildren<Pin>()) {
                nlohmann::json entry{{"name", p->gameObject()->name()},
                                     {"kind", ToString(p->type)},
                                     {"state", ToString(p->state)},
                                     {"position", Position(p->gameObject())}};
                // Only a PinDynamic has an axis, so for other pins the key is absent, not null.
                if (auto* dynamic = dynamic_cast<PinDynamic*>(p))
                    entry["axis"] = ToString(dynamic->pinDynamicType);
                out.push_back(std::move(entry));
            }
        return out;
    });
    eng::StateDump::AddSection("targets", [] {
        nlohmann::json out = nlohmann::json::array();
        if (Level* level = LevelManager::Current()) {
            // Entries are grouped by kind in the order of these calls, not by their order in the
            // level.
            DumpParts<TargetCar>(out, level, "Car");
            DumpParts<TargetGirl>(out, level, "Girl",
                                  [](TargetGirl& g, nlohmann::json& e) { e["state"] = ToString(g.state); });
            DumpParts<TargetPower>(out, level, "Door",
                                   [](TargetPower& d, nlohmann::json& e) { e["opened"] = d.isOpened(); });
            DumpParts<TargetChest>(out, level, "Chest",
                                   [](TargetChest& c, nlohmann::json& e) { e["opened"] = c.isOpened(); });
            DumpParts<TargetCombat>(out, level, "Combat");
        }
        return out;
    });
    eng::StateDump::AddSection("hazards", [] {
        nlohmann::json out = nlohmann::json::array();
        if (Level* level = LevelManager::Current()) {
            // The kind labels belong to the dump and need not match class names: a DeathZone is
            // written as KillZone and a BreakbleBrick as BreakableBrick.
            DumpParts<Bomb>(out, level, "Bomb");
            DumpParts<ThornTrap>(out, level, "ThornTrap");
            DumpParts<BearTrap>(out, level, "BearTrap");
            DumpParts<BreakbleBrick>(out, level, "BreakableBrick");
            DumpParts<DeathZone>(out, level, "KillZone");
            DumpParts<BaseballBat>(out, level, "BaseballBat");
            DumpParts<Money>(out, level, "Money");
            DumpParts<Key>(out, level, "Key");
        }
        return out;
    });
    eng::StateDump::AddSection("level", [] {
        nlohmann::json out;
        // The number comes from the stored progress, so it is present even without a level;
        // template and type are then null and bonusMoney is 0.
        out["number"] = GameBase::CurrentLevel();
        const std::string object = CurrentLevelObjectName();
        out["template"] = object.empty() ? nlohmann::json(nullptr) : nlohmann::json(object);
        Level* level = LevelManager::Current();
        out["type"] = level ? nlohmann::json(ToString(level->type)) : nlohmann::json(nullptr);
        out["bonusMoney"] = level ? level->bonusMoney : 0;
        return out;
    });
    eng::StateDump::AddSection("coins", [] { return nlohmann::json(GameBase::TotalCoins()); });
    eng::StateDump::AddSection("characters", [] {
        nlohmann::json out = nlohmann::json::array();
        if (Level* level = LevelManager::Current())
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
        if (Level* level = LevelManager::Current())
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
    // A reflected starting value does not last: OnStart reaches PrepareGame, which sets PREPARE.
    v("currentGameState", currentGameState);
    v("mainCameraGroup", mainCameraGroup);
    v("shopConfig", shopConfig);
    v("enableDebugMode", enableDebugMode);
    v("allowMovingPin", allowMovingPin);
}

float GameManager::ScreenRatio(int screenWidth, int screenHeight) {
    // Multiplies before dividing, in floating point, so 1080x1920 gives exactly 17280 / 17280 = 1
    // and 1080x2400 gives 21600 / 17280 = 1.25. The width must not be zero; both callers check
    // that first.
    return static_cast<float>(screenHeight * 9) / static_cast<float>(screenWidth * 16);
}

float GameManager::FittedOrthographicSize(float authoredSize, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return authoredSize;
    // At 1080x2400 an authored size of 5 becomes 5 * 1.25 = 6.25. A wide screen such as 1920x1080
    // has a ratio of about 0.32, which the max raises to 1, so the size stays 5.
    return authoredSize * std::max(1.0f, ScreenRatio(screenWidth, screenHeight));
}

void GameManager::FitCameraWidth() {
    // The size is recorded before the camera is looked up, so with no camera OnLateUpdate does not
    // retry every frame, only after the next change of size.
    const int width = eng::World::Get().screenWidth();
    const int height = eng::World::Get().screenHeight();
    *_fittedWidth = width;
    *_fittedHeight = height;
    eng::Camera* camera =
        mainCameraGroup ? mainCameraGroup->GetComponentInChildren<eng::Camera>(true) : nullptr;
    if (!camera) return;
    // Captured once, before the first fit overwrites it. Reading the camera's size on each refit
    // would compound the factor: 5 would become 6.25, then 7.8125 on a second fit at ratio 1.25.
    if (*_authoredOrthographicSize <= 0) *_authoredOrthographicSize = camera->orthographicSize;
    camera->orthographicSize = FittedOrthographicSize(*_authoredOrthographicSize, width, height);
}

void GameManager::OnLateUpdate() {
    const eng::World& world = eng::World::Get();
    // Refits the view size only; the position offsets are not applied again.
    if (world.screenWidth() != *_fittedWidth || world.screenHeight() != *_fittedHeight) FitCameraWidth();
}

void GameManager::OnCreate() {
    Instance = this;
    // The request can only switch debug mode on; without it the value set on the component stands.
    if (debugModeRequested) enableDebugMode = true;
    PlaceCameraForScreen();
    AddDumpSections();
}

void GameManager::OnDestroy() {
    // Instance reads as none once its object is destroyed, so either test means no other manager
    // has taken over. If one has, the sections stay, because it uses the same names.
    if (Instance.get() == this || !Instance)
        for (const char* section : kDumpSections)
            eng::StateDump::RemoveSection(section);
}

void GameManager::PlaceCameraForScreen() {
    const int width = eng::World::Get().screenWidth();
    const int height = eng::World::Get().screenHeight();
    // Checked before ScreenRatio, which divides by the width.
    if (width <= 0 || height <= 0) {
        eng::Log::Error("GameManager: the screen is " + std::to_string(width) + "x" + std::to_string(height) +
                        "; the camera stays where it is");
        return;
    }
    const float ratio = ScreenRatio(width, height);
    std::ostringstream line;
    line << "screenRatio " << ratio;
    eng::Log::Info(line.str());
    // Tall phones used to lose the side walls (and half the robber at 20:9): on top of the offsets
    // below, the view widens to the level's whole width.
    FitCameraWidth();

    if (ratio < kWideScreenRatio) return;  // wider than 16:9: the authored placement fits
    if (!mainCameraGroup) {
        eng::Log::Error("GameManager: no mainCameraGroup to move for the screen's shape");
        return;
    }
    if (!gameConfig) {
        eng::Log::Error("GameManager: no gameConfig with the camera offsets for the screen's shape");
        return;
    }
    // With the default config, 1080x2400 (1.25) moves the group by 0.75 in y and -7 in z, and
    // 1080x1920 (1.0) by 0.5 and -3. A ratio of exactly 1.1 takes the second branch. The moves add
    // to the current position, so this must run once per manager, as it does from OnCreate.
    if (ratio > kTallScreenRatio)
        mainCameraGroup->transform().Translate({0, gameConfig->iPhoneXCamPosY, kTallScreenCameraDepth});
    else
        mainCameraGroup->transform().Translate(
            {0, gameConfig->iPhone7PlusCamPosY, kStandardScreenCameraDepth});
}

void GameManager::OnStart() {
    // Written on each start, before PrepareGame, so the level and the home popup are prepared with
    // the first outfit and car skin already owned.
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
    // Back to the defaults, so the endGame section reads null until the new level ends.
    gLastEnd = {};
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
    // Read before the managers run, so the log line and the analytics event below carry the same
    // number and name.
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
    // Reached on every start of level 1 or 5, replays included; nothing here tracks whether the
    // event was sent before.
    if (level == 1)
        AnalyticsManager::LogEventOnFirstStartLevel1();
    else if (level == 5)
        AnalyticsManager::LogEventOnFirstStartLevel5();
}

void GameManager::EndGame(EndGameType type, bool forceEndGame, WinType winType) {
    // The first result stands: if a win and a loss arrive together, the later call returns here. A
    // forced call passes, replaces the recorded result and repeats every step below, analytics
    // included.
    if (currentGameState == GameState::STOP && !forceEndGame) return;
    // Set before the managers are told, so an unforced EndGame call made from inside their
    // handlers is ignored.
    currentGameState = GameState::STOP;
    gLastEnd = {true, type, winType};
    eng::Log::Info(std::string("EndGame ") + ToString(type) +
                   (type == EndGameType::WIN ? std::string(" ") + ToString(winType) : std::string()) +
                   (forceEndGame ? " (forced)" : ""));
    // A short confetti burst over the level celebrates a win before the end popup comes up.
    if (type == EndGameType::WIN && FxManager::Instance) {
        // The level may be absent; the effect then gets a null parent.
        Level* current = LevelManager::Current();
        FxManager::Instance->SpawnFxWinCelebration(current ? &current->transform() : nullptr);
    }
    if (LevelManager::Instance)
        LevelManager::Instance->OnEndGame(type);
    else
        eng::Log::Error("GameManager.EndGame: no LevelManager in the scene");
    // Undoes the 1.15 set by StartGame. PrepareGame does not touch the time scale, so the return
    // to normal speed depends on this line.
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
