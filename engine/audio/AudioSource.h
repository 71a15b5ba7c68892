// A sound player on a scene object. It has one main voice, started by Play() (the music player:
// one clip at a time, looping if `loop` is set), and mixes any number of one-shots on top
// (PlayOneShot: the effect player). Volume and mute apply at once to everything it plays.
//
// A source plays only while it is active and enabled; disabling or destroying it (or its
// object) stops all its sounds. Asking it to play without a clip, or while disabled, logs an
// error line and plays nothing.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
    ENG_COMPONENT(AudioSource)

    AssetRef<AudioClip> clip;  // what Play() plays
    bool loop = false;         // read when Play() starts the clip
    float volume = 1.0f;       // 0..1; values outside are clamped when applied
    bool mute = false;         // muted sounds still play (and count as playing), silently
    bool playOnAwake = false;  // plays `clip` when the source is first enabled

    ~AudioSource() override;
    void Reflect(FieldVisitor& v) override;

    // Starts `clip` from its beginning, replacing what the main voice played. False when refused.
    bool Play();
    // Stops the main voice and every one-shot of this source.
    void Stop();
    // Plays `oneShot` once on top of whatever this source plays; several can overlap.
    // `volumeScale` (0..1) multiplies the source's volume. False when refused.
    bool PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
    // True while the main voice or any one-shot is still playing.
    bool isPlaying() const;
    // Sets the clip for the next Play(); a main voice playing another clip stops.
    void SetClip(AssetRef<AudioClip> newClip);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Log text naming this source.
    std::string Describe() const;
    Runtime<bool> awakePending_;
};

}  // namespace eng
