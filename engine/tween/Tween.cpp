/*
 * Holds the playback rules that tweens and sequences share. Advance adds time to a tween that has
 * no parent, while a sequence calls GotoPosition on its nested tweens directly; both ways lead to
 * GotoPosition, which resolves delay and loops, calls Begin once when the delay is over, and then
 * calls Render. Callbacks may kill the tween at these points, so state_ is checked again after
 * them. Setters that change the length notify the parent, whose timeline depends on it.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenModule.h"

namespace eng {

namespace {
// The GameObject an object stands for when tweens are killed by object.
const Object* OwnerObjectOf(const Object* o) {
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject();
    return o;
}
}  // namespace

SequencePtr Tween::Sequence() {
    auto s = std::make_shared<eng::Sequence>();
    TweenModule::Launch(s);
    return s;
}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    ParentChanged();
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    // Any negative count becomes -1, meaning endless, and 0 becomes 1.
    loops_ = count < 0 ? -1 : std::max(1, count);
    loopType_ = type;
    ParentChanged();
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    unscaled_ = unscaledTime;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    relative_ = relative;
    return *this;
}

Tween& Tween::SetLink(Object& owner) {
    link_ = &owner;
    // Resolved now, while the object is alive; BelongsTo later compares stored pointers without
    // touching what they point to.
    linkObject_ = OwnerObjectOf(&owner);
    linkLife_ = owner.weak_from_this();
    if (linkLife_.expired())
        Log::Error("Tween: the link object is not engine-owned; the tween stops at once");
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    onUpdate_ = std::move(callback);
    return *this;
}

void Tween::BindTarget(Object* target) {
    target_ = target;
    targetObject_ = target ? OwnerObjectOf(target) : nullptr;
    if (target) {
        targetLife_ = target->weak_from_this();
        if (targetLife_.expired())
            Log::Error("Tween: the target is not engine-owned; the tween stops at once");
    } else {
        targetLife_.reset();
    }
}

void Tween::ParentChanged() {
    if (parent_) parent_->MarkDirty();
}

void Tween::Pause() {
    paused_ = true;
}
void Tween::Play() {
    paused_ = false;
}

float Tween::Elapsed() const {
    return static_cast<float>(std::max(0.0, pos_ - delay_));
}

float Tween::Duration(bool includeLoops) const {
    const double d = LoopDuration();
    if (!includeLoops) return static_cast<float>(d);
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(d * loops_);
}

int Tween::CompletedLoops() const {
    if (!started_) return 0;
    const double d = LoopDuration();
    const double t = pos_ - delay_;
    // A tween without length has finished its loops as soon as it starts; this also avoids a
    // division by zero.
    if (d <= 0) return loops_ > 0 ? loops_ : 0;
    const double k = std::floor(t / d);
    if (loops_ > 0 && k >= loops_) return loops_;
    return static_cast<int>(std::min<double>(k, std::numeric_limits<int>::max()));
}

double Tween::Span() const {
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    // A delay of 0.5 with three loops of 2 s spans 6.5.
    return delay_ + LoopDuration() * loops_;
}

bool Tween::Alive() const {
    // The weak pointer is tested first, because the raw one may only be followed while the object
    // still exists.
    if (target_ && (targetLife_.expired() || target_->IsDestroyed())) return false;
    if (link_ && (linkLife_.expired() || link_->IsDestroyed())) return false;
    return true;
}

bool Tween::BelongsTo(const Object* obj) const {
    if (!obj) return false;
    return obj == target_ || obj == targetObject_ || obj == link_ || obj == linkObject_;
}

void Tween::Render(int loop, double local, bool callbacks) {
    const double d = LoopDuration();
    // Without a length, progress jumps straight to the end. On odd yoyo loops it is flipped before
    // easing, so 0.25 becomes 0.75 and the way back retraces the same curve.
    float u = d > 0 ? static_cast<float>(local / d) : 1.0f;
    if (loopType_ == LoopType::Yoyo && (loop & 1)) u = 1.0f - u;
    float eased = u;
    if (u <= 0.0f)
        eased = 0.0f;
    else if (u >= 1.0f)
        eased = 1.0f;
    else if (ease_ != Ease::Linear)
        eased = EaseValue(ease_, u);
    ApplyProgress(eased, u);
    if (callbacks && onUpdate_) onUpdate_();
}

// Returns true once the end is reached. With delay 1 and three loops of 2 s, position 4 is loop 1
// at local 1; position 7, the end, stays in loop 2 at local 2 instead of opening a fourth loop.
bool Tween::GotoPosition(double pos, bool callbacks) {
    const double span = Span();
    pos = std::clamp(pos, 0.0, span);
    if (pos < delay_) {
        if (started_ && pos < pos_) {
            // Moved back into the delay (a restarting sequence): show the start value again.
            pos_ = pos;
            loop_ = 0;
            local_ = 0;
            busy_ = true;
            Render(0, 0, false);
            busy_ = false;
        }
        pos_ = pos;
        completeFired_ = false;
        return false;
    }
    if (!started_) {
        started_ = true;
        Begin();
    }
    const double d = LoopDuration();
    const double t = pos - delay_;
    int loop = 0;
    double local = 0;
    if (d <= 0) {
        // The last loop decides the final value: two yoyo loops without length end at the start
        // value.
        loop = loops_ > 0 ? loops_ - 1 : 0;
    } else if (loops_ == 1) {
        local = t;  // the clamp above keeps it within the loop
    } else {
        const double k = std::floor(t / d);
        if (loops_ > 0 && k >= loops_) {
            loop = loops_ - 1;
            local = d;
        } else {
            loop = static_cast<int>(std::min<double>(k, std::numeric_limits<int>::max() - 1));
            local = t - k * d;
        }
    }
    pos_ = pos;
    loop_ = loop;
    local_ = local;
    busy_ = true;
    Render(loop, local, callbacks);
    busy_ = false;
    if (state_ != State::Active) return false;
    if (pos >= span) {
        if (!completeFired_) {
            // Set before the call, so a Kill(true) from inside onComplete_ does not run it again.
            completeFired_ = true;
            if (callbacks && onComplete_) onComplete_();
        }
        return true;
    }
    // Leaving the end re-arms completion, so a nested tween can complete again when its sequence
    // loops.
    completeFired_ = false;
    return false;
}

void Tween::Advance(double dt) {
    if (state_ != State::Active || paused_ || parent_) return;
    if (!Alive()) {
        Drop();
        return;
    }
    // If a callback killed the tween, its state stays Killed.
    if (GotoPosition(pos_ + dt, true) && state_ == State::Active) state_ = State::Completed;
}

void Tween::Kill(bool complete) {
    if (state_ != State::Active) return;
    // Inside the tween's own Render, for example from onUpdate_, completing would re-enter Render,
    // so the tween is only marked killed.
    if (complete && !busy_) {
        if (!Alive()) {
            Drop();
            return;
        }
        auto keep = weak_from_this().lock();  // a callback may drop the last handle
        if (loops_ >= 0) {
            GotoPosition(Span(), true);
        } else {
            // Endless loops: finish the loop in progress.
            if (!started_) {
                pos_ = delay_;
                started_ = true;
                Begin();
            }
            const double d = LoopDuration();
            const int loop = loop_;
            // In loop 2 with loops of 1.5 s and no delay, this moves the position to 4.5, the end
            // of that loop.
            pos_ = delay_ + d * (loop + 1.0);
            local_ = d;
            busy_ = true;
            Render(loop, d, true);
            busy_ = false;
        }
        // GotoPosition has normally fired completion already; this mainly serves the endless
        // branch, where Render alone does not.
        if (state_ == State::Active && !completeFired_) {
            completeFired_ = true;
            if (onComplete_) onComplete_();
        }
    }
    state_ = State::Killed;
}

void Tween::ReleaseCallbacks() {
    onComplete_ = nullptr;
    onUpdate_ = nullptr;
}

int Tween::KillBelongingTo(const Object* obj, bool complete) {
    if (state_ != State::Active) return 0;
    // A tween whose target or link is gone is dropped and not counted as killed.
    if (!Alive()) {
        Drop();
        return 0;
    }
    if (!BelongsTo(obj)) return 0;
    Kill(complete);
    return 1;
}

}  // namespace eng
