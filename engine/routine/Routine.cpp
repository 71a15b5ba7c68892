/*
 * Passes control between nested coroutines and records what a started routine waits for. Its
 * shared state holds `leaf`, the innermost coroutine: awaiting a child moves it down, and the
 * child's end moves it back up. The free functions at the end forward to the current
 * RoutineModule.
 */
#include "engine/routine/Routine.h"

#include "engine/core/Log.h"
#include "engine/routine/RoutineModule.h"

namespace eng {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // Returning the parent's handle resumes it directly, without growing the stack. An outermost
    // routine returns a no-op handle instead, which gives control back to whoever resumed it.
    if (p.parent) {
        if (p.state) p.state->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    promise_type& c = child.promise();
    c.parent = parent;
    // The child shares the parent's state, so its own waits are recorded for the same started
    // routine.
    c.state = parent.promise().state;
    if (c.state) c.state->leaf = child;
    return child;
}

void Routine::Awaiter::await_resume() const {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

void detail::SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until) {
    RoutineState* s = h.promise().state;
    if (!s) {
        Log::Error("Routine: a wait outside a started routine never resumes");
        return;
    }
    World* w = World::TryGet();
    const int64_t frame = w ? w->frameCount : 0;
    s->wait = kind;
    s->frame = frame;
    s->condition = std::move(until);
    switch (kind) {
        case WaitKind::Seconds:
            // Deadlines are absolute: a 0.5 second wait begun at game time 10 ends at 10.5.
            s->until = (w ? w->gameTime : 0) + seconds;
            break;
        case WaitKind::Realtime:
            s->until = (w ? w->realTime : 0) + seconds;
            break;
        case WaitKind::EndOfFrame: {
            RoutineModule* m = RoutineModule::Current();
            // During frame 7 the target is 7, but from inside the end-of-frame phase it is 8, so a
            // loop on this wait runs once per frame.
            const bool thisFrame = w && w->inFrame() && !(m && m->inEndOfFrame());
            s->frame = thisFrame ? frame : frame + 1;
            break;
        }
        default:
            break;
    }
}

RoutineHandle StartRoutine(Component* owner, Routine routine) {
    RoutineModule* m = RoutineModule::Current();
    if (!m) {
        Log::Error("StartRoutine: no world is running; the routine does not run");
        return {};
    }
    return m->Start(owner, std::move(routine));
}

void StopRoutine(RoutineHandle handle) {
    if (RoutineModule* m = RoutineModule::Current()) m->Stop(handle);
}

void StopAllRoutines(Component* owner) {
    if (RoutineModule* m = RoutineModule::Current()) m->StopAll(owner);
}

bool IsRoutineRunning(RoutineHandle handle) {
    RoutineModule* m = RoutineModule::Current();
    return m && m->IsRunning(handle);
}

}  // namespace eng
