/*
 * Samples keyed tracks and maps playback time onto a clip. Prepare has to run first, because
 * Evaluate searches the keys by binary search and takes the first and last as the time limits.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace eng {

float AnimationTrack::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The time is now strictly inside the key range, so `next` has a key before it. Of two keys at
    // the same time the later one becomes `a`, which makes an instant jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    if (property == AnimProperty::Active || interpolation == KeyInterpolation::Step) return a.value;
    const float span = b.time - a.time;
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    // A quarter of the way, 0.25 becomes 0.0625 * 2.5 = 0.156.
    if (interpolation == KeyInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
    return a.value + (b.value - a.value) * u;
}

void AnimationClip::Prepare() {
    float last = 0;
    for (auto& t : tracks) {
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (!events.empty()) last = std::max(last, events.back().time);
    // The negated test also catches NaN.
    if (!(length > 0) || !std::isfinite(length)) length = last;
    if (!std::isfinite(speed)) speed = 1;
}

float AnimationClip::ClipTime(double seconds) const {
    if (length <= 0) return 0;
    if (!loop) return static_cast<float>(std::min<double>(seconds, length));
    const double t = std::fmod(seconds, static_cast<double>(length));
    // fmod keeps the sign: -0.25 s in a 1 s clip becomes 0.75.
    return static_cast<float>(t < 0 ? t + length : t);
}

}  // namespace eng
