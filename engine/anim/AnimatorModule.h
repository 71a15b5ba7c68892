// Runs every enabled Animator once per frame, after the tweens and before the routines
// (priority 50). Clip events fire during this phase.
#pragma once

#include <vector>

#include "engine/core/World.h"

namespace eng {

class Animator;

class AnimatorModule : public Module {
public:
    AnimatorModule();
    ~AnimatorModule() override;
    int Priority() const override { return 50; }
    void AfterUpdate(float dt, float unscaledDt) override;
    void OnComponentDestroyed(Component* c) override;

    // The module of the current world, or nullptr.
    static AnimatorModule* Current();
    // Animators register while they are enabled and active.
    void Add(Animator* a);
    void Remove(Animator* a);
    size_t count() const;

private:
    std::vector<Animator*> animators_;
    bool updating_ = false;
    bool holes_ = false;
    static AnimatorModule* current_;
};

}  // namespace eng
