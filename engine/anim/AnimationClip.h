// Animation clips: keyed tracks that pose the parts of an animated object, and events that
// call named messages on it while the clip plays. Clips are plain records authored inside an
// AnimatorController (see AnimatorController.h for the JSON shape).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng {

// What a track drives on its part. Positions, rotations (Euler degrees) and scales are local.
// Alpha goes through the handler installed with Animator::SetAlphaApplier. Active shows the part
// while the value is at least 0.5 and hides it otherwise.
ENG_ENUM(AnimProperty, PositionX, PositionY, PositionZ, RotationZ, RotationX, RotationY, ScaleX, ScaleY,
         ScaleUniform, Alpha, Active)

// Between two keys: a straight line, an S-curve that eases out of and into each key, or the
// earlier key's value held until the next key. Active tracks always hold.
ENG_ENUM(KeyInterpolation, Linear, Smooth, Step)

struct AnimationKey {
    float time = 0;  // seconds into the clip
    float value = 0;
    void Reflect(FieldVisitor& v) {
        v("time", time);
        v("value", value);
    }
};

struct AnimationTrack {
    std::string path;  // child path under the animated object ("Body/Arm"), "" for the object itself
    AnimProperty property = AnimProperty::PositionX;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<AnimationKey> keys;  // by time; before the first key and after the last, they hold

    void Reflect(FieldVisitor& v) {
        v("path", path);
        v("property", property);
        v("interpolation", interpolation);
        v("keys", keys);
    }
    // The track's value `time` seconds into the clip (0 without keys).
    float Evaluate(float time) const;
};

// Calls `function` (a named message, see Messages.h) on the animated object's components when
// playback passes `time`, with `stringArg` for messages that take one.
struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string stringArg;
    void Reflect(FieldVisitor& v) {
        v("time", time);
        v("function", function);
        v("stringArg", stringArg);
    }
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; 0 takes the time of the last key or event
    bool loop = false;
    float speed = 1;  // playback rate (negative rates play as 0)
    std::vector<AnimationEvent> events;
    std::vector<AnimationTrack> tracks;

    void Reflect(FieldVisitor& v) {
        v("name", name);
        v("length", length);
        v("loop", loop);
        v("speed", speed);
        v("events", events);
        v("tracks", tracks);
    }
    // Sorts keys and events by time and fills in a missing length (the controller calls this
    // before first use).
    void Prepare();
    // Position in the clip for `seconds` of playback: wraps for looping clips, holds the end
    // otherwise.
    float ClipTime(double seconds) const;
};

}  // namespace eng
