// A sequence: a tween whose timeline holds other tweens, intervals and callbacks.
//
//   Append(t)            t starts when everything so far has ended
//   Join(t)              t starts together with the most recent Append / Join / Insert /
//                        AppendInterval
//   AppendInterval(s)    an empty stretch of `s` seconds at the end
//   AppendCallback(f)    f runs when the playhead reaches the end of the timeline so far
//   Insert(at, t)        t starts `at` seconds into the timeline
//   InsertCallback(at,f) f runs `at` seconds into the timeline
//   PrependInterval(s)   moves everything `s` seconds later
//
// Tweens added to a sequence belong to it: the sequence drives them and they no longer run on
// their own (their own unscaled-time and pause settings are ignored, their delay and loops
// count as part of their stretch of the timeline; endless loops play once there). A nested
// tween reads its start value when the playhead first reaches it. A nested tween whose target
// dies, or that is killed, drops out; the rest of the sequence plays on.
//
// A sequence belongs to no object unless SetLink(owner) ties it to one; unlinked, it plays until
// it ends or is killed. The standard delay is a sequence of one interval and one callback:
//   eng::Tween::Sequence()->AppendInterval(0.15f).AppendCallback([this] { OnFadingOutDone(); });
// Killing it before the callback means the callback never runs; Kill(true) runs it at once.
//
// Callbacks run on forward passes of the playhead (a yoyo loop playing backwards moves its
// tweens back without callbacks). A sequence cannot be changed from its own callbacks.
#pragma once

#include <functional>
#include <vector>

#include "engine/tween/Tween.h"

namespace eng {

class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(const TweenPtr& tween);
    Sequence& Join(const TweenPtr& tween);
    Sequence& Insert(float atSeconds, const TweenPtr& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

    // The settings of Tween, returning the sequence for further chaining.
    Sequence& SetEase(Ease ease) {
        Tween::SetEase(ease);
        return *this;
    }
    Sequence& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart) {
        Tween::SetLoops(count, type);
        return *this;
    }
    Sequence& SetUpdate(bool unscaledTime) {
        Tween::SetUpdate(unscaledTime);
        return *this;
    }
    Sequence& SetLink(Object& owner) {
        Tween::SetLink(owner);
        return *this;
    }
    Sequence& OnComplete(std::function<void()> callback) {
        Tween::OnComplete(std::move(callback));
        return *this;
    }
    Sequence& OnUpdate(std::function<void()> callback) {
        Tween::OnUpdate(std::move(callback));
        return *this;
    }

    operator SequencePtr() { return std::static_pointer_cast<Sequence>(shared_from_this()); }  // NOLINT

    // Number of tweens and callbacks on the timeline.
    size_t size() const { return entries_.size(); }

    void ReleaseCallbacks() override;
    int KillBelongingTo(const Object* obj, bool complete) override;
    // A nested tween's delay or loops changed: the timeline length is recomputed.
    void MarkDirty();

protected:
    void Begin() override;
    void Render(int loop, double local, bool callbacks) override;

private:
    struct Entry {
        double start = 0;
        TweenPtr tween;                  // a nested tween, or
        std::function<void()> callback;  // a callback
        bool fired = false;              // callback already ran in this loop
    };
    bool CanEdit(const char* what);
    bool Adopt(const TweenPtr& tween, const char* what);
    void Place(double start, TweenPtr tween, std::function<void()> callback);
    // Moves the timeline playhead to `to` seconds, in the direction of travel.
    void MoveTimeline(double to, bool callbacks);
    // Puts every nested tween back to its start (reverse order) and re-arms the callbacks.
    void Rewind();
    double TimelinePosition(int loop, double local) const;

    std::vector<Entry> entries_;  // sorted by start (stable: same start keeps insertion order)
    double floor_ = 0;            // length set by intervals and callbacks
    double lastStart_ = 0;
    double cursor_ = 0;
    int curLoop_ = 0;
    bool rendering_ = false;
};

}  // namespace eng
