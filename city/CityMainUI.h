// The city screen's main panel (coin counter, navigation, building strip): its Home and
// Continue handlers. Once one of them has handed over to the gameplay scene, further taps
// (a second tap, a tap during the hand-over) do nothing, so the tutorial-passed event is sent
// once per visit.
#pragma once

#include "engine/core/Component.h"

class CityMainUI : public eng::Component {
    ENG_COMPONENT(CityMainUI)

    void OnClickedBtnHome();
    void OnClickedBtnContinue();

    bool leaving() const { return *_leaving; }

private:
    eng::Runtime<bool> _leaving;
};
