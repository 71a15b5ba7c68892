// Resumes waiting routines: most waits in the routine phase after tweens and animation
// (priority 60), end-of-frame waits in the end-of-frame phase. Routines live in the module, so
// each World starts with none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/routine/Routine.h"

namespace eng {

namespace detail {
// One started routine: its frame, its owner and what it waits for.
struct RoutineState {
    uint64_t id = 0;
    Ref<Component> owner;
    bool owned = false;
    Routine root;
    Routine::Handle leaf;  // the innermost routine, the one that waits
    WaitKind wait = WaitKind::None;
    double until = 0;
    int64_t frame = 0;  // frame the wait began in (end of frame: the frame whose end resumes it)
    std::function<bool()> condition;
    bool running = false;
    bool done = false;
};
}  // namespace detail

class RoutineModule : public Module {
public:
    RoutineModule();
    ~RoutineModule() override;
    int Priority() const override { return 60; }
    void AfterUpdate(float dt, float unscaledDt) override;
    void EndOfFrame() override;
    void OnComponentDestroyed(Component* c) override;

    // The module of the current world, or nullptr.
    static RoutineModule* Current();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    int ActiveCount() const;
    bool inEndOfFrame() const { return inEndOfFrame_; }

private:
    void Resume(detail::RoutineState& s);
    // Marks the routine stopped and destroys its frame (later, if it is running right now).
    void Finish(detail::RoutineState& s);
    bool OwnerGone(const detail::RoutineState& s) const;
    bool ConditionMet(detail::RoutineState& s);
    void Compact();
    detail::RoutineState* Find(RoutineHandle handle) const;

    std::vector<std::unique_ptr<detail::RoutineState>> routines_;
    uint64_t nextId_ = 1;
    int phaseDepth_ = 0;
    bool inEndOfFrame_ = false;
    static RoutineModule* current_;
};

}  // namespace eng
