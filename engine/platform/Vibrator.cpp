/*
 * Turns vibration requests into text lines in one shared list, which DrainRequests() hands over
 * and empties. Pulse() and Pattern() check their arguments first, and only an accepted request
 * reaches Record(). The list has no lock, so calls from several threads need outside ordering.
 */
#include "engine/platform/Vibrator.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace eng {
namespace {

constexpr size_t kMaxRecorded = 1000;  // nobody draining must not grow memory without bound

std::vector<std::string>& Requests() {
    static std::vector<std::string> r;
    return r;
}

void Record(std::string text) {
    if (!Platform::IsMobile()) Log::Info(text);
    auto& r = Requests();
    // At the limit the oldest line makes room, so the list stays at 1000 and keeps the latest
    // requests.
    if (r.size() >= kMaxRecorded) r.erase(r.begin());
    r.push_back(std::move(text));
}

}  // namespace

void Vibrator::Pulse(int milliseconds) {
    if (milliseconds <= 0) {
        Log::Error("Vibrate pulse refused: length " + std::to_string(milliseconds) + " ms");
        return;
    }
    Record("Vibrate pulse " + std::to_string(milliseconds) + " ms");
}

void Vibrator::Pattern(std::vector<int> offOnMs, int repeat) {
    if (offOnMs.empty()) {
        Log::Error("Vibrate pattern refused: empty pattern");
        return;
    }
    std::string list;
    for (size_t i = 0; i < offOnMs.size(); ++i) {
        if (offOnMs[i] < 0) {
            Log::Error("Vibrate pattern refused: negative length " + std::to_string(offOnMs[i]) + " ms");
            return;
        }
        if (i) list += ',';
        list += std::to_string(offOnMs[i]);
    }
    // With three lengths, -1 to 2 pass and 3 is refused; the cast keeps -1 from becoming a huge
    // unsigned number in the comparison.
    if (repeat < -1 || repeat >= static_cast<int>(offOnMs.size())) {
        Log::Error("Vibrate pattern refused: repeat index " + std::to_string(repeat) + " outside " + list);
        return;
    }
    std::string text = "Vibrate pattern " + list;
    if (repeat >= 0) text += " repeat " + std::to_string(repeat);
    Record(std::move(text));
}

std::vector<std::string> Vibrator::DrainRequests() {
    std::vector<std::string> out;
    out.swap(Requests());
    return out;
}

}  // namespace eng
