/*
 * Finds a WAV file by clip name and decodes it once to learn its length, then discards the
 * samples. The mixer's copy is loaded separately from the stored path and can be released and
 * created again during the clip's life.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/content/ContentPaths.h"

namespace eng {

AudioClip::AudioClip(std::string name, double seconds) : name_(std::move(name)), seconds_(seconds) {}

AudioClip::~AudioClip() {
    ReleaseChunk();
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name, std::string& error) {
    if (name.empty()) {
        error = "sound: empty clip name";
        return nullptr;
    }
    const std::string relative = "sounds/" + name + ".wav";
    const std::string path = ContentPaths::Find(relative);
    if (path.empty()) {
        error = "sound '" + name + "': no file " + relative + " in the content or the generated sounds";
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &bytes)) {
        error = "sound '" + name + "': cannot decode " + path + ": " + SDL_GetError();
        return nullptr;
    }
    // Only the byte count and format are needed from here on; freeing now also covers the early
    // return below.
    SDL_FreeWAV(data);
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) {
        error = "sound '" + name + "': " + path + " has no usable sample format";
        return nullptr;
    }
    // Whole frames divided by the rate: 176400 bytes of 16-bit stereo at 44100 Hz are 4 bytes a
    // frame, so 44100 frames, or 1 second.
    auto clip = std::make_shared<AudioClip>(name, static_cast<double>(bytes / frameBytes) / spec.freq);
    clip->path_ = path;
    return clip;
}

bool AudioClip::CreateChunk(std::string& error) const {
    // An existing chunk is kept, so repeated calls don't load or leak a second one.
    if (chunk_) return true;
    if (path_.empty()) {
        error = "sound '" + name_ + "' has no file to play";
        return false;
    }
    chunk_ = Mix_LoadWAV(path_.c_str());
    if (!chunk_) {
        error = "sound '" + name_ + "': the mixer cannot load " + path_ + ": " + Mix_GetError();
        return false;
    }
    return true;
}

void AudioClip::ReleaseChunk() const {
    if (!chunk_) return;
    Mix_FreeChunk(chunk_);
    // Cleared so that the destructor doesn't free it again and CreateChunk can load anew.
    chunk_ = nullptr;
}

}  // namespace eng
