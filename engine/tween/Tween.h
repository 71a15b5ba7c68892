// Tweens: values driven from their current value to a target over time, advanced by the
// TweenModule after the per-frame hooks (see World.h for the frame order).
//
// Life of a tween:
//   - Built by one of the builders (TweenBuilders.h) or Tween::Sequence(); it plays at once: the
//     next tween update after its creation advances it (a tween made while tweens are being
//     updated, e.g. in a completion callback, starts at the following update).
//   - It waits its delay, then reads its start value (so a chain of tweens on the same value
//     starts each one where the previous one ended), then plays its loops.
//   - It advances in game time (scaled by the time scale) unless SetUpdate(true) asks for
//     unscaled time.
//   - When its last loop ends it applies the exact end value, runs OnComplete and goes away.
//   - Kill() stops it where it is, without callbacks; Kill(true) / Complete() jumps to the end
//     value and runs OnComplete (for endless loops: the end of the loop in progress).
//
// Targets and links: a tween belongs to the Object passed when it was built (for the
// Transform builders, the transform's GameObject) and, optionally, to a link object
// (SetLink). It holds them weakly: once either is destroyed the tween stops silently, without
// touching it and without callbacks. Tweens::Kill(obj) kills the tweens that belong to `obj`
// and, when `obj` is a GameObject, also those that belong to its components.
//
// Handles: builders return TweenPtr (shared). Setters return the tween itself for chaining,
// and a Tween& converts to TweenPtr, so `TweenPtr t = DOMove(...)->SetEase(Ease::Linear);`
// keeps the handle. Dropping every handle does not stop a playing tween.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/tween/Ease.h"

namespace eng {

class GameObject;
class Sequence;
class Tween;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;

// Restart: every loop plays from the start value. Yoyo: every other loop plays backwards.
ENG_ENUM(LoopType, Restart, Yoyo)

class Tween : public std::enable_shared_from_this<Tween> {
public:
    Tween() = default;
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // A new, empty sequence, playing (see Sequence.h).
    static SequencePtr Sequence();

    // ---- settings (best set right after building, before the tween starts) ----
    Tween& SetEase(Ease ease);
    // Seconds to wait before the start value is read and the tween begins.
    Tween& SetDelay(float seconds);
    // Number of loops (1 plays once; -1, or any negative count, loops until killed; 0 counts as
    // 1) and how loops follow each other.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // true: advance in unscaled time (ignores the time scale, also a time scale of 0).
    Tween& SetUpdate(bool unscaledTime);
    // The end value is an offset from the start value instead of an absolute value.
    Tween& SetRelative(bool relative = true);
    // Ties the tween to `owner` too: it dies silently with it and Tweens::Kill(owner) kills it.
    Tween& SetLink(Object& owner);
    Tween& OnComplete(std::function<void()> callback);
    // Runs after every application of the tween's value.
    Tween& OnUpdate(std::function<void()> callback);

    // ---- control ----
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // ---- queries ----
    // Not yet completed, killed or stopped by the death of its target.
    bool IsActive() const { return state_ == State::Active; }
    bool IsPlaying() const { return state_ == State::Active && !paused_; }
    bool IsComplete() const { return state_ == State::Completed; }
    // Seconds played after the delay, all loops together.
    float Elapsed() const;
    // Seconds of one loop, or of every loop (infinite for endless loops).
    float Duration(bool includeLoops = false) const;
    int CompletedLoops() const;
    float Delay() const { return delay_; }
    int Loops() const { return loops_; }
    // Inside a sequence (driven by it, not by the tween module).
    bool IsNested() const { return parent_ != nullptr; }

    operator TweenPtr() { return shared_from_this(); }  // NOLINT: handle from a chained setter

    // ---- engine side ----
    // One standalone update of `dt` seconds (TweenModule).
    void Advance(double dt);
    bool unscaledTime() const { return unscaled_; }
    // Whether the tween belongs to `obj` (or, for a GameObject, to one of its components).
    bool BelongsTo(const Object* obj) const;
    // Target and link still alive.
    bool Alive() const;
    // Marks the tween dead without callbacks (its target or link died).
    void Drop() { state_ = State::Killed; }
    // Lets go of callbacks (and what they capture) once the tween is finished for good.
    virtual void ReleaseCallbacks();
    // Kills this tween if it belongs to `obj`, or nested ones that do; returns how many.
    virtual int KillBelongingTo(const Object* obj, bool complete);

protected:
    friend class eng::Sequence;
    enum class State : uint8_t { Active, Completed, Killed };

    // Reads the start value (called once, when the delay is over).
    virtual void Begin() {}
    // Applies eased progress `eased` (0 start, 1 end) for linear progress `linear`.
    virtual void ApplyProgress(float eased, float linear) {
        (void)eased;
        (void)linear;
    }
    // Shows loop `loop` at `local` seconds into it; sequences override this to drive children.
    virtual void Render(int loop, double local, bool callbacks);
    // Seconds of one loop (sequences keep duration_ up to date as their timeline grows).
    double LoopDuration() const { return duration_; }

    // Sets the object the tween belongs to (nullptr: none; the tween then runs until done).
    void BindTarget(Object* target);
    // Total seconds from the start of the delay to the end of the last loop.
    double Span() const;
    // Moves the playhead to `pos` seconds (delay included) and applies it; true at the end.
    bool GotoPosition(double pos, bool callbacks);
    void ParentChanged();

    double duration_ = 0;
    float delay_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::Unset;
    bool relative_ = false;
    bool unscaled_ = false;
    bool paused_ = false;
    bool started_ = false;
    bool completeFired_ = false;
    bool busy_ = false;
    State state_ = State::Active;
    double pos_ = 0;
    int loop_ = 0;
    double local_ = 0;
    eng::Sequence* parent_ = nullptr;

    // What the tween belongs to: the target, the target's GameObject (the target itself when
    // it is one), the link and the link's GameObject.
    const Object* target_ = nullptr;
    const Object* targetObject_ = nullptr;
    std::weak_ptr<const Object> targetLife_;
    const Object* link_ = nullptr;
    const Object* linkObject_ = nullptr;
    std::weak_ptr<const Object> linkLife_;

    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
};

// Operations on every tween of the current world.
class Tweens {
public:
    // Kills the tweens that belong to `target` (see above); returns how many were killed.
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    // Standalone tweens and sequences still active (nested tweens are counted by their sequence).
    static int ActiveCount();
    // An active standalone tween or sequence belongs to `target`.
    static bool IsTweening(const Object* target);
};

}  // namespace eng
