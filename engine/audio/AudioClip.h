// A sound asset (kind "sound"): a WAV file found by name as content/sounds/NAME.wav (the content
// root first, then the generated sounds of the build). Names are case-sensitive file stems.
//
// Every clip knows its length from decoding the file, with or without a sound device, so play
// state behaves the same in silent runs. The mixer's sample data (a Mix_Chunk) exists only while
// a device is open; the audio module creates it when needed and drops it when the device closes.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Reflect.h"

struct Mix_Chunk;

namespace eng {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    // A clip without a file (tests, generated sounds); it plays silently for `seconds`.
    AudioClip(std::string name, double seconds);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    // Length in seconds.
    double length() const { return seconds_; }
    // The file it was decoded from; empty for a clip made in code.
    const std::string& path() const { return path_; }

    // Decodes content/sounds/NAME.wav. Returns nullptr and sets `error` when the file is missing
    // or is not a readable WAV file.
    static std::shared_ptr<AudioClip> Load(const std::string& name, std::string& error);

    // Mixer data, for the audio module only: null until created for an open device. It is a
    // cache of the file's samples, so creating it does not change the clip.
    Mix_Chunk* chunk() const { return chunk_; }
    // Decodes the file for the open mixer; false (with `error`) when it can't.
    bool CreateChunk(std::string& error) const;
    void ReleaseChunk() const;

private:
    std::string name_;
    std::string path_;
    double seconds_ = 0;
    mutable Mix_Chunk* chunk_ = nullptr;
};

template <>
struct AssetTraits<AudioClip> {
    static constexpr const char* kind = "sound";
    static std::shared_ptr<AudioClip> Cast(const std::shared_ptr<void>& p) {
        return std::static_pointer_cast<AudioClip>(p);
    }
};

}  // namespace eng
