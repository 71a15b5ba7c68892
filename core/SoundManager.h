// Music and sound effects by catalogue entry (SoundType), honouring the player's music and effect
// settings at the moment a sound is asked for.
//
// Two authored players: `musicSource` plays one clip at a time (its loop flag is authored), and
// `fxAudioSource` mixes one-shot effects on top of each other. A failed request (an entry beyond
// the clip list, an empty clip slot, a missing player) is logged and swallowed: play goes on
// without that sound.
#pragma once

#include <string>
#include <vector>

#include "core/SoundType.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

class SoundManager : public eng::Component {
    ENG_COMPONENT(SoundManager)

    // Set when a SoundManager is created; reads as none once that one is destroyed.
    static inline eng::Ref<SoundManager> Instance;

    // One clip per SoundType entry, in catalogue order.
    std::vector<eng::AssetRef<eng::AudioClip>> audioClips;
    // The effect player: one-shots that overlap.
    eng::Ref<eng::AudioSource> fxAudioSource;
    // The music player: one clip at a time.
    eng::Ref<eng::AudioSource> musicSource;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    // Plays the entry once on the effect player, over effects already playing. Nothing when
    // effects are switched off.
    void PlayFxSound(SoundType soundType);
    // Restarts the music player from the beginning with the entry's clip. Nothing at all (the
    // current music keeps playing) when music is switched off.
    void PlayBackgroundSound(SoundType soundType);
    // Stops every effect still playing.
    void StopSoundFx();
    // Stops the music.
    void StopBackgroundSound();

private:
    // The clip of an entry; empty with `error` set when the entry has none.
    const eng::AudioClip* ClipFor(SoundType soundType, std::string& error) const;
};
