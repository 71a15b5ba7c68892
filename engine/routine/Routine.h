// Routines: C++20 coroutines that the engine resumes frame by frame.
//
//   eng::Routine CountTo(int target) {
//       while (value < target) {
//           ++value;
//           co_await eng::WaitForSeconds(0.02f);
//       }
//   }
//   thread_ = eng::StartRoutine(this, CountTo(300));
//
// A routine belongs to a component: StartRoutine runs it at once up to its first wait, then
// the RoutineModule resumes it when the wait is over. It stops for good, and its frame (with
// its locals) is destroyed, when it returns, when StopRoutine / StopAllRoutines asks for it,
// when its owner component is destroyed, or when the owner's object is no longer active in
// the hierarchy (checked before every resume and at every resume phase). Only deactivating the
// object stops it; disabling the component alone does not. A routine that stops itself (or
// whose owner goes away) from inside its own body runs on until its next wait, then stops.
//
// Waits:
//   WaitForSeconds(s)         game time (scaled); resumes on the first frame at or after it
//   WaitForSecondsRealtime(s) unscaled time
//   NextFrame()               the next frame
//   WaitForEndOfFrame()       the end-of-frame phase of this frame (after rendering); from
//                             inside that phase, the next frame's
//   WaitUntil(f) / WaitWhile(f)  checked once per frame, from the next frame on
//   co_await OtherRoutine()   runs the other routine inside this one and continues when it
//                             returns; an exception it lets out is rethrown here
// Every wait except WaitForEndOfFrame resumes in the routine phase after animation (see
// World.h), and never in the frame it started waiting, so each wait lasts at least one frame.
// An exception that escapes a routine is logged as an error line and ends the routine.
// Pass what a routine needs as parameters (copied into its frame) or use member functions of
// the owner; a lambda coroutine must not capture, since its captures live in the lambda object,
// which is usually gone by the first resume.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

class Component;

namespace detail {
struct RoutineState;
}

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::RoutineState* state = nullptr;  // the started routine this frame runs in
        Handle parent;                          // the routine awaiting this one, if nested
        std::exception_ptr error;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Holds a coroutine that has not returned yet.
    bool valid() const { return h_ && !h_.done(); }

    // Awaiting a routine from another routine runs it nested.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };
    Awaiter operator co_await() const noexcept { return Awaiter{h_}; }

    // Engine side.
    Handle handle() const { return h_; }

private:
    explicit Routine(Handle h) : h_(h) {}
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Identifies a started routine; the default value identifies none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Runs `routine` at once until its first wait and returns its handle. With an owner whose
// object is inactive (or destroyed) it logs an error and does not run; a null owner gives a
// routine that belongs to nothing and runs until it returns or is stopped.
RoutineHandle StartRoutine(Component* owner, Routine routine);
void StopRoutine(RoutineHandle handle);
void StopAllRoutines(Component* owner);
// Started and not yet stopped or returned.
bool IsRoutineRunning(RoutineHandle handle);

// ---- waits ----
namespace detail {
enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, Until };
// Records what the innermost running routine of `h` waits for.
void SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until = {});
}  // namespace detail

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
    float seconds;
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::Realtime, seconds); }
    void await_resume() const noexcept {}
    float seconds;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    explicit WaitUntil(std::function<bool()> f) : condition(std::move(f)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, detail::WaitKind::Until, 0, condition); }
    void await_resume() const noexcept {}
    std::function<bool()> condition;
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> f) : condition(std::move(f)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto f = condition;
        detail::SetWait(h, detail::WaitKind::Until, 0, [f] { return !(f && f()); });
    }
    void await_resume() const noexcept {}
    std::function<bool()> condition;
};

}  // namespace eng
