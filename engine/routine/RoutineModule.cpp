/*
 * Runs coroutines across frames. Start stores a routine's state and runs it to its first wait at
 * once; AfterUpdate and EndOfFrame then call Resume when that wait is over. Endings go through
 * Finish, which destroys the frame or, while the routine is on the call stack, only marks it done
 * for Resume or ConditionMet to finish. While the module lives, entries leave routines_ only in
 * Compact, outside the phase loops, so references and indexes stay valid while routines start and
 * stop others.
 */
#include "engine/routine/RoutineModule.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

ENG_REGISTER_MODULE(RoutineModule);

RoutineModule* RoutineModule::current_ = nullptr;

namespace {
void LogError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        Log::Error(std::string("Routine stopped by an error: ") + x.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown error");
    }
}
}  // namespace

RoutineModule::RoutineModule() {
    current_ = this;
}

RoutineModule::~RoutineModule() {
    if (current_ == this) current_ = nullptr;
    // Destroying the frames runs the routines' local destructors; the module is gone for them.
    auto all = std::move(routines_);
    // routines_ is already empty here, so a local's destructor that calls Stop or StopAll finds
    // nothing to finish twice.
    for (auto& s : all)
        s->root = Routine{};
}

RoutineModule* RoutineModule::Current() {
    return current_;
}

// Deactivating the owner's GameObject counts like destroying it: the callers then finish the
// routine, so activating the object again does not bring it back. A routine without an owner never
// ends this way.
bool RoutineModule::OwnerGone(const detail::RoutineState& s) const {
    if (!s.owned) return false;
    Component* c = s.owner.get();
    return !c || !c->gameObject() || !c->gameObject()->activeInHierarchy();
}

RoutineHandle RoutineModule::Start(Component* owner, Routine routine) {
    if (!routine.valid()) {
        Log::Error("StartRoutine: the routine is empty or has already returned");
        return {};
    }
    if (owner &&
        (owner->IsDestroyed() || !owner->gameObject() || !owner->gameObject()->activeInHierarchy())) {
        Log::Error("StartRoutine: the owner of '" + (owner->gameObject() ? owner->name() : std::string("?")) +
                   "' is not active, so the routine does not run");
        return {};
    }
    auto state = std::make_unique<detail::RoutineState>();
    detail::RoutineState& s = *state;
    s.id = nextId_++;
    // Kept apart from the reference, because a null owner alone could mean "never had one" or
    // "already gone".
    s.owned = owner != nullptr;
    s.owner.Reset(owner);
    s.root = std::move(routine);
    s.leaf = s.root.handle();
    // The promise holds a raw pointer. Each state has its own heap block, so growth of routines_
    // does not move it.
    s.root.handle().promise().state = &s;
    routines_.push_back(std::move(state));
    const RoutineHandle handle{s.id};
    // The first stretch runs inside this call, so the returned handle may name a routine that has
    // already finished.
    Resume(s);
    return handle;
}

void RoutineModule::Resume(detail::RoutineState& s) {
    World* w = World::TryGet();
    s.running = true;
    s.wait = detail::WaitKind::None;
    s.frame = w ? w->frameCount : 0;
    s.condition = nullptr;
    s.leaf.resume();
    s.running = false;
    const Routine::Handle root = s.root.handle();
    if (root && root.done() && root.promise().error) LogError(root.promise().error);
    // s.done covers a routine that was stopped during its own run: Finish could only mark it then
    // and destroys it now.
    if (s.done || (root && root.done()) || OwnerGone(s)) Finish(s);
}

void RoutineModule::Finish(detail::RoutineState& s) {
    s.done = true;
    if (s.running) return;  // destroyed when it reaches its next wait
    s.condition = nullptr;
    // Moved out first, so code run by the dying locals meets a state that is done and has no
    // frame.
    Routine dying = std::move(s.root);
    s.leaf = {};
    // `dying` goes out of scope here: the frames and their locals are destroyed.
}

