/*
 * Launched tweens wait in incoming_ until the next AfterUpdate moves them into active_, advances
 * them and removes those that ended or were nested. Kill, count and query calls look at both
 * lists, so a tween is visible to them from the moment it is launched. The Tweens functions
 * forward to the current module and answer zero or false when there is none.
 */
#include "engine/tween/TweenModule.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

ENG_REGISTER_MODULE(TweenModule);

TweenModule* TweenModule::current_ = nullptr;

TweenModule::TweenModule() {
    current_ = this;
}

// current_ is cleared only while it still points here, so a module constructed later stays
// registered. Callbacks are released explicitly because a handle held elsewhere can keep a tween
// alive after the lists are gone.
TweenModule::~TweenModule() {
    if (current_ == this) current_ = nullptr;
    for (auto& t : active_)
        t->ReleaseCallbacks();
    for (auto& t : incoming_)
        t->ReleaseCallbacks();
}

TweenModule* TweenModule::Current() {
    return current_;
}

void TweenModule::Launch(const TweenPtr& tween) {
    if (!tween) return;
    if (!current_) {
        Log::Error("Tween: no world is running; the tween will not play");
        tween->Drop();
        return;
    }
    current_->incoming_.push_back(tween);
}

void TweenModule::AfterUpdate(float dt, float unscaledDt) {
    if (!incoming_.empty()) {
        active_.insert(active_.end(), std::make_move_iterator(incoming_.begin()),
                       std::make_move_iterator(incoming_.end()));
        incoming_.clear();
    }
    bool finished = false;
    // A callback that launches a tween appends to incoming_, not active_, so this loop's size and
    // pointers hold and the new tween first advances on the next update.
    for (size_t i = 0, n = active_.size(); i < n; ++i) {
        Tween* t = active_[i].get();
        if (t->IsActive() && !t->IsNested()) t->Advance(t->unscaledTime() ? unscaledDt : dt);
        // Tested again after Advance, which may have ended the tween; the flag saves the sweep on
        // frames where nothing leaves.
        if (!t->IsActive() || t->IsNested()) finished = true;
    }
    if (finished) {
        std::erase_if(active_, [](const TweenPtr& t) {
            if (t->IsNested()) return true;  // its sequence drives it now
            if (t->IsActive()) return false;
            t->ReleaseCallbacks();
            return true;
        });
    }
}

template <class F>
void TweenModule::ForEachActive(F&& f) const {
    // Copies of the handles: callbacks run by `f` may launch or finish tweens.
    std::vector<TweenPtr> all;
    all.reserve(active_.size() + incoming_.size());
    for (auto& t : active_)
        if (t->IsActive() && !t->IsNested()) all.push_back(t);
    for (auto& t : incoming_)
        if (t->IsActive() && !t->IsNested()) all.push_back(t);
    for (auto& t : all)
        f(*t);
}

int TweenModule::KillBelongingTo(const Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    ForEachActive([&](Tween& t) { n += t.KillBelongingTo(target, complete); });
    return n;
}

int TweenModule::KillAll(bool complete) {
    int n = 0;
    ForEachActive([&](Tween& t) {
        // ForEachActive filters before the first call, so a callback of an earlier kill may
        // already have ended this tween.
        if (!t.IsActive()) return;
        // An active tween that is no longer Alive is dropped without Kill and left out of the
        // result, just as ActiveCount leaves it out.
        if (!t.Alive()) {
            t.Drop();
            return;
        }
        t.Kill(complete);
        ++n;
    });
    return n;
}

int TweenModule::ActiveCount() const {
    int n = 0;
    for (auto& t : active_)
        n += t->IsActive() && !t->IsNested() && t->Alive();
    for (auto& t : incoming_)
        n += t->IsActive() && !t->IsNested() && t->Alive();
    return n;
}

bool TweenModule::IsTweening(const Object* target) const {
    if (!target) return false;
    bool found = false;
    ForEachActive([&](Tween& t) { found = found || (t.Alive() && t.BelongsTo(target)); });
    return found;
}

// ---- Tweens ---------------------------------------------------------------------------------
int Tweens::Kill(const Object* target, bool complete) {
    TweenModule* m = TweenModule::Current();
    return m ? m->KillBelongingTo(target, complete) : 0;
}

int Tweens::KillAll(bool complete) {
    TweenModule* m = TweenModule::Current();
    return m ? m->KillAll(complete) : 0;
}

int Tweens::ActiveCount() {
    TweenModule* m = TweenModule::Current();
    return m ? m->ActiveCount() : 0;
}

bool Tweens::IsTweening(const Object* target) {
    TweenModule* m = TweenModule::Current();
    return m ? m->IsTweening(target) : false;
}

}  // namespace eng
