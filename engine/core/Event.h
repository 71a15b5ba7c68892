// A list of listeners called in the order they were added (button clicks, value changes,
// page changes). Listeners added or removed while the event is being invoked take effect on
// the next invocation.
#pragma once

#include <functional>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Handle = int;

    Handle AddListener(Listener f) {
        listeners_.push_back({++lastHandle_, std::move(f)});
        return lastHandle_;
    }
    void RemoveListener(Handle h) {
        std::erase_if(listeners_, [h](const Entry& e) { return e.handle == h; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        auto snapshot = listeners_;
        for (auto& e : snapshot)
            e.fn(args...);
    }

    // Copies of a component start with no listeners: listeners are wired at run time.
    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

private:
    struct Entry {
        Handle handle;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    Handle lastHandle_ = 0;
};

}  // namespace eng
