/*
 * Turns the name-based fields of a controller into index lookups on first use and keeps them until
 * Invalidate. Parameters and states are indexed first because transitions are resolved against
 * both. Each transition is then checked and filed under its start state or under the "Any" group.
 * Bad content is logged and skipped, so a result comes back even for a controller without states.
 * Compiled transitions point back into `transitions`, so changing that vector calls for Invalidate
 * before the next use.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/core/Log.h"

namespace eng {

namespace {
// Case-sensitive, and tested before the state names are looked up: a state that is itself called
// "Any" can't be singled out as a start.
bool IsAny(const std::string& s) {
    return s == "Any";
}
}  // namespace

const std::shared_ptr<const AnimatorController::Compiled>& AnimatorController::Prepared() {
    if (compiled_) return compiled_;
    auto c = std::make_shared<Compiled>();
    const std::string label = "AnimatorController '" + assetName + "': ";

    for (size_t i = 0; i < parameters.size(); ++i) {
        // A nameless entry is skipped but still uses up its index, so the stored indices stay
        // equal to positions in `parameters`.
        if (parameters[i].name.empty()) {
            Log::Error(label + "a parameter has no name");
            continue;
        }
        if (!c->parameterIndex.emplace(parameters[i].name, static_cast<int>(i)).second)
            Log::Error(label + "parameter '" + parameters[i].name +
                       "' is declared twice; the first one counts");
    }
    for (size_t i = 0; i < states.size(); ++i) {
        states[i].clip.Prepare();
        // `emplace` leaves an existing entry alone: with "Idle" at 0 and again at 2, the name
        // keeps leading to 0.
        if (!c->stateIndex.emplace(states[i].name, static_cast<int>(i)).second)
            Log::Error(label + "state '" + states[i].name + "' is declared twice; the first one counts");
    }
    // Sized by `states`, duplicates included, so every index in `stateIndex` has a list here.
    c->fromState.resize(states.size());
    if (!states.empty()) {
        c->defaultState = 0;
        if (!defaultState.empty()) {
            auto it = c->stateIndex.find(defaultState);
            if (it == c->stateIndex.end())
                Log::Error(label + "default state '" + defaultState + "' does not exist; using '" +
                           states[0].name + "'");
            else
                c->defaultState = it->second;
        }
    } else {
        Log::Error(label + "has no states");
    }

    for (const AnimatorTransition& t : transitions) {
        const std::string what = label + "transition from '" + t.from + "' to '" + t.to + "' ";
        CompiledTransition ct;
        ct.source = &t;
        auto to = c->stateIndex.find(t.to);
        if (to == c->stateIndex.end()) {
            Log::Error(what + "leads to an unknown state; it is ignored");
            continue;
        }
        ct.to = to->second;
        // Stays -1 for "Any", which picks the group at the end of the loop.
        int from = -1;
        if (!IsAny(t.from)) {
            auto it = c->stateIndex.find(t.from);
            if (it == c->stateIndex.end()) {
                Log::Error(what + "starts from an unknown state; it is ignored");
                continue;
            }
            from = it->second;
        }
        // Collects refusals, since a `break` below leaves only the condition loop. A bad trigger
        // doesn't stop the condition checks, so one pass can log both problems.
        bool ok = true;
        if (!t.trigger.empty()) {
            auto it = c->parameterIndex.find(t.trigger);
            if (it == c->parameterIndex.end() ||
                parameters[it->second].type != AnimatorParameterType::Trigger) {
                Log::Error(what + "uses '" + t.trigger +
                           "', which is not a trigger parameter; it is ignored");
                ok = false;
            } else {
                ct.trigger = it->second;
            }
        }
        for (const AnimatorCondition& cond : t.conditions) {
            auto it = c->parameterIndex.find(cond.parameter);
            if (it == c->parameterIndex.end()) {
                Log::Error(what + "tests unknown parameter '" + cond.parameter + "'; it is ignored");
                ok = false;
                break;
            }
            CompiledCondition cc;
            cc.parameter = it->second;
            cc.type = parameters[it->second].type;
            cc.mode = cond.mode;
            cc.threshold = cond.threshold;
            const bool flag =
                cc.type == AnimatorParameterType::Trigger || cc.type == AnimatorParameterType::Bool;
            const bool flagMode =
                cc.mode == AnimatorConditionMode::If || cc.mode == AnimatorConditionMode::IfNot;
            // Both must agree: a Bool with If passes (true, true), while a Float with If (false,
            // true) or a Trigger with Greater (true, false) is refused.
            if (flag != flagMode) {
                Log::Error(what + "tests '" + cond.parameter + "' with " + ToString(cc.mode) +
                           ", which does not suit a " + ToString(cc.type) + " parameter; it is ignored");
                ok = false;
                break;
            }
            ct.conditions.push_back(cc);
        }
        // Nothing would hold such a transition back. `ok` comes first so that one already refused
        // isn't logged again.
        if (ok && ct.trigger < 0 && ct.conditions.empty() && !t.hasExitTime) {
            Log::Error(what + "has no trigger, condition or exit time; it is ignored");
            ok = false;
        }
        if (!ok) continue;
        // Appending keeps file order within each group, which decides the transition tried first.
        if (from < 0)
            c->fromAny.push_back(std::move(ct));
        else
            c->fromState[from].push_back(std::move(ct));
    }
    compiled_ = std::move(c);
    return compiled_;
}

}  // namespace eng
