// The audio module: owns the mixer and every playing voice.
//
// A voice is one clip playing for one source: its main voice (at most one, started by Play) or a
// one-shot (any number, mixed on top). Play state is kept here in time, not read back from the
// mixer, so it is the same with a device and without one: a voice started in a frame counts
// from the next frame on (unscaled time, advanced after the per-frame hooks) and a non-looping
// voice ends once its clip's length has elapsed. Looping voices run until stopped.
//
// The device stays closed (everything plays silently) in headless worlds, with
// SDL_AUDIODRIVER=dummy, or when the mixer cannot be opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace eng {

class AudioClip;
class AudioSource;

class AudioModule : public Module {
public:
    AudioModule();
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    int Priority() const override { return 110; }
    void AfterUpdate(float dt, float unscaledDt) override;
    void OnComponentDestroyed(Component* c) override;

    // The module of the current World; nullptr when there is none.
    static AudioModule* Instance();
    bool deviceOpen() const { return deviceOpen_; }

    // Replaces the owner's main voice with `clip` from its beginning.
    void PlayMain(AudioSource* owner, std::shared_ptr<const AudioClip> clip, bool loop);
    // Adds a one-shot voice for the owner (or for nobody when `owner` is null).
    void PlayOneShot(AudioSource* owner, std::shared_ptr<const AudioClip> clip, float volumeScale);
    void StopMain(const AudioSource* owner);
    // Stops the owner's main voice and all its one-shots.
    void StopAll(const AudioSource* owner);
    bool IsPlaying(const AudioSource* owner) const;
    bool IsMainPlaying(const AudioSource* owner) const;
    // Voices playing now, for every owner.
    size_t voiceCount() const { return voices_.size(); }

    // Creates the mixer data of a clip for the open device (the "sound" loader calls it).
    void PrepareClip(const std::shared_ptr<const AudioClip>& clip);

private:
    struct Voice {
        uint64_t id = 0;
        const AudioSource* owner = nullptr;
        std::shared_ptr<const AudioClip> clip;
        double length = 0;
        bool loop = false;
        bool oneShot = false;
        float volumeScale = 1;
        double elapsed = 0;
        int64_t startFrame = 0;
        int channel = -1;  // mixer channel, -1 when silent
        int appliedVolume = -1;
    };

    void Start(const AudioSource* owner, std::shared_ptr<const AudioClip> clip, bool loop, bool oneShot,
               float volumeScale);
    void StartOnDevice(Voice& v);
    int FreeChannel();
    // Fades the voice's channel out if the voice still holds it.
    void Silence(Voice& v);
    int TargetVolume(const Voice& v) const;
    template <class Pred>
    void StopWhere(Pred pred);

    bool deviceOpen_ = false;
    bool audioSubsystem_ = false;
    uint64_t nextId_ = 1;
    std::vector<Voice> voices_;
    std::vector<uint64_t> channelVoice_;  // channel -> id of the voice that holds it (0: none)
    std::vector<std::weak_ptr<const AudioClip>> prepared_;  // clips holding mixer data
    static AudioModule* instance_;
};

}  // namespace eng
