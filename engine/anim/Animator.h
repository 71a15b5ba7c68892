// Plays an AnimatorController on its object: keeps the parameters, runs the state machine,
// poses the object's parts from the playing clips and fires the clips' events.
//
// Evaluated by the AnimatorModule after the tweens of each frame (game time scaled by `speed`;
// unscaled time with `unscaledTime`), only while the component is enabled and its object
// active: disabling the component freezes it where it is. Deactivating the object resets it:
// when it becomes active again it starts over in the default state with the parameters at
// their defaults.
//
// One update: the playing state (and, during a crossfade, the state being left) advances and
// fires the events it passes, in time order (for looping clips once per loop, events at the
// exact end included); then, unless a crossfade is in progress, the first passing transition
// is taken (see AnimatorController.h); then every track of the playing state(s) sets its part.
// Events call Messages::Send(gameObject(), function, stringArg). If an event handler switches
// the state (Play, CrossFade) or disables or destroys the animator, the rest of that update's
// events are skipped.
//
// Parameters: triggers stay set until a transition consumes them (or ResetTrigger). Unknown
// parameter or state names, and names of the wrong parameter type, log an error once per name
// and do nothing.
//
// Queries describe the state being played: once a transition is taken that is the new state,
// also while the pose still blends over from the old one (IsInTransition). Play switches at
// once, queries included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace eng {

class GameObject;

class Animator : public Component {
    ENG_COMPONENT(Animator)

    AssetRef<AnimatorController> controller;
    float speed = 1;
    bool applyRootMotion = false;  // kept for content; clips carry no root motion
    bool unscaledTime = false;

    void Reflect(FieldVisitor& v) override {
        v("controller", controller);
        v("speed", speed);
        v("applyRootMotion", applyRootMotion);
        v("unscaledTime", unscaledTime);
    }

    // ---- parameters ----
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // ---- playback ----
    // Jumps to `state` at `normalizedTime` (0 start, 1 end), ending any crossfade.
    void Play(const std::string& state, float normalizedTime = 0);
    // Blends into `state` over `seconds`.
    void CrossFade(const std::string& state, float seconds, float normalizedTime = 0);

    // ---- queries ("" / 0 without a controller) ----
    const std::string& CurrentStateName() const;
    const std::string& CurrentClipName() const;
    // Seconds of the playing clip at rate 1, and at the clip's own rate.
    float CurrentClipLength() const;
    float CurrentStateLength() const;
    // Playback position in clip lengths: 0.5 halfway through, 2.25 a quarter into the third
    // loop; non-looping clips go on counting past 1 while they hold their last pose.
    float NormalizedTime() const;
    // A crossfade is in progress.
    bool IsInTransition() const;
    bool HasState(const std::string& name) const;

    // ---- engine side ----
    // One update of `dt` seconds (before `speed`).
    void Evaluate(float dt);

    // Alpha tracks need to reach whatever draws a part (sprites, images): the render or UI
    // layer installs this handler. Without one, alpha tracks log an error once and do nothing.
    using AlphaApplier = void (*)(GameObject* part, float alpha);
    static void SetAlphaApplier(AlphaApplier applier);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Playback {
        int state = -1;
        double time = 0;      // seconds of clip playback, not wrapped
        double prevTime = 0;  // before the last advance
        bool fresh = true;    // the next advance also fires events at its start time
        bool lastInclusive = true;
    };
    struct PoseValue {
        GameObject* part;
        AnimProperty property;
        float value;
    };
    struct Live {
        AnimatorController* bound = nullptr;
        std::shared_ptr<const AnimatorController::Compiled> compiled;
        std::vector<float> params;
        Playback current, previous;
        bool fading = false;
        float fadeElapsed = 0, fadeDuration = 0;
        uint64_t generation = 0;
        std::vector<std::vector<Ref<GameObject>>> parts;  // per state, per track
        std::vector<char> partsResolved;                  // per state
        std::unordered_set<std::string> reported;
        std::vector<PoseValue> pose;
        bool resetOnEnable = false;
    };

    // Binds to the controller (again after a change); false without a usable one.
    bool Bind() const;
    void Enter(int state, float normalizedTime, float fadeSeconds) const;
    int ParamIndex(const std::string& name, AnimatorParameterType type, const char* what) const;
    bool Advance(Playback& p, double dt);
    bool FireEvents(const AnimationClip& clip, double from, double to, bool inclusive);
    bool ExitTimeReached(float exitTime) const;
    bool Passes(const AnimatorController::CompiledTransition& t, bool fromAny) const;
    void TryTransitions();
    void ApplyPose();
    void ResolveParts(int state);
    void ReportOnce(const std::string& key, const std::string& message) const;
    const AnimatorState* StateAt(int index) const;

    mutable Runtime<Live> live_;
};

}  // namespace eng
