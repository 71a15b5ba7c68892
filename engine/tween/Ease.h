// Easing curves for tweens: Robert Penner's equations as shipped in the tweeny headers.
//
// `Ease::Unset` stands for the default ease. Tweens built without SetEase use OutQuad (fast
// start, gentle stop); sequences built without SetEase run their timeline linearly.
#pragma once

#include "engine/core/Reflect.h"

namespace eng {

ENG_ENUM(Ease, Unset, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic,
         InOutCubic, InBack, OutBack, InOutBack, InBounce, OutBounce, InOutBounce, InElastic, OutElastic)

// The ease a tween uses when none was set.
constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for linear progress `t` in [0, 1]: 0 at the start, 1 at the end; Back and
// Elastic curves overshoot in between. `Unset` evaluates as kDefaultEase.
float EaseValue(Ease ease, float t);

}  // namespace eng
