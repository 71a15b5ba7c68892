// The audio layer in one include: clips, sources, and the record of what was played.
//
// Every accepted play request (AudioSource::Play and PlayOneShot) is recorded by clip name, with
// or without a sound device, so headless runs and tests can see which sounds a scene asked for.
// The record starts empty with every new World.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace eng {

class Audio {
public:
    // Clip names played since the last drain, oldest first (bounded: the oldest are dropped past
    // 1000 entries).
    static std::vector<std::string> DrainPlayed();
    // The same list without draining it.
    static const std::vector<std::string>& Played();
    // True when the current World's audio module has a sound device open.
    static bool DeviceOpen();

private:
    friend class AudioModule;
    static void Record(const std::string& clipName);
    static void ClearPlayed();
};

}  // namespace eng
