/*
 * Turns the player's level number into a level on screen, wearing the selected outfit and car
 * skin. OnPrepareGame retires the old level, finds a template through the art set's order,
 * instantiates it and makes it currentLevel. Only then does it call the level's own OnPrepareGame,
 * which comes back here through PreparePlayer and PrepareCar; PreparePlayer needs currentLevel to
 * be set by that time. When an outfit or car template does not load, the character or car already
 * in the level stays in use.
 */
#include "core/LevelManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "engine/content/ContentPaths.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "gameplay/Character.h"

namespace {

// Seconds a replaced level or character stays (inactive) before it is destroyed.
constexpr float kReplacedObjectLifetime = 1.0f;

// Replaces the first "{0}" only, 3 being the length of that placeholder: "Level_OP2_{0}" with 12
// gives "Level_OP2_12". A pattern without it comes back unchanged.
std::string FormatPattern(const std::string& pattern, int number) {
    std::string out = pattern;
    const auto at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, std::to_string(number));
    return out;
}

std::string FormatEuler(eng::Vec3 e) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", e.x, e.y, e.z);
    return text;
}

}  // namespace

void LevelManager::Reflect(eng::FieldVisitor& v) {
    v("currentLevel", currentLevel);
    v("levelLoopingConfig", levelLoopingConfig);
    v("levelLoopingConfigOP2", levelLoopingConfigOP2);
    v("levelLoopingConfigOP3", levelLoopingConfigOP3);
}

void LevelManager::OnCreate() {
    // The manager created last takes over Instance.
    Instance = this;
}

// Art set 3 is tested first and so wins when both flags are set. CurrentOrder must test in the
// same sequence, or names from one set would be paired with the level order of another.
std::string LevelManager::LevelNamePattern() {
    if (GameBase::UsingSimpleThemeType3()) return "Level_OP3_{0}";
    if (GameBase::UsingSimpleTheme()) return "Level_OP2_{0}";
    return "Level_{0}";
}

LevelLoopingConfig* LevelManager::CurrentOrder() const {
    if (GameBase::UsingSimpleThemeType3()) return levelLoopingConfigOP3.get();
    if (GameBase::UsingSimpleTheme()) return levelLoopingConfigOP2.get();
    return levelLoopingConfig.get();
}

std::optional<int> LevelManager::ChooseTemplateNumber(LevelLoopingConfig& order, int levelNumber) {
    if (levelNumber <= order.levelIdBeforeLoop) return levelNumber;
    if (order.shuffledLevels.empty()) {
        eng::Log::Error("LevelManager: the loop order of " + order.assetName + " is empty; rebuilding it");
        order.ShuffleLevels();
        if (order.shuffledLevels.empty()) {
            eng::Log::Error("LevelManager: " + order.assetName +
                            " has no level left to loop over (levelIdBeforeLoop " +
                            std::to_string(order.levelIdBeforeLoop) + ", every level excluded)");
            return std::nullopt;
        }
    }
    const int count = static_cast<int>(order.shuffledLevels.size());
    // C++ remainders keep the sign of the dividend, so adding count keeps the index within
    // 0..count-1 even for a negative number. With 10 entries, level 23 picks index 3.
    const int index = ((levelNumber % count) + count) % count;
    // Copied by value because the reshuffle below clears and refills the list; a reference would
    // no longer give the level that was picked.
    const int picked = order.shuffledLevels[static_cast<size_t>(index)];
    // The reshuffle only changes the levels that come after this one.
    if (picked == count - 1) order.ShuffleLevels();
    return picked;
}