bool RoutineModule::ConditionMet(detail::RoutineState& s) {
    if (!s.condition) return true;
    auto condition = s.condition;  // it may stop this routine (and clear the stored one)
    // Counts as being on the call stack, so a Stop from inside the condition leaves the
    // destruction to the Finish below.
    s.running = true;
    bool met = false;
    try {
        met = condition();
    } catch (const std::exception& x) {
        Log::Error(std::string("Routine stopped by an error in its wait condition: ") + x.what());
        s.done = true;
    } catch (...) {
        Log::Error("Routine stopped by an unknown error in its wait condition");
        s.done = true;
    }
    s.running = false;
    if (s.done) {
        Finish(s);
        return false;
    }
    return met;
}

void RoutineModule::AfterUpdate(float, float) {
    World& w = World::Get();
    const int64_t frame = w.frameCount;
    ++phaseDepth_;
    for (size_t i = 0; i < routines_.size(); ++i) {
        detail::RoutineState& s = *routines_[i];
        if (s.done || s.running) continue;
        if (OwnerGone(s)) {
            Finish(s);
            continue;
        }
        // Routines started during this loop are appended and still reached, but their frame equals
        // the current one, so a start in frame 10 continues in frame 11 at the earliest.
        if (frame <= s.frame) continue;  // every wait lasts at least one frame
        bool due = false;
        switch (s.wait) {
            case detail::WaitKind::None:
            case detail::WaitKind::NextFrame:
                due = true;
                break;
            case detail::WaitKind::Seconds:
                // The margin absorbs rounding: with until at 2.0, a clock at 1.9999995 is due now,
                // not a frame later.
                due = w.gameTime + 1e-6 >= s.until;
                break;
            case detail::WaitKind::Realtime:
                due = w.realTime + 1e-6 >= s.until;
                break;
            case detail::WaitKind::Until:
                due = ConditionMet(s);
                break;
            case detail::WaitKind::EndOfFrame:
                break;
        }
        if (due && !s.done) Resume(s);
    }
    --phaseDepth_;
    Compact();
}

void RoutineModule::EndOfFrame() {
    World& w = World::Get();
    const int64_t frame = w.frameCount;
    ++phaseDepth_;
    inEndOfFrame_ = true;
    for (size_t i = 0; i < routines_.size(); ++i) {
        detail::RoutineState& s = *routines_[i];
        if (s.done || s.running) continue;
        if (OwnerGone(s)) {
            Finish(s);
            continue;
        }
        if (s.wait == detail::WaitKind::EndOfFrame && frame >= s.frame) Resume(s);
    }
    inEndOfFrame_ = false;
    --phaseDepth_;
    Compact();
}

void RoutineModule::Compact() {
    // A counter, not a flag, so a phase nested in another cannot erase entries under the outer
    // loop.
    if (phaseDepth_ > 0) return;
    std::erase_if(routines_, [](const std::unique_ptr<detail::RoutineState>& s) {
        return s->done && !s->running && !s->root.handle();
    });
}

detail::RoutineState* RoutineModule::Find(RoutineHandle handle) const {
    if (!handle) return nullptr;
    for (auto& s : routines_)
        if (s->id == handle.id) return s.get();
    return nullptr;
}

void RoutineModule::Stop(RoutineHandle handle) {
    if (detail::RoutineState* s = Find(handle); s && !s->done) Finish(*s);
}

void RoutineModule::StopAll(Component* owner) {
    if (!owner) return;
    for (size_t i = 0; i < routines_.size(); ++i) {
        detail::RoutineState& s = *routines_[i];
        // Finish can run destructors that start routines, hence the loop by index with the size
        // read again each time.
        if (!s.done && s.owned && s.owner.raw() == owner) Finish(s);
    }
}

bool RoutineModule::IsRunning(RoutineHandle handle) const {
    const detail::RoutineState* s = Find(handle);
    return s && !s->done;
}

int RoutineModule::ActiveCount() const {
    int n = 0;
    for (auto& s : routines_)
        n += !s->done;
    return n;
}

void RoutineModule::OnComponentDestroyed(Component* c) {
    StopAll(c);
}

}  // namespace eng
