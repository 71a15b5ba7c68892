/*
 * Passes its object to eng::DontDestroyOnLoad as soon as it is created.
 */
#include "services/KeepAcrossScenes.h"

#include "engine/core/GameObject.h"

void KeepAcrossScenes::OnCreate() {
    eng::DontDestroyOnLoad(gameObject());
}
