/*
 * Keeps the list of registered animators and evaluates them once per AfterUpdate. Event handlers
 * can add, remove or destroy animators in the middle of that pass, so removal then only blanks a
 * slot, and the list is compacted afterwards.
 */
#include "engine/anim/AnimatorModule.h"

#include <algorithm>
#include <memory>

#include "engine/anim/Animator.h"

namespace eng {

ENG_REGISTER_MODULE(AnimatorModule);

AnimatorModule* AnimatorModule::current_ = nullptr;

AnimatorModule::AnimatorModule() {
    current_ = this;
}
AnimatorModule::~AnimatorModule() {
    // A newer module may have taken over `current_` by now; its pointer must survive.
    if (current_ == this) current_ = nullptr;
}

AnimatorModule* AnimatorModule::Current() {
    return current_;
}

void AnimatorModule::Add(Animator* a) {
    // Adding twice has no effect, so an animator is never evaluated twice in a pass.
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimatorModule::Remove(Animator* a) {
    auto it = std::find(animators_.begin(), animators_.end(), a);
    if (it == animators_.end()) return;
    if (updating_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimatorModule::count() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimatorModule::AfterUpdate(float dt, float unscaledDt) {
    // From here Remove leaves null slots instead of erasing, which would shift the rest and make
    // the index loop skip one.
    updating_ = true;
    // Animators enabled by an event during this pass start with the next frame.
    for (size_t i = 0, n = animators_.size(); i < n; ++i) {
        Animator* a = animators_[i];
        if (!a || !a->isActiveAndEnabled()) continue;
        auto keep = a->shared_from_this();  // an event handler may destroy it at once
        a->Evaluate(a->unscaledTime ? unscaledDt : dt);
    }
    updating_ = false;
    // Nulls are erased only once the loop no longer depends on positions.
    if (holes_) {
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

void AnimatorModule::OnComponentDestroyed(Component* c) {
    if (auto* a = dynamic_cast<Animator*>(c)) Remove(a);
}

}  // namespace eng
