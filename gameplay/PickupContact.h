// Who may take a pickup (money bundle or key) lying in a level.
//
// A pickup is taken by a character, tagged "Player" or "PlayerMate", whose collider starts
// touching it while a game is being played. A character showing its baseball bat (its
// `baseballBat` field, the prop in its hand) has its hands full and takes nothing. There is no
// living test: a dead character's body that slides or falls into a pickup takes it too.
#pragma once

class Character;

namespace eng {
class Collider2D;
}  // namespace eng

namespace pickup {

// True when a GameManager exists, the game is PLAYING and `other` belongs to a character (tag
// "Player" or "PlayerMate", the Character on its object or a parent) whose baseball bat is not
// shown. A character without a bat prop has empty hands.
bool CanCollect(const eng::Collider2D* other);

// True when the character's `baseballBat` is set and active in the hierarchy.
bool ShowsBaseballBat(const Character& character);

}  // namespace pickup
