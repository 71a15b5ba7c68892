/*
 * Plays the states of an AnimatorController on a game object. Evaluate is the per-step path: it
 * advances playback and fires events, moves the crossfade on, tries transitions and writes the
 * pose to the parts. What changes during play sits in live_, which Bind builds on demand from the
 * controller, so parameter calls, queries and Evaluate go through Bind before they use it. State
 * changes go through Enter, which raises `generation`; code that has called event handlers
 * compares that number to learn whether a handler switched the state under it.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Transform.h"

namespace eng {

namespace {

// One handler shared by all animators; while it is null, alpha tracks are reported instead of
// applied.
Animator::AlphaApplier gAlphaApplier = nullptr;

// The name queries return references, so the empty answer needs a string that outlives the call.
const std::string kNoName;

bool IsRotation(AnimProperty p) {
    return p == AnimProperty::RotationX || p == AnimProperty::RotationY || p == AnimProperty::RotationZ;
}

// Shortest way between two angles in degrees.
float MixAngle(float a, float b, float t) {
    // fmod leaves the difference between -360 and 360, and one correction brings it within half a
    // turn. From 350 to 10 the difference is -340, which becomes 20, so halfway is 360 and not
    // 180.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return a + d * t;
}

float MixValue(AnimProperty p, float a, float b, float w) {
    // Returning b itself ends a rotation blend on the authored angle, where MixAngle could give an
    // equal one a full turn away (370 for 10).
    if (w >= 1.0f) return b;
    // On and off have no value in between, so the switch comes halfway through the blend.
    if (p == AnimProperty::Active) return w >= 0.5f ? b : a;
    if (IsRotation(p)) return MixAngle(a, b, w);
    return a + (b - a) * w;
}

// The part's present value of a property (what a blend starts from when only the new state
// animates it).
float ReadProperty(GameObject* g, AnimProperty p, float fallback) {
    const Transform& tf = g->transform();
    switch (p) {
        case AnimProperty::PositionX:
            return tf.localPosition().x;
        case AnimProperty::PositionY:
            return tf.localPosition().y;
        case AnimProperty::PositionZ:
            return tf.localPosition().z;
        case AnimProperty::RotationX:
            return tf.localEulerAngles().x;
        case AnimProperty::RotationY:
            return tf.localEulerAngles().y;
        case AnimProperty::RotationZ:
            return tf.localEulerAngles().z;
        case AnimProperty::ScaleX:
            return tf.localScale().x;
        case AnimProperty::ScaleY:
            return tf.localScale().y;
        case AnimProperty::ScaleUniform:
            // The x scale stands for all three axes.
            return tf.localScale().x;
        case AnimProperty::Active:
            return g->activeSelf() ? 1.0f : 0.0f;
        case AnimProperty::Alpha:
            // Alpha has only a setter here and cannot be read back. The caller passes the new
            // state's value as fallback, so alpha that only the new state animates takes that
            // value at once instead of blending.
            return fallback;
    }
    return fallback;
}

}  // namespace

void Animator::SetAlphaApplier(AlphaApplier applier) {
    gAlphaApplier = applier;
}

// ---- binding --------------------------------------------------------------------------------

void Animator::ReportOnce(const std::string& key, const std::string& message) const {
    // The insert succeeds only for a new key, so a problem met on every update is logged once.
    // Prefixes such as "param:" and "state:" keep equal names of different kinds apart.
    if (live_->reported.insert(key).second) Log::Error("Animator on '" + name() + "': " + message);
}

// Brings live_ in line with the controller and returns whether there is a current state. It is
// const because the queries bind on demand too.
bool Animator::Bind() const {
    Live& L = *live_;
    AnimatorController* c = controller.get();
    if (!c) {
        if (L.bound) {
            // This also empties the set of reported keys, so losing a controller is logged again
            // each time it happens.
            L = Live{};
        }
        ReportOnce(
            "#controller",
            "no controller" + (controller.name().empty() ? std::string() : " ('" + controller.name() + "')"));
        return false;
    }
    const auto& compiled = c->Prepared();
    // Parameter values and parts are stored by index into one compiled controller, so a different
    // controller or a fresh compile makes them meaningless. Everything is rebuilt: parameters
    // return to their defaults and play restarts in the default state.
    if (c != L.bound || compiled != L.compiled) {
        // Carried across the rebuild so that problems already logged are not logged again.
        auto reported = std::move(L.reported);
        L = Live{};
        L.reported = std::move(reported);
        L.bound = c;
        L.compiled = compiled;
        L.params.resize(c->parameters.size());
        for (size_t i = 0; i < c->parameters.size(); ++i) {
            const AnimatorParameter& p = c->parameters[i];
            // Defaults are brought into the range of their type: a non-finite one counts as 0, a
            // Bool or Trigger of 5 becomes 1, and an Int of 2.6 becomes 3.
            float v = std::isfinite(p.defaultValue) ? p.defaultValue : 0.0f;
            if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger)
                v = v != 0.0f ? 1.0f : 0.0f;
            else if (p.type == AnimatorParameterType::Int)
                v = std::round(v);
            L.params[i] = v;
        }
        L.parts.resize(c->states.size());
        L.partsResolved.assign(c->states.size(), 0);
        // Enter looks the state up through L.bound, so this follows the setup above.
        if (compiled->defaultState >= 0) Enter(compiled->defaultState, 0, 0);
    }
    return L.current.state >= 0;
}

const AnimatorState* Animator::StateAt(int index) const {
    const Live& L = *live_;
    // Null stands for both an unbound animator and an index outside the state list.
    if (!L.bound || index < 0 || index >= static_cast<int>(L.bound->states.size())) return nullptr;
    return &L.bound->states[index];
}

void Animator::Enter(int state, float normalizedTime, float fadeSeconds) const {
    Live& L = *live_;
    const AnimatorState* st = StateAt(state);
    if (!st) return;
    // Raised even when the state re-enters itself, so a restart is noticed as well.
    ++L.generation;
    // The state being left moves to `previous` and keeps playing during the fade. If a fade was
    // already running, its older state is dropped and the new fade starts from the state that was
    // coming in. Without a current state, or with no positive fade time, the change is a hard cut.
    if (fadeSeconds > 0 && L.current.state >= 0) {
        L.previous = L.current;
        L.fading = true;
        L.fadeElapsed = 0;
        L.fadeDuration = fadeSeconds;
    } else {
        L.fading = false;
    }
    Playback p;
    p.state = state;
    const float n = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    // Half of a 2 s clip starts at 1 s, and 1.25 starts at 2.5 s, since time is wrapped only when
    // the pose is sampled. Setting prevTime to the same value keeps events before the start point
    // from firing.
    p.time = p.prevTime = static_cast<double>(n) * st->clip.length;
    L.current = p;
}

int Animator::ParamIndex(const std::string& pname, AnimatorParameterType type, const char* what) const {
    // Binding first makes sure the parameter array exists. A missing name or a wrong type gives
    // -1, which setters treat as nothing to do and getters as false or 0.
    if (!Bind()) return -1;
    const Live& L = *live_;
    auto it = L.compiled->parameterIndex.find(pname);
    if (it == L.compiled->parameterIndex.end()) {
        ReportOnce("param:" + pname, std::string(what) + ": no parameter named '" + pname + "'");
        return -1;
    }
    const AnimatorParameterType actual = L.bound->parameters[it->second].type;
    if (actual != type) {
        ReportOnce("type:" + pname,
                   std::string(what) + ": parameter '" + pname + "' is a " + ToString(actual));
        return -1;
    }
    return it->second;
}

// ---- parameters -----------------------------------------------------------------------------

void Animator::SetTrigger(const std::string& n) {
    // The trigger stays set until a transition that uses it is taken or ResetTrigger clears it.
    if (int i = ParamIndex(n, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) live_->params[i] = 1;
}
void Animator::ResetTrigger(const std::string& n) {
    if (int i = ParamIndex(n, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) live_->params[i] = 0;
}
void Animator::SetBool(const std::string& n, bool value) {
    if (int i = ParamIndex(n, AnimatorParameterType::Bool, "SetBool"); i >= 0)
        live_->params[i] = value ? 1 : 0;
}
void Animator::SetFloat(const std::string& n, float value) {
    if (int i = ParamIndex(n, AnimatorParameterType::Float, "SetFloat"); i >= 0) live_->params[i] = value;
}
void Animator::SetInteger(const std::string& n, int value) {
    // All parameters share one float array, so integers are exact up to 16777216 in either
    // direction.
    if (int i = ParamIndex(n, AnimatorParameterType::Int, "SetInteger"); i >= 0)
        live_->params[i] = static_cast<float>(value);
}
bool Animator::GetBool(const std::string& n) const {
    int i = ParamIndex(n, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && live_->params[i] != 0;
}
float Animator::GetFloat(const std::string& n) const {
    int i = ParamIndex(n, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? live_->params[i] : 0.0f;
}
int Animator::GetInteger(const std::string& n) const {
    int i = ParamIndex(n, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? static_cast<int>(std::lround(live_->params[i])) : 0;
}
bool Animator::HasParameter(const std::string& n) const {
    return Bind() && live_->compiled->parameterIndex.count(n) != 0;
}

// ---- playback -------------------------------------------------------------------------------

void Animator::Play(const std::string& state, float normalizedTime) {
    // No fade time means a hard cut.
    CrossFade(state, 0, normalizedTime);
}

void Animator::CrossFade(const std::string& state, float seconds, float normalizedTime) {
    if (!Bind()) return;
    auto it = live_->compiled->stateIndex.find(state);
    if (it == live_->compiled->stateIndex.end()) {
        ReportOnce("state:" + state, "no state named '" + state + "'");
        return;
    }
    // The state changes now, but the parts move only with the next pose: at the next Evaluate, or
    // in the running one when an event handler made this call.
    Enter(it->second, normalizedTime, std::isfinite(seconds) ? seconds : 0.0f);
}

// ---- queries --------------------------------------------------------------------------------

const std::string& Animator::CurrentStateName() const {
    if (!Bind()) return kNoName;
    // A successful Bind guarantees a valid current state, so StateAt is not null here. During a
    // crossfade this is the state being faded in.
    return StateAt(live_->current.state)->name;
}
const std::string& Animator::CurrentClipName() const {
    if (!Bind()) return kNoName;
    return StateAt(live_->current.state)->clip.name;
}
float Animator::CurrentClipLength() const {
    if (!Bind()) return 0;
    return StateAt(live_->current.state)->clip.length;
}
float Animator::CurrentStateLength() const {
    if (!Bind()) return 0;
    const AnimationClip& c = StateAt(live_->current.state)->clip;
    // A 2 s clip at speed 0.5 lasts 4 s. The animator's own speed is not counted.
    return c.speed > 0 ? c.length / c.speed : c.length;
}
float Animator::NormalizedTime() const {
    if (!Bind()) return 0;
    const float len = StateAt(live_->current.state)->clip.length;
    // Not wrapped: two and a half loops read as 2.5, and a clip that does not loop goes on past 1.
    // A clip without length counts as finished.
    return len > 0 ? static_cast<float>(live_->current.time / len) : 1.0f;
}
bool Animator::IsInTransition() const {
    return Bind() && live_->fading;
}
bool Animator::HasState(const std::string& n) const {
    return Bind() && live_->compiled->stateIndex.count(n);
}

// ---- update ---------------------------------------------------------------------------------

bool Animator::FireEvents(const AnimationClip& clip, double from, double to, bool inclusive) {
    if (clip.events.empty()) return true;
    const uint64_t gen = live_->generation;
    auto fire = [&](const AnimationEvent& e) {
        if (e.function.empty()) return true;
        if (Messages::Send(gameObject(), e.function, e.stringArg) == 0)
            ReportOnce("event:" + e.function,
                       "no component handles event '" + e.function + "' of clip '" + clip.name + "'");
        return !IsDestroyed() && isActiveAndEnabled() && live_->generation == gen;
    };
    // The start is normally left out and the end included, so an event on the border of two steps
    // fires once. The first step of a playback includes its start, otherwise an event at time 0
    // would be missed.
    auto passed = [&](double t) { return (inclusive ? t >= from : t > from) && t <= to; };
    const double len = clip.length;
    if (!clip.loop || len <= 0) {
        for (const AnimationEvent& e : clip.events)
            if (passed(e.time) && !fire(e)) return false;
        return true;
    }
    // Playback time keeps growing, so each loop touched by the step is checked with its events
    // shifted. In a 2 s clip, a step from 1.8 to 2.6 covers loops 0 and 1, and an event at 0.5
    // fires as 2.5.
    const double firstLoop = std::floor(from / len);
    const double lastLoop = std::min(std::floor(to / len), firstLoop + 100);  // bounded on huge steps
    for (double k = firstLoop; k <= lastLoop; ++k)
        for (const AnimationEvent& e : clip.events)
            if (passed(k * len + e.time) && !fire(e)) return false;
    return true;
}

bool Animator::Advance(Playback& p, double dt) {
    const AnimatorState* st = StateAt(p.state);
    if (!st) return true;
    const double rate = std::max(0.0f, st->clip.speed);
    p.prevTime = p.time;
    p.time += dt * rate;
    p.lastInclusive = p.fresh;
    p.fresh = false;
    // The playback is fully updated before any handler runs, because `p` can be the current
    // playback, which a handler may replace through Enter. The times are passed by value for the
    // same reason.
    return FireEvents(st->clip, p.prevTime, p.time, p.lastInclusive);
}

bool Animator::ExitTimeReached(float exitTime) const {
    const Playback& p = live_->current;
    const AnimationClip& clip = StateAt(p.state)->clip;
    if (clip.length <= 0) return true;
    const double now = p.time / clip.length;
    // An exit time of 1 or more counts whole plays and stays reached: 2.5 passes halfway through
    // the third loop.
    if (!clip.loop || exitTime >= 1.0f) return now >= exitTime;
    // Once per loop: did this update pass exitTime + k for some whole k?
    const double before = p.prevTime / clip.length;
    // The latest point at or before now that matches the exit time. With exit time 0.75, a step
    // from 1.6 to 1.8 gives 1.75, which was just passed; the next step, from 1.8 to 2.0, gives
    // 1.75 again, which is now behind it.
    const double mark = exitTime + std::floor(now - exitTime);
    return mark >= 0 && mark <= now && (p.lastInclusive ? mark >= before : mark > before);
}

// The trigger, every condition and the exit time must all hold. Nothing is consumed here, so a
// transition that fails leaves its triggers set.
bool Animator::Passes(const AnimatorController::CompiledTransition& t, bool fromAny) const {
    const Live& L = *live_;
    const AnimatorTransition& src = *t.source;
    if (fromAny && t.to == L.current.state && !src.canTransitionToSelf) return false;
    if (t.trigger >= 0 && L.params[t.trigger] == 0) return false;
    for (const auto& c : t.conditions) {
        const float v = L.params[c.parameter];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v != 0;
                break;
            case AnimatorConditionMode::IfNot:
                ok = v == 0;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    if (src.hasExitTime && !ExitTimeReached(src.exitTime)) return false;
    return true;
}

void Animator::TryTransitions() {
    Live& L = *live_;
    const auto& compiled = *L.compiled;
    const AnimatorController::CompiledTransition* chosen = nullptr;
    // Transitions from any state go before the current state's own, and within each list the first
    // that passes wins. At most one is taken per update.
    for (const auto& t : compiled.fromAny)
        if (Passes(t, true)) {
            chosen = &t;
            break;
        }
    if (!chosen && L.current.state >= 0 && L.current.state < static_cast<int>(compiled.fromState.size()))
        for (const auto& t : compiled.fromState[L.current.state])
            if (Passes(t, false)) {
                chosen = &t;
                break;
            }
    if (!chosen) return;
    // Only the chosen transition uses up its triggers; left set, they could fire it again on a
    // later update.
    if (chosen->trigger >= 0) L.params[chosen->trigger] = 0;
    for (const auto& c : chosen->conditions)
        if (c.type == AnimatorParameterType::Trigger) L.params[c.parameter] = 0;
    const AnimatorTransition& src = *chosen->source;
    Enter(chosen->to, src.offset, std::isfinite(src.duration) ? src.duration : 0.0f);
}

void Animator::ResolveParts(int state) {
    Live& L = *live_;
    // Children are looked up once per state, and missing ones are not searched for again: a child
    // added later is found only after live_ has been rebuilt. Entries line up with the clip's
    // tracks, with none for a missing child.
    if (L.partsResolved[state]) return;
    L.partsResolved[state] = 1;
    const AnimationClip& clip = StateAt(state)->clip;
    auto& parts = L.parts[state];
    parts.resize(clip.tracks.size());
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const std::string& path = clip.tracks[i].path;
        GameObject* g = path.empty() ? gameObject() : gameObject()->FindChild(path);
        if (!g)
            ReportOnce("path:" + path,
                       "clip '" + clip.name + "' animates '" + path + "', which is not a child");
        parts[i] = g;
    }
}

namespace {
// A single-axis track reads the whole vector, replaces its axis and writes it back, so tracks on
// the other axes keep their values. `reported` is the animator's own set, which lets this free
// function log once as well.
void ApplyProperty(GameObject* g, AnimProperty p, float v, std::unordered_set<std::string>& reported,
                   const std::string& owner) {
    Transform& tf = g->transform();
    switch (p) {
        case AnimProperty::PositionX:
        case AnimProperty::PositionY:
        case AnimProperty::PositionZ: {
            Vec3 pos = tf.localPosition();
            (p == AnimProperty::PositionX ? pos.x : p == AnimProperty::PositionY ? pos.y : pos.z) = v;
            tf.SetLocalPosition(pos);
            break;
        }
        case AnimProperty::RotationX:
        case AnimProperty::RotationY:
        case AnimProperty::RotationZ: {
            Vec3 e = tf.localEulerAngles();
            (p == AnimProperty::RotationX ? e.x : p == AnimProperty::RotationY ? e.y : e.z) = v;
            tf.SetLocalEulerAngles(e);
            break;
        }
        case AnimProperty::ScaleX:
        case AnimProperty::ScaleY: {
            Vec3 s = tf.localScale();
            (p == AnimProperty::ScaleX ? s.x : s.y) = v;
            tf.SetLocalScale(s);
            break;
        }
        case AnimProperty::ScaleUniform:
            tf.SetLocalScale({v, v, v});
            break;
        case AnimProperty::Alpha:
            if (gAlphaApplier)
                gAlphaApplier(g, v);
            else if (reported.insert("#alpha").second)
                Log::Error("Animator on '" + owner +
                           "': alpha tracks need an alpha handler; none is installed");
            break;
        case AnimProperty::Active: {
            const bool on = v >= 0.5f;
            // The pose is written on every update, so SetActive is called only on a real change.
            if (g->activeSelf() != on) g->SetActive(on);
            break;
        }
    }
}
}  // namespace

void Animator::ApplyPose() {
    Live& L = *live_;
    const AnimatorState* cur = StateAt(L.current.state);
    if (!cur) return;
    ResolveParts(L.current.state);
    const std::string& owner = name();
    const float curTime = cur->clip.ClipTime(L.current.time);
    if (!L.fading) {
        const auto& parts = L.parts[L.current.state];
        // A part that is missing or has been destroyed reads as none and is skipped.
        for (size_t i = 0; i < cur->clip.tracks.size(); ++i)
            if (GameObject* g = parts[i].get())
                ApplyProperty(g, cur->clip.tracks[i].property, cur->clip.tracks[i].Evaluate(curTime),
                              L.reported, owner);
        return;
    }
    // Crossfade: the pose of the state being left, blended towards the new one.
    const float w = L.fadeDuration > 0 ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 1.0f;
    // Values are collected first and written at the end, so ReadProperty sees the parts as they
    // were before this pose.
    L.pose.clear();
    if (const AnimatorState* prev = StateAt(L.previous.state)) {
        ResolveParts(L.previous.state);
        const float t = prev->clip.ClipTime(L.previous.time);
        const auto& parts = L.parts[L.previous.state];
        for (size_t i = 0; i < prev->clip.tracks.size(); ++i)
            if (GameObject* g = parts[i].get())
                L.pose.push_back({g, prev->clip.tracks[i].property, prev->clip.tracks[i].Evaluate(t)});
    }
    // Only the old state's values are blend partners, so the search stops here. A count is kept
    // instead of an iterator because push_back may move the list.
    const size_t fromPrevious = L.pose.size();
    const auto& parts = L.parts[L.current.state];
    for (size_t i = 0; i < cur->clip.tracks.size(); ++i) {
        GameObject* g = parts[i].get();
        if (!g) continue;
        const AnimProperty prop = cur->clip.tracks[i].property;
        const float v = cur->clip.tracks[i].Evaluate(curTime);
        auto it = std::find_if(L.pose.begin(), L.pose.begin() + fromPrevious,
                               [&](const PoseValue& pv) { return pv.part == g && pv.property == prop; });
        // With 2 from the old state, 6 from the new one and a weight of 0.25, the result is 3. A
        // property that only the old state animates keeps its full value during the fade and is no
        // longer written afterwards.
        if (it != L.pose.begin() + fromPrevious)
            it->value = MixValue(prop, it->value, v, w);
        else
            L.pose.push_back({g, prop, MixValue(prop, ReadProperty(g, prop, v), v, w)});
    }
    for (const PoseValue& pv : L.pose)
        ApplyProperty(pv.part, pv.property, pv.value, L.reported, owner);
}

void Animator::Evaluate(float dt) {
    if (!Bind()) return;
    Live& L = *live_;
    // A negative or non-finite speed holds the animation still instead of running it backwards.
    const double step =
        static_cast<double>(std::max(0.0f, dt)) * (std::isfinite(speed) ? std::max(0.0f, speed) : 0.0);
    // Taken after Bind, which may itself enter the default state.
    const uint64_t gen = L.generation;
    // 1. Playback and events.
    bool undisturbed = Advance(L.current, step);
    // The state being left still fires its events during the fade.
    if (undisturbed && L.fading) undisturbed = Advance(L.previous, step);
    if (IsDestroyed() || !isActiveAndEnabled()) return;
    // A handler changed the state, so the new one is posed straight away. Fade time and
    // transitions wait for the next update, so this step is not counted against a state that has
    // just begun.
    if (!undisturbed || L.generation != gen) {
        ApplyPose();
        return;
    }
    // 2. Crossfade.
    if (L.fading) {
        // The fade runs on the animator's speed but not the clip's: at speed 0.5 a 0.2 s fade
        // takes 0.4 s. Transitions wait while it runs and are tried again in the update that ends
        // it.
        L.fadeElapsed += static_cast<float>(step);
        if (L.fadeElapsed >= L.fadeDuration) L.fading = false;
    }
    // 3. Transitions.
    if (!L.fading) TryTransitions();
    // 4. Pose.
    ApplyPose();
}

// ---- hooks ----------------------------------------------------------------------------------

void Animator::OnEnable() {
    // Clears parameters and playback, so the next Bind starts from the defaults; only the reported
    // keys are kept. Disabling just the component does not set this flag, and play then resumes
    // where it stopped.
    if (live_->resetOnEnable) {
        auto reported = std::move(live_->reported);
        *live_ = Live{};
        live_->reported = std::move(reported);
    }
    if (AnimatorModule* m = AnimatorModule::Current()) m->Add(this);
}

void Animator::OnDisable() {
    // Deactivating the object (not just this component) starts the machine over next time.
    if (gameObject() && !gameObject()->activeInHierarchy()) live_->resetOnEnable = true;
    if (AnimatorModule* m = AnimatorModule::Current()) m->Remove(this);
}

void Animator::OnDestroy() {
    // Done here as well, so that removal does not depend on OnDisable.
    if (AnimatorModule* m = AnimatorModule::Current()) m->Remove(this);
}

}  // namespace eng
