/*
 * Referees a running level: each reported death triggers a fresh count of who is still living, and
 * that count decides a win or a loss. Power levels add a second path, where an arrival that fills
 * the crew schedules a delayed recount before the job object is told. Verdicts go out through
 * GameManager, and LevelManager hands the result back to OnEndGame for the characters and
 * officers.
 */
#include "core/Level.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/tween/Sequence.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"

namespace {

// Seconds between an arrival that completes the crew at the power job and the check that they
// are all still standing.
constexpr float kJobPowerCheckDelay = 1.5f;

// Losses and combat wins both pass WinType::Car, so that value alone does not identify an escape
// by car.
void EndTheGame(EndGameType type) {
    if (!GameManager::Instance) {
        eng::Log::Error("Level: no GameManager to end the game");
        return;
    }
    GameManager::Instance->EndGame(type, false, WinType::Car);
}

}  // namespace

void Level::Reflect(eng::FieldVisitor& v) {
    // A component entry's "type" key names the component, so content authors this field as
    // "levelType".
    v("levelType", type);
    v("bonusTime", bonusTime);
    v("mainCharacter", mainCharacter);
    v("charactersInThisLevel", charactersInThisLevel);
    v("policesInThisLevel", policesInThisLevel);
    v("policesInTargetCombat", policesInTargetCombat);
    v("charactersInTargetCombat", charactersInTargetCombat);
    v("charactersDoingJobPower", charactersDoingJobPower);
    v("targetPositionsWhileDoingTargetPower", targetPositionsWhileDoingTargetPower);
    v("editorBox", editorBox);
    v("requireCharacterAmountToCompleteJobPower", requireCharacterAmountToCompleteJobPower);
    v("bonusMoney", bonusMoney);
}

void Level::OnCreate() {
    if (editorBox) editorBox->SetActive(false);
}

int Level::characterStillLivingCount() const {
    int count = 0;
    for (const auto& c : charactersInThisLevel)
        if (c && c->IsLiving()) ++count;
    return count;
}

int Level::policeInTargetCombatStillLivingCount() const {
    int count = 0;
    for (const auto& p : policesInTargetCombat)
        if (p && p->IsLiving()) ++count;
    return count;
}

// Living alone is not enough: a character still waiting to be rescued is left out, so a level can
// be lost while such characters remain.
int Level::LivingRescuedCount(const std::vector<eng::Ref<Character>>& list) {
    int count = 0;
    for (const auto& c : list)
        if (c && c->IsLivingAndRescued()) ++count;
    return count;
}

void Level::OnAddOnCharacterToCharacterList(Character* character) {
    if (!character) return;
    if (std::find(charactersInThisLevel.begin(), charactersInThisLevel.end(), character) !=
        charactersInThisLevel.end())
        return;
    charactersInThisLevel.emplace_back(character);
}

void Level::OnOneCharacterDeath() {
    if (type == LevelType::COMBAT) {
        // A rescued character still fighting inside the combat area keeps the level going.
        if (LivingRescuedCount(charactersInTargetCombat) > 0) return;
        if (LivingRescuedCount(charactersInThisLevel) == 0) EndTheGame(EndGameType::LOSE);
        return;
    }
    // Checked in order: nobody living loses at once, a living main character keeps the level
    // going, and otherwise a rescued companion is needed. With the main character dead and two
    // unrescued survivors, the first count is 2 but the last is 0, so the level is lost.
    if (characterStillLivingCount() == 0) {
        EndTheGame(EndGameType::LOSE);
        return;
    }
    if (mainCharacter && mainCharacter->IsLiving()) return;
    // The main character is gone: only a rescued companion can carry on.
    if (LivingRescuedCount(charactersInThisLevel) == 0) EndTheGame(EndGameType::LOSE);
}