std::shared_ptr<eng::GameObject> LevelManager::PrepareLevel() {
    const int levelNumber = GameBase::CurrentLevel();
    const std::string pattern = LevelNamePattern();
    LevelLoopingConfig* order = CurrentOrder();
    if (!order) {
        eng::Log::Error("LevelManager: no level order is set for the level art " + pattern);
        return nullptr;
    }
    const std::optional<int> templateNumber = ChooseTemplateNumber(*order, levelNumber);
    if (!templateNumber) return nullptr;
    const std::string templateName = FormatPattern(pattern, *templateNumber);
    std::shared_ptr<eng::GameObject> levelTemplate = eng::Resources::LoadTemplate(templateName);
    if (levelTemplate) {
        eng::Log::Info("LevelManager: level " + std::to_string(levelNumber) + " loads " + templateName);
        return levelTemplate;
    }
    eng::Log::Error("LevelManager: the level template '" + templateName + "' for level " +
                    std::to_string(levelNumber) + " could not be loaded");
    // A level file that is there but broken must not leave the player an empty board under a
    // cover that never lifts: the level number plays the next template of the art set that loads
    // (the number itself is kept, so winning it moves on as usual). A number with no file at all
    // is a gap in the level catalogue and stays without a level.
    if (eng::ContentPaths::Find("templates/" + templateName + ".json").empty()) return nullptr;
    // At least 1, so the remainder below never divides by zero; a count of 1 leaves no other
    // template to try.
    const int count = std::max(order->levelIdBeforeLoop, 1);
    for (int step = 1; step < count; ++step) {
        // Shifts to 0-based, steps, wraps and shifts back: with template 9 of 10 broken, step 1
        // gives 10 and step 2 gives 1. Stopping before count steps avoids coming back to the
        // broken one. Excluded levels are tried too, since excludeLevels is not consulted here.
        const int other = (*templateNumber - 1 + step) % count + 1;
        const std::string otherName = FormatPattern(pattern, other);
        if (std::shared_ptr<eng::GameObject> stand = eng::Resources::LoadTemplate(otherName)) {
            eng::Log::Error("LevelManager: level " + std::to_string(levelNumber) + " plays " + otherName +
                            " instead of the broken " + templateName);
            return stand;
        }
    }
    eng::Log::Error("LevelManager: no level template of " + pattern + " loads");
    return nullptr;
}

void LevelManager::OnPrepareGame() {
    if (_needFindDebugMap) {
        if (GameManager::Instance && GameManager::Instance->gameConfig)
            _debugMap = GameManager::Instance->gameConfig->debugLevel;
        else
            eng::Log::Error(
                "LevelManager: no GameConfig to look up the debug level in; numbered levels are used");
        // Cleared even when no GameConfig was found, so the lookup is not retried and its error is
        // logged once.
        _needFindDebugMap = false;
    }

    if (Level* old = currentLevel.get()) {
        old->gameObject()->SetActive(false);
        eng::Destroy(old->gameObject(), kReplacedObjectLifetime);
    }
    // The old level lingers for a second before it is destroyed, and its reference would still
    // read as set. Clearing it before loading means that an early return below leaves no current
    // level instead of the retired one.
    currentLevel.Reset();

    eng::GameObject* levelObject = nullptr;
    if (_debugMap) {
        eng::Log::Info("LevelManager: debug level " + _debugMap.name());
        levelObject = eng::Instantiate(_debugMap.get());
    } else {
        std::shared_ptr<eng::GameObject> levelTemplate = PrepareLevel();
        if (!levelTemplate) return;  // nothing new on screen; the game stays in PREPARE
        levelObject = eng::Instantiate(levelTemplate.get());
    }
    if (!levelObject) {
        eng::Log::Error("LevelManager: the level could not be instantiated");
        return;
    }
    Level* level = levelObject->GetComponent<Level>();
    if (!level) {
        eng::Log::Error("LevelManager: the level object " + levelObject->name() +
                        " has no Level on its root");
        eng::DestroyImmediate(levelObject);
        return;
    }
    currentLevel = level;
    levelObject->SetActive(true);
    level->OnPrepareGame();
}

void LevelManager::OnStartGame() {
    Level* level = currentLevel.get();
    if (!level) return;
    Character* mainCharacter = level->mainCharacter.get();
    // PreparePlayer copied these settings from the character it replaced, so a swapped-in outfit
    // starts walking, or stays put, just as the level's own character would have.
    if (mainCharacter && mainCharacter->allowMovingAtStart)
        mainCharacter->OnChangeMovingDirection(mainCharacter->currentMovingDirection, true);
}

void LevelManager::OnEndGame(EndGameType type) {
    if (Level* level = currentLevel.get()) level->OnEndGame(type);
}

