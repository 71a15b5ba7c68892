// A multicast callback with no arguments: the ad facade's reward, interstitial and video-button
// lists. A handler is known by its owner and a method name, so a popup can remove exactly the
// handler it added. Adding a handler that is already in the list (same owner, same method) does
// nothing: a player who opens a video, closes it early and asks again must not leave two copies
// of the same reward handler behind, or one granted video would pay (and advance the level) once
// per attempt. Handlers left by other buttons stay, and run with the next granted video. A removal
// takes away the matching entry. Handlers added or removed while the list is being raised take
// effect on the next raise.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class MulticastAction {
public:
    using Handler = std::function<void()>;

    MulticastAction() = default;
    // Copies start empty: handlers are wired at run time by live objects.
    MulticastAction(const MulticastAction&) {}
    MulticastAction& operator=(const MulticastAction&) { return *this; }

    // Appends the handler unless `owner` has already added one under `method`.
    void Add(const void* owner, std::string method, Handler handler) {
        if (Contains(owner, method)) return;
        entries_.push_back({owner, std::move(method), std::move(handler)});
    }
    // Removes the last entry added by `owner` under `method`; nothing when there is none.
    void Remove(const void* owner, const std::string& method) {
        auto it = std::find_if(entries_.rbegin(), entries_.rend(),
                               [&](const Entry& e) { return e.owner == owner && e.method == method; });
        if (it != entries_.rend()) entries_.erase(std::next(it).base());
    }
    bool Contains(const void* owner, const std::string& method) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.owner == owner && e.method == method; });
    }
    void Clear() { entries_.clear(); }
    bool HasHandlers() const { return !entries_.empty(); }
    size_t Count() const { return entries_.size(); }

    // Calls every handler in the order they were added, over a snapshot of the list.
    void Invoke() const {
        const auto snapshot = entries_;
        for (const Entry& e : snapshot)
            if (e.handler) e.handler();
    }

    // "owner-type::method" names of the handlers, for state dumps.
    std::vector<std::string> Methods() const {
        std::vector<std::string> out;
        for (const Entry& e : entries_)
            out.push_back(e.method);
        return out;
    }

private:
    struct Entry {
        const void* owner;
        std::string method;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

// The facade's three lists.
using AdsRewardCallback = MulticastAction;
using AdsInterCallback = MulticastAction;
using UpdateVideoBtns = MulticastAction;
