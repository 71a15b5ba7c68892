// What the thorn and bear traps do to whatever touches them: a living character (tag "Player"
// or "PlayerMate") or a living officer (tag "Police") dies with forceAnim 0. Anything else, a
// dead body included, is left alone.
#pragma once

#include <string>

namespace eng {
class Collider2D;
}

namespace trap {

// Kills the character or officer behind `other` if it is living; true when it did.
// `trapName` names the trap in the log line.
bool KillVictim(const eng::Collider2D* other, const std::string& trapName);

}  // namespace trap
