/*
 * Builds a timeline of tweens and callbacks and plays it by moving a playhead over it. The editing
 * methods check that a change is allowed, work out a start time and hand it to Place, which keeps
 * entries_ sorted and has MarkDirty recompute the length. In playback, Render turns a loop and
 * local time into a timeline position and calls MoveTimeline, which sends each nested tween to its
 * own position through GotoPosition. Edits are refused while that runs, because an insertion would
 * move the entries being walked.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace eng {

bool Sequence::CanEdit(const char* what) {
    if (!rendering_) return true;
    Log::Error(std::string("Sequence: cannot ") + what + " from one of the sequence's own callbacks");
    return false;
}

bool Sequence::Adopt(const TweenPtr& tween, const char* what) {
    if (!CanEdit(what)) return false;
    if (!tween) {
        Log::Error(std::string("Sequence: ") + what + " got no tween");
        return false;
    }
    if (tween.get() == this) {
        Log::Error(std::string("Sequence: ") + what + " cannot add a sequence to itself");
        return false;
    }
    // Walks up through the parents, since a cycle would make the length and playback calls recurse
    // without end.
    for (const Sequence* s = this; s; s = s->parent_) {
        if (s == tween.get()) {
            Log::Error(std::string("Sequence: ") + what + " cannot add a sequence that contains this one");
            return false;
        }
    }
    if (tween->parent_) {
        Log::Error(std::string("Sequence: ") + what + " got a tween that already belongs to a sequence");
        return false;
    }
    if (!tween->IsActive()) {
        Log::Error(std::string("Sequence: ") + what + " got a tween that is no longer active");
        return false;
    }
    if (tween->loops_ < 0) {
        Log::Error("Sequence: a tween with endless loops plays one loop inside a sequence");
        // An endless tween has an infinite Span, which would push the end of the timeline to
        // infinity.
        tween->loops_ = 1;
    }
    // From now on the sequence drives it, from its own beginning.
    tween->parent_ = this;
    tween->pos_ = 0;
    tween->loop_ = 0;
    tween->local_ = 0;
    // The tween may have played on its own before; clearing this makes Begin run again when the
    // playhead reaches it.
    tween->started_ = false;
    tween->completeFired_ = false;
    return true;
}

void Sequence::Place(double start, TweenPtr tween, std::function<void()> callback) {
    Entry e;
    e.start = std::max(0.0, start);
    e.tween = std::move(tween);
    e.callback = std::move(callback);
    auto it = std::upper_bound(entries_.begin(), entries_.end(), e.start,
                               [](double s, const Entry& x) { return s < x.start; });
    entries_.insert(it, std::move(e));
    MarkDirty();
}

Sequence& Sequence::Append(const TweenPtr& tween) {
    if (!Adopt(tween, "Append")) return *this;
    // Append a 2 s tween, Join a 3 s one: both start at 0, the length is 3, and the next Append
    // starts at 3.
    lastStart_ = LoopDuration();
    Place(lastStart_, tween, nullptr);
    return *this;
}

Sequence& Sequence::Join(const TweenPtr& tween) {
    if (!Adopt(tween, "Join")) return *this;
    Place(lastStart_, tween, nullptr);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenPtr& tween) {
    if (!Adopt(tween, "Insert")) return *this;
    lastStart_ = std::isfinite(atSeconds) ? std::max(0.0f, atSeconds) : 0.0;
    Place(lastStart_, tween, nullptr);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!CanEdit("AppendInterval")) return *this;
    const double end = LoopDuration();
    // No entry holds the gap, so floor_ keeps it. On a 3 s timeline, 0.5 s moves the end to 3.5,
    // while a following Join still starts at 3.
    lastStart_ = end;
    floor_ = end + (std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f);
    MarkDirty();
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (!CanEdit("PrependInterval")) return *this;
    const double s = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    for (auto& e : entries_)
        e.start += s;
    floor_ = LoopDuration() + s;
    lastStart_ += s;
    MarkDirty();
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (!CanEdit("AppendCallback")) return *this;
    Place(LoopDuration(), nullptr, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (!CanEdit("InsertCallback")) return *this;
    const double at = std::isfinite(atSeconds) ? std::max(0.0f, atSeconds) : 0.0;
    // A callback past the end stretches the timeline: at 5 on a 3 s timeline, the next Append
    // starts at 5.
    floor_ = std::max(LoopDuration(), at);
    Place(at, nullptr, std::move(callback));
    return *this;
}

// Only the length is recomputed; entries keep their start times when an earlier tween grows.
// ParentChanged carries the new length up through the enclosing sequences.
void Sequence::MarkDirty() {
    double len = floor_;
    for (const auto& e : entries_)
        len = std::max(len, e.start + (e.tween ? e.tween->Span() : 0.0));
    duration_ = len;
    ParentChanged();
}

void Sequence::Begin() {
    cursor_ = 0;
    curLoop_ = 0;
    for (auto& e : entries_)
        e.fired = false;
}

// The yoyo flip comes before the ease: with a length of 4, loop 1 at local 1 gives 0.25, flipped
// to 0.75, so position 3 when linear. Unset counts as linear here, unlike in EaseValue.
double Sequence::TimelinePosition(int loop, double local) const {
    const double d = LoopDuration();
    if (d <= 0) return 0;
    double u = local / d;
    if (loopType_ == LoopType::Yoyo && (loop & 1)) u = 1.0 - u;
    if (ease_ != Ease::Unset && ease_ != Ease::Linear && u > 0 && u < 1)
        u = EaseValue(ease_, static_cast<float>(u));
    return u * d;
}

void Sequence::Rewind() {
    // Backwards, so that where two tweens change the same value, the earlier one restores its
    // start value last.
    for (size_t i = entries_.size(); i-- > 0;) {
        Entry& e = entries_[i];
        e.fired = false;
        if (!e.tween) continue;
        Tween& t = *e.tween;
        if (!t.started_ || t.state_ != State::Active) continue;
        if (!t.Alive()) {
            t.Drop();
            continue;
        }
        t.GotoPosition(0, false);
    }
    cursor_ = 0;
}

void Sequence::MoveTimeline(double to, bool callbacks) {
    const double from = cursor_;
    cursor_ = to;
    // Equal positions count as forward, so a callback at 0 fires when playback begins at 0.
    if (to >= from) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.tween) {
                Tween& t = *e.tween;
                if (t.state_ != State::Active) continue;
                double lt = to - e.start;
                if (lt < 0) continue;  // not reached yet
                lt = std::min(lt, t.Span());
                // started_ matters here: a tween not yet begun also has position 0 but still has
                // to begin.
                if (t.started_ && t.pos_ == lt) continue;  // already there (e.g. finished)
                if (!t.Alive()) {
                    t.Drop();
                    continue;
                }
                t.GotoPosition(lt, callbacks);
            } else if (!e.fired && e.start <= to) {
                e.fired = true;
                if (callbacks && e.callback) e.callback();
            }
            // A callback may have killed this sequence; the remaining entries must then stay
            // untouched.
            if (state_ != State::Active) return;
        }
    } else {
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            if (e.tween) {
                Tween& t = *e.tween;
                if (!t.started_ || t.state_ != State::Active) continue;
                const double lt = std::clamp(to - e.start, 0.0, t.Span());
                if (t.pos_ == lt) continue;
                if (!t.Alive()) {
                    t.Drop();
                    continue;
                }
                t.GotoPosition(lt, false);
            } else if (e.start >= to) {
                e.fired = false;  // passed backwards: runs again on the next forward pass
            }
        }
    }
}

void Sequence::Render(int loop, double local, bool callbacks) {
    rendering_ = true;
    if (loop < curLoop_) {
        // Sent back to an earlier loop (a parent sequence restarting): start over.
        Rewind();
        curLoop_ = 0;
    }
    if (loop - curLoop_ > 1000) {
        // Far behind (a huge step over a tiny loop): skip the loops in between.
        curLoop_ = loop - 1;
        if (loopType_ == LoopType::Restart) Rewind();
    }
    while (curLoop_ < loop && state_ == State::Active) {
        // Each loop passed is played to its end first, so a big step still fires its callbacks.
        // Restart then rewinds; a yoyo loop ends where the next begins.
        MoveTimeline(TimelinePosition(curLoop_, LoopDuration()), callbacks);
        if (state_ != State::Active) break;
        ++curLoop_;
        if (loopType_ == LoopType::Restart) Rewind();
    }
    if (state_ == State::Active) MoveTimeline(TimelinePosition(loop, local), callbacks);
    rendering_ = false;
    if (state_ == State::Active && callbacks && onUpdate_) onUpdate_();
}

void Sequence::ReleaseCallbacks() {
    Tween::ReleaseCallbacks();
    for (auto& e : entries_) {
        e.callback = nullptr;
        if (e.tween) e.tween->ReleaseCallbacks();
    }
}

int Sequence::KillBelongingTo(const Object* obj, bool complete) {
    if (state_ != State::Active) return 0;
    if (!Alive()) {
        Drop();
        return 0;
    }
    // A link on the sequence itself takes everything down and counts as one; otherwise the nested
    // tweens are checked one by one.
    if (BelongsTo(obj)) {
        Kill(complete);
        return 1;
    }
    int n = 0;
    for (auto& e : entries_)
        if (e.tween) n += e.tween->KillBelongingTo(obj, complete);
    return n;
}

}  // namespace eng
