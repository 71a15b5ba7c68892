// Advances every playing tween once per frame, after the per-frame hooks (priority 40: before
// animation and routines). Tweens live in the module, so each World starts with none.
#pragma once

#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace eng {

class TweenModule : public Module {
public:
    TweenModule();
    ~TweenModule() override;
    int Priority() const override { return 40; }
    void AfterUpdate(float dt, float unscaledDt) override;

    // The module of the current world, or nullptr.
    static TweenModule* Current();
    // Hands a freshly built tween to the module; without a world it logs an error and the
    // tween never runs.
    static void Launch(const TweenPtr& tween);

    int KillBelongingTo(const Object* target, bool complete);
    int KillAll(bool complete);
    int ActiveCount() const;
    bool IsTweening(const Object* target) const;

private:
    template <class F>
    void ForEachActive(F&& f) const;

    std::vector<TweenPtr> active_;
    std::vector<TweenPtr> incoming_;  // launched since the last update began
    static TweenModule* current_;
};

}  // namespace eng
