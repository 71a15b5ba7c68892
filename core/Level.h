// The root component of every level: its registry (characters, police, combat area, power job)
// and its referee. Gameplay objects report deaths and arrivals here; the level declares a loss,
// the win of a combat level and the completion of the power job. The wins of the escape targets
// (car, girl, door) and of bonus levels are declared by those targets themselves.
//
// Lists start as authored (normally empty) and only grow; entries whose object has been destroyed
// read as none and count as neither living nor dead. Counts count entries, so an object listed
// twice counts twice.
#pragma once

#include <cstdint>
#include <vector>

#include "core/GameTypes.h"
#include "core/ITargetPower.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class Character;
class Police;

namespace eng {
class Collider2D;
}

class Level : public eng::Component {
    ENG_COMPONENT(Level)

    // Authored as "levelType" in content (the entry's "type" key names the component).
    LevelType type = LevelType::ESCAPE;
    // Authored; nothing reads it.
    float bonusTime = 0;
    // The player's character: written by a main character when it is created, then by the level
    // manager when it swaps in the worn outfit.
    eng::Ref<Character> mainCharacter;
    std::vector<eng::Ref<Character>> charactersInThisLevel;
    std::vector<eng::Ref<Police>> policesInThisLevel;
    std::vector<eng::Ref<Police>> policesInTargetCombat;
    std::vector<eng::Ref<Character>> charactersInTargetCombat;
    std::vector<eng::Ref<Character>> charactersDoingJobPower;
    // The job object of a power level; the breakable brick writes itself here.
    TargetPowerRef targetPowerInThisLevel;
    // Where arriving characters stand at the power job (placed objects of the level).
    std::vector<eng::Ref<eng::GameObject>> targetPositionsWhileDoingTargetPower;
    // Authoring aid, hidden when the level is created.
    eng::Ref<eng::GameObject> editorBox;
    int requireCharacterAmountToCompleteJobPower = 0;
    // Coins gathered in this level; a won bonus level pays them.
    int bonusMoney = 0;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    // Entries of charactersInThisLevel that are LIVING.
    int characterStillLivingCount() const;
    // Entries of policesInTargetCombat that are LIVING.
    int policeInTargetCombatStillLivingCount() const;

    // Appends the character unless it is listed already.
    void OnAddOnCharacterToCharacterList(Character* character);
    // A character has just switched to DEATH: decides whether the level is lost.
    void OnOneCharacterDeath();
    // A police officer has just switched to DEATH: decides a combat win, or a loss when no
    // character is left. The argument is not used by the rules.
    void OnOnePoliceDeath(bool isInCombatTarget);
    // A character stands at its place at the power job; enough of them start a 1.5 s check.
    void OnAddingOneCharacterDoingJobPower(Character* character);
    // Sight line of a police officer: true when a solid collider on `blockLayers` that is not
    // `fromThisObject`'s lies in the box from (fromThisObject.x, collider centre y) to
    // (toPosition.x, collider top).
    bool HasOneBlockedInTheMiddle(eng::Collider2D* collider, eng::GameObject* fromThisObject,
                                  eng::Vec3 toPosition, uint32_t blockLayers) const;

    // Called by the level manager when the level is put on screen: swaps in the worn outfit and
    // car skin.
    void OnPrepareGame();
    void OnStartGame() {}
    // On a win the living rescued characters celebrate and every officer stops; a loss leaves
    // everyone acting.
    void OnEndGame(EndGameType type);

private:
    static int LivingRescuedCount(const std::vector<eng::Ref<Character>>& list);
    // The 1.5 s check started by a qualifying arrival at the power job.
    void CheckJobPowerDone();
};