void Level::OnOnePoliceDeath(bool /*isInCombatTarget*/) {
    // The dying officer must already read as not living, or the last death would still count 1 and
    // no win would follow. Officers outside the combat list do not hold the win back.
    const int policeLeft = policeInTargetCombatStillLivingCount();
    eng::Log::Info("OnOnePoliceDeath " + std::to_string(policeLeft));
    if (type == LevelType::COMBAT) {
        if (policeLeft == 0) {
            EndTheGame(EndGameType::WIN);
            eng::Log::Info("OnOnePoliceDeath");
        }
        return;
    }
    if (characterStillLivingCount() == 0) EndTheGame(EndGameType::LOSE);
}

void Level::OnAddingOneCharacterDoingJobPower(Character* character) {
    charactersDoingJobPower.emplace_back(character);
    if (type != LevelType::POWER) return;
    // The size includes arrivals that have since died. With a requirement of 3, the third and
    // fourth arrivals each start a check, so OnCompleteJob can be reached twice.
    if (static_cast<int>(charactersDoingJobPower.size()) < requireCharacterAmountToCompleteJobPower) return;
    // Every qualifying arrival starts its own check; the sequence dies with the level.
    eng::Tween::Sequence()
        ->AppendInterval(kJobPowerCheckDelay)
        .AppendCallback([this] { CheckJobPowerDone(); })
        .SetLink(*this);
}

void Level::CheckJobPowerDone() {
    // Counts again because someone may have died during the delay. If one of 3 required characters
    // has, 2 < 3 ends this check, and a fourth arrival starts another.
    if (LivingRescuedCount(charactersDoingJobPower) < requireCharacterAmountToCompleteJobPower) return;
    if (!targetPowerInThisLevel) {
        eng::Log::Error("Level " + name() + ": the power job is done but the level has no job object");
        return;
    }
    targetPowerInThisLevel->OnCompleteJob();
}

bool Level::HasOneBlockedInTheMiddle(eng::Collider2D* collider, eng::GameObject* fromThisObject,
                                     eng::Vec3 toPosition, uint32_t blockLayers) const {
    if (!collider || !fromThisObject) {
        eng::Log::Error("Level.HasOneBlockedInTheMiddle: no collider or no object to look from");
        return false;
    }
    // Only the upper half of the collider's height is scanned, and toPosition.y is ignored. Bounds
    // from y 0 with height 2, seen from x 1 towards x 5, give a box centred at (3, 1.5) of size
    // (4, 1).
    const eng::Rect bounds = collider->Bounds();
    const eng::Vec2 a{fromThisObject->transform().position().x, bounds.y + bounds.h * 0.5f};
    const eng::Vec2 b{toPosition.x, bounds.y + bounds.h};
    const eng::Vec2 center{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    const eng::Vec2 size{std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    for (eng::Collider2D* hit : eng::Physics2D::OverlapBoxAll(center, size, 0, blockLayers)) {
        if (!hit->isTrigger && hit->gameObject() != fromThisObject) return true;
    }
    return false;
}

void Level::OnPrepareGame() {
    if (!LevelManager::Instance) {
        eng::Log::Error("Level " + name() + ": no LevelManager to prepare the player and the car");
        return;
    }
    // PreparePlayer works on the manager's currentLevel, not on this object, so this level must
    // already be the current one.
    LevelManager::Instance->PreparePlayer(GameBase::SelectingSkin(), true);
    LevelManager::Instance->PrepareCar(GameBase::SelectingCarSkin());
}

void Level::OnEndGame(EndGameType endType) {
    if (endType != EndGameType::WIN) return;
    // Loops over a copy, so a handler that adds to the level's list cannot invalidate the
    // iteration.
    const auto characters = charactersInThisLevel;
    for (const auto& c : characters)
        if (c && c->IsLivingAndRescued()) c->OnEndGame(EndGameType::WIN);
    const auto polices = policesInThisLevel;
    for (const auto& p : polices)
        if (p) p->StopMoving();
}
