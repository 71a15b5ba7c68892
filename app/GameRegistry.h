// What the executable needs to know about the game: the scene it starts in.
#pragma once

namespace app {

// The scene the game opens with when no --scene is given.
const char* FirstScene();

}  // namespace app
