// Keeps its object's root alive across scene loads: when created, the root is moved to the
// scene that survives scene changes (the services objects of the first scene use it).
#pragma once

#include "engine/core/Component.h"

class KeepAcrossScenes : public eng::Component {
    ENG_COMPONENT(KeepAcrossScenes)

    void OnCreate() override;
};
