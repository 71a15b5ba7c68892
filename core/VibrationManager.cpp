/*
 * Turns a vibration request into a delayed callback on a tween sequence, which then drives the
 * device vibrator according to the type.
 */
#include "core/VibrationManager.h"

#include "core/GameBase.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Vibrator.h"
#include "engine/tween/Sequence.h"

void VibrationManager::OnStart() {
    Instance = this;
    vibratorReady_ = eng::Platform::IsMobile();
}

void VibrationManager::DoVibrating(VibrationType type, float delayTime) {
    if (!GameBase::VibrationSetting()) return;
    // The manager may be destroyed during the delay; the Ref then reads as none and the callback
    // does nothing.
    eng::Ref<VibrationManager> self(this);
    eng::Tween::Sequence()->AppendInterval(delayTime).AppendCallback([self, type] {
        if (VibrationManager* m = self.get()) m->Vibrate(type);
    });
}

void VibrationManager::Vibrate(VibrationType type) {
    if (!*vibratorReady_ || !eng::Platform::IsMobile()) return;
    switch (type) {
        case VibrationType::NORMAL:
            // Times alternate off and on, starting with off; -1 means no repeat.
            eng::Vibrator::Pattern({0, 100, 100, 100}, -1);
            break;
        case VibrationType::LIGHT:
            eng::Vibrator::Pulse(100);
            break;
        default:
            eng::Log::Error("VibrationManager: unknown vibration type " +
                            std::to_string(static_cast<int>(type)));
            break;
    }
}
