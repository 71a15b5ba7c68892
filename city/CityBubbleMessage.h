// The speech bubble over a greeting inhabitant: it goes away with its zone (destroying itself
// when switched off) instead of reappearing half-shown when the zone comes back.
#pragma once

#include "engine/core/Component.h"

class CityBubbleMessage : public eng::Component {
    ENG_COMPONENT(CityBubbleMessage)

    void OnDisable() override;
};
