#include "gameplay/Character.h"

#include <exception>
#include <string>

#include "core/Fading.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

void Character::Reflect(eng::FieldVisitor& v) {
    v("IsRescued", IsRescued);
    v("IsAlive", IsAlive);
    v("IsMainCharacter", IsMainCharacter);
    v("allowMovingAtStart", allowMovingAtStart);
    v("allowMoving", allowMoving);
    v("currentMovingDirection", currentMovingDirection);
    v("defaultSpeed", defaultSpeed);
    v("state", state);
}

Level* Character::OwnerLevel() const {
    return GetComponentInParent<Level>(true);
}

void Character::OnCreate() {
    if (!IsMainCharacter) return;
    if (Level* level = OwnerLevel()) level->mainCharacter = this;
}

void Character::OnStart() {
    _rigid = GetComponent<eng::Rigidbody2D>();
    OnPrepareGame();
}

void Character::OnPrepareGame() {
    allowMoving = allowMovingAtStart;
    if (Level* level = OwnerLevel())
        level->OnAddOnCharacterToCharacterList(this);
    else
        eng::Log::Error("Character " + name() + " is not inside a level");
    // The first character prepared after a screen cover lifts it; without a fader there is no
    // cover to lift.
    if (Fading::Instance) {
        try {
            Fading::Instance->FadingOut();
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("ERROR while FadingOut: ") + e.what());
        }
    }
    gameObject()->SetActive(true);
    StopMoving(false);
}

void Character::OnUpdate() {
    if (!GameManager::Instance || GameManager::Instance->currentGameState != GameState::PLAYING) return;
    if (!allowMoving) return;
    const float step = eng::Time::deltaTime() * defaultSpeed;
    const float dx = currentMovingDirection == MovingDirection::LEFT ? -step : step;
    transform().Translate({dx, 0, 0});
}

void Character::OnChangeMovingDirection(MovingDirection movingDirection, bool allowMovingNow) {
    if (GameManager::Instance && GameManager::Instance->currentGameState == GameState::STOP) return;
    if (!IsLiving() || !IsRescued) return;
    currentMovingDirection = movingDirection;
    allowMoving = allowMovingNow;
    eng::Log::Info("Character " + name() + " heads " + ToString(movingDirection) +
                   (allowMovingNow ? " walking" : " standing"));
}

void Character::StopMoving(bool /*playScareAnimation*/) {
    if (!allowMoving) return;
    allowMoving = false;
    if (_rigid && _rigid->hasBody()) _rigid->SetVelocity({0, _rigid->velocity().y});
}

void Character::OnDeath(int /*forceAnim*/) {
    if (!IsLiving()) return;
    state = LivingObjectState::DEATH;
    IsAlive = false;
    allowMoving = false;
    eng::Log::Info("Character " + name() + " died");
    if (Level* level = OwnerLevel()) level->OnOneCharacterDeath();
}

void Character::OnEndGame(EndGameType type) {
    if (type != EndGameType::WIN) return;
    StopMoving(false);
    eng::Log::Info("Character " + name() + " celebrates");
}
