// The state machine an Animator runs: parameters, states (each playing one clip) and the
// transitions between them. A configuration asset, read from content/config/NAME.json:
//
//   {
//     "type": "AnimatorController",
//     "parameters": [ {"name": "attack", "type": "Trigger"},
//                     {"name": "grounded", "type": "Bool", "defaultValue": 1} ],
//     "defaultState": "Idle",
//     "states": [
//       {"name": "Idle", "clip": {"name": "Idle", "length": 1, "loop": true,
//         "tracks": [{"path": "Body", "property": "PositionY", "interpolation": "Smooth",
//                     "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0.05},
//                              {"time": 1, "value": 0}]}]}},
//       {"name": "Attack", "clip": {"name": "Attack", "length": 0.6,
//         "events": [{"time": 0.3, "function": "OnAttackDone"},
//                    {"time": 0.6, "function": "OnAttackCompleted"}]}}
//     ],
//     "transitions": [
//       {"from": "Any", "to": "Attack", "trigger": "attack"},
//       {"from": "Attack", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.1},
//       {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "grounded", "mode": "If"}]}
//     ]
//   }
//
// Transitions:
//   - `from` is a state name or "Any" (from every state; these are tried first). Within each
//     group they are tried in file order and the first that passes is taken; at most one per
//     update, none while a crossfade is in progress.
//   - A transition passes when its trigger (if any) is set, every condition holds and, with
//     `hasExitTime`, the clip has reached `exitTime` (normalised: 1 = the clip's end). Looping
//     clips with an exit time below 1 pass it once per loop; otherwise the exit time holds from
//     the moment it is reached. A transition with no trigger, no condition and no exit time is
//     refused when the controller is prepared.
//   - Taking a transition consumes the triggers it tested. The new state starts at `offset`
//     (normalised). With `duration` > 0 (seconds) the old state keeps playing and the pose
//     blends from it to the new one over that time.
//   - An "Any" transition into the state already playing restarts it unless
//     `canTransitionToSelf` is false.
// Conditions: If / IfNot test a bool or trigger; Greater, Less, Equals, NotEqual compare a float
// or int with `threshold`. A parameter's `defaultValue` is its starting value (bools: non-zero is
// true). `defaultState` empty means the first state.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Assets.h"

namespace eng {

ENG_ENUM(AnimatorParameterType, Trigger, Bool, Float, Int)
ENG_ENUM(AnimatorConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0;
    void Reflect(FieldVisitor& v) {
        v("name", name);
        v("type", type);
        v("defaultValue", defaultValue);
    }
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    void Reflect(FieldVisitor& v) {
        v("parameter", parameter);
        v("mode", mode);
        v("threshold", threshold);
    }
};

struct AnimatorTransition {
    std::string from;     // state name or "Any"
    std::string to;       // state name
    std::string trigger;  // trigger parameter that must be set, or ""
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised
    float duration = 0;  // crossfade seconds
    float offset = 0;    // normalised start time in the new state
    bool canTransitionToSelf = true;
    void Reflect(FieldVisitor& v) {
        v("from", from);
        v("to", to);
        v("trigger", trigger);
        v("conditions", conditions);
        v("hasExitTime", hasExitTime);
        v("exitTime", exitTime);
        v("duration", duration);
        v("offset", offset);
        v("canTransitionToSelf", canTransitionToSelf);
    }
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    void Reflect(FieldVisitor& v) {
        v("name", name);
        v("clip", clip);
    }
};

class AnimatorController : public Asset {
    ENG_ASSET(AnimatorController)

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState;
    std::vector<AnimatorTransition> transitions;

    void Reflect(FieldVisitor& v) override {
        v("parameters", parameters);
        v("states", states);
        v("defaultState", defaultState);
        v("transitions", transitions);
    }

    // Lookups built from the fields on first use; content problems are logged then, once.
    struct CompiledCondition {
        int parameter = -1;
        AnimatorParameterType type = AnimatorParameterType::Trigger;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0;
    };
    struct CompiledTransition {
        const AnimatorTransition* source = nullptr;
        int to = -1;
        int trigger = -1;  // parameter index
        std::vector<CompiledCondition> conditions;
    };
    struct Compiled {
        std::unordered_map<std::string, int> parameterIndex;
        std::unordered_map<std::string, int> stateIndex;
        std::vector<CompiledTransition> fromAny;
        std::vector<std::vector<CompiledTransition>> fromState;  // per state
        int defaultState = -1;                                   // -1: no states
    };
    // The lookups (built on first call). Animators notice a new one and start over with it.
    const std::shared_ptr<const Compiled>& Prepared();
    // Call after changing the fields of a controller that has been used.
    void Invalidate() { compiled_.reset(); }

private:
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace eng