void LevelManager::PreparePlayer(int skinIndex, bool needToPrepareForNewGame) {
    Level* level = currentLevel.get();
    if (!level) {
        eng::Log::Error("LevelManager.PreparePlayer: there is no level to put the character in");
        return;
    }
    Character* old = level->mainCharacter.get();
    // Used when the level has no main character: no walking at the start, direction left, speed 5,
    // at the level's origin. An existing character overrides all four.
    bool allowMovingAtStart = false;
    MovingDirection movingDirection = MovingDirection::LEFT;
    float defaultSpeed = 5;
    eng::Vec3 position = level->transform().position();
    if (old) {
        allowMovingAtStart = old->allowMovingAtStart;
        movingDirection = old->currentMovingDirection;
        defaultSpeed = old->defaultSpeed;
        position = old->transform().position();
    } else {
        eng::Log::Error("LevelManager.PreparePlayer: the level " + level->gameObject()->name() +
                        " has no main character; the outfit stands at the level's origin");
    }

    const std::string templateName = "MainCharacter_" + std::to_string(skinIndex);
    std::shared_ptr<eng::GameObject> characterTemplate = eng::Resources::LoadTemplate(templateName);
    if (!characterTemplate) {
        // Keep the character the level has rather than leaving it without one.
        eng::Log::Error("LevelManager.PreparePlayer: the character template '" + templateName +
                        "' could not be loaded; the level keeps its character");
        // No replacement is coming, so the character that stays must get the new-game preparation
        // itself.
        if (old && needToPrepareForNewGame) old->OnPrepareGame();
        return;
    }

    // Retired only once the new template has loaded, and after its settings and position were read
    // above.
    if (old) {
        old->gameObject()->SetActive(false);
        eng::Destroy(old->gameObject(), kReplacedObjectLifetime);
    }
    eng::GameObject* characterObject =
        eng::Instantiate(characterTemplate.get(), position, eng::Quat::Identity(), level->gameObject());
    Character* fresh = characterObject ? characterObject->GetComponent<Character>() : nullptr;
    if (!fresh) {
        eng::Log::Error("LevelManager.PreparePlayer: the template '" + templateName + "' has no Character");
        // The old character is inactive but not yet destroyed, so a reference to it would still
        // read as set; clearing it keeps OnStartGame from setting a retired character walking.
        level->mainCharacter.Reset();
        return;
    }
    level->mainCharacter = fresh;
    // The carried-over settings are written before OnPrepareGame, so the preparation already finds
    // them in place and not the template's own values.
    fresh->allowMovingAtStart = allowMovingAtStart;
    fresh->currentMovingDirection = movingDirection;
    fresh->defaultSpeed = defaultSpeed;
    if (needToPrepareForNewGame) fresh->OnPrepareGame();
}

// Only the model is exchanged: the first child of a temporary copy of the skin template moves
// under the existing car, and the rest of the copy is discarded. The car object itself stays, so
// references to it and its tag remain valid.
void LevelManager::PrepareCar(int skinIndex) {
    eng::GameObject* car = eng::GameObject::FindWithTag("Car");
    if (!car) return;  // a level without a getaway car

    const std::string templateName = "TargetCar_" + std::to_string(skinIndex);
    std::shared_ptr<eng::GameObject> carTemplate = eng::Resources::LoadTemplate(templateName);
    if (!carTemplate) {
        eng::Log::Error("LevelManager.PrepareCar: the car template '" + templateName +
                        "' could not be loaded; the car keeps its model");
        return;
    }
    eng::GameObject* copy = eng::Instantiate(carTemplate.get());
    if (!copy) {
        eng::Log::Error("LevelManager.PrepareCar: the car template '" + templateName +
                        "' could not be instantiated");
        return;
    }
    eng::GameObject* oldModel = car->child(0);
    eng::GameObject* newModel = copy->child(0);
    if (!oldModel || !newModel) {
        eng::Log::Error("LevelManager.PrepareCar: " + std::string(!oldModel ? car->name() : templateName) +
                        " has no model (first child); the car keeps its model");
        // The copy is already in the scene by now, so this exit has to remove it as well.
        eng::Destroy(copy);
        return;
    }
    const eng::Vec3 tempRotation = newModel->transform().eulerAngles();
    const eng::Vec3 localPosition = oldModel->transform().localPosition();
    const eng::Vec3 localScale = oldModel->transform().localScale();
    // Must come before the copy is destroyed, because the model would otherwise still belong to
    // the copy and go with it.
    newModel->SetParent(car, false);
    // Position and scale come from the old model, but the rotation is fixed at -90 degrees about
    // x. The rotation the new model came with is only logged.
    newModel->transform().SetLocal(localPosition, eng::Quat::Euler(-90, 0, 0), localScale);
    eng::Log::Info("tempRotation" + FormatEuler(tempRotation));
    oldModel->SetActive(false);
    eng::Destroy(copy);
}
