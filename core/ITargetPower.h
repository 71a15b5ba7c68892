// The job object of a power level (the breakable brick): the level tells it through
// OnCompleteJob() that enough characters have gathered and stayed alive long enough.
#pragma once

#include <concepts>

#include "engine/core/Component.h"

class ITargetPower {
public:
    virtual void OnCompleteJob() = 0;

protected:
    ~ITargetPower() = default;
};

// What a level holds of its job object: a component that implements ITargetPower, held weakly so
// that it reads as none once that component is destroyed (a broken brick is removed from play).
class TargetPowerRef {
public:
    TargetPowerRef() = default;
    TargetPowerRef(std::nullptr_t) {}  // NOLINT: assigning none clears it
    template <class T>
    requires std::derived_from<T, eng::Component> && std::derived_from<T, ITargetPower> TargetPowerRef(T* job)
        : owner_(job), job_(job) {}  // NOLINT: the brick writes itself here

    ITargetPower* get() const { return owner_ ? job_ : nullptr; }
    ITargetPower* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The component behind the job, or none.
    eng::Component* component() const { return owner_.get(); }

private:
    eng::Ref<eng::Component> owner_;
    ITargetPower* job_ = nullptr;
};
