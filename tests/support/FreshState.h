// What every test that runs game code starts and ends with: an empty preference store, an empty
// asset cache and a cleared log.
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace testsupport {

inline void ResetStoreAndCaches() {
    eng::Prefs::Close();
    eng::Prefs::DeleteAll();
    eng::Assets::ClearCache();
    eng::Log::ClearCapture();
}

}  // namespace testsupport
