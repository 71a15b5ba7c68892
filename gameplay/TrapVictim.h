// What the thorn and bear traps do to whatever touches them: a character (tag "Player" or
// "PlayerMate") or an officer (tag "Police") dies with forceAnim 0. There is no living test: a
// dead body that slides or drops onto a trap dies again (and a dropped body springs a bear trap).
// Anything else is left alone.
#pragma once

#include <string>

namespace eng {
class Collider2D;
}

namespace trap {

// Kills the character or officer behind `other`, living or not; true when it did.
// `trapName` names the trap in the log line.
bool KillVictim(const eng::Collider2D* other, const std::string& trapName);

}  // namespace trap
