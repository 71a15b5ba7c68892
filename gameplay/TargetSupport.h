// Small shared pieces of the level targets (car, girl, door, chest, combat area): the game-state
// tests they make, how they reach the level being played and a touching character, and their
// calls into sound, animation and the game's end, each logged when the service is missing.
#pragma once

#include <string>

#include "core/GameTypes.h"
#include "core/SoundType.h"

class Character;
class Level;

namespace eng {
class Animator;
class Collider2D;
class Component;
class GameObject;
}  // namespace eng

namespace target {

// True when a GameManager exists and the game is STOP.
bool IsStopped();

// The level being played, or the level among `c`'s parents when the level manager has none.
Level* LevelOf(const eng::Component& c);

// The character behind a collider tagged "Player" or "PlayerMate" (on the collider's object or one
// of its parents), or nullptr for anything else.
Character* CharacterOf(const eng::Collider2D* other);

// True when some character of `level` is living, rescued and active in the hierarchy.
bool HasLivingRescuedActiveCharacter(const Level* level);
// True when some character of `level` is living and rescued.
bool HasLivingRescuedCharacter(const Level* level);

// The part of a character that turns and animates: its child "Model", or the character itself.
eng::GameObject* ModelOf(Character* character);

// Sets `trigger` on `animator`; nothing without an animator.
void SetTrigger(eng::Animator* animator, const std::string& trigger);
// Sets `trigger` on the first animator of the character's object or its children.
void SetCharacterTrigger(Character* character, const std::string& trigger);

void PlayFx(SoundType sound);
// GameManager.EndGame, or an error line naming `who` when there is no GameManager.
void EndGame(const std::string& who, EndGameType type, bool forceEndGame, WinType winType);

}  // namespace target
