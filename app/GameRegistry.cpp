// Linked into the game library so every game component registers itself by name, and tells the
// executable where the game starts.
#include "app/GameRegistry.h"

namespace app {

const char* FirstScene() {
    return "Splash";
}

}  // namespace app
