// Who may take a pickup (money bundle or key) lying in a level.
//
// A pickup is taken by a character, tagged "Player" or "PlayerMate", whose collider starts
// touching it while a game is being played. A character showing its baseball bat has its hands
// full and takes nothing. There is no living test: a dead character's body that slides or falls
// into a pickup takes it too.
#pragma once

namespace eng {
class Collider2D;
class GameObject;
}  // namespace eng

namespace pickup {

// Name of the child object of a character that is its baseball bat; the bat is shown while that
// object is active.
inline constexpr const char* kBaseballBatName = "baseballBat";

// True when a GameManager exists, the game is PLAYING and `other` belongs to a character (tag
// "Player" or "PlayerMate") whose baseball bat is hidden.
bool CanCollect(const eng::Collider2D* other);

// The character's baseball bat object, or nullptr when it has none.
eng::GameObject* BaseballBatOf(const eng::GameObject* character);

}  // namespace pickup
