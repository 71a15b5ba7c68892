/*
 * Keeps the played clip names in one process-wide list that Record fills and DrainPlayed empties;
 * only the device query goes to the audio module.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioModule.h"

namespace eng {
namespace {

constexpr size_t kMaxRecorded = 1000;  // nobody draining must not grow memory without bound

std::vector<std::string>& PlayedNames() {
    static std::vector<std::string> r;
    return r;
}

}  // namespace

std::vector<std::string> Audio::DrainPlayed() {
    std::vector<std::string> out;
    // The swap hands over the names and leaves the shared list empty without copying strings.
    out.swap(PlayedNames());
    return out;
}

const std::vector<std::string>& Audio::Played() {
    return PlayedNames();
}

bool Audio::DeviceOpen() {
    AudioModule* m = AudioModule::Instance();
    return m && m->deviceOpen();
}

void Audio::Record(const std::string& clipName) {
    auto& r = PlayedNames();
    // At 1000 entries the oldest goes first, so the size never passes the limit.
    if (r.size() >= kMaxRecorded) r.erase(r.begin());
    r.push_back(clipName);
}

void Audio::ClearPlayed() {
    PlayedNames().clear();
}

}  // namespace eng
