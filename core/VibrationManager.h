// Short vibrations for game events, honouring the player's vibration setting.
//
// The setting is read when a vibration is asked for, not when it fires: a request made while
// vibration is on still fires after its delay if the player switches vibration off meanwhile.
// The device vibrator is only used on phones; elsewhere a due vibration does nothing.
#pragma once

#include "core/GameTypes.h"
#include "engine/core/Component.h"

class VibrationManager : public eng::Component {
    ENG_COMPONENT(VibrationManager)

    // Set on the first frame of a VibrationManager; reads as none once that one is destroyed.
    static inline eng::Ref<VibrationManager> Instance;

    void OnStart() override;

    // After `delayTime` seconds of game time: NORMAL plays the pattern off 0, on 100, off 100,
    // on 100 ms once; LIGHT one pulse of 100 ms.
    void DoVibrating(VibrationType type, float delayTime);

    // Whether the vibrator was set up on the first frame (only on phones).
    bool vibratorReady() const { return *vibratorReady_; }

private:
    void Vibrate(VibrationType type);

    eng::Runtime<bool> vibratorReady_;
};
