/*
 * Plays effects and background music from one clip list indexed by the numeric value of SoundType.
 * Both play methods check the player's setting, resolve the clip through ClipFor and gather any
 * problem in an error string logged at the end. Exceptions from lookup or playback are logged too
 * and do not reach the caller.
 */
#include "core/SoundManager.h"

#include <exception>

#include "core/GameBase.h"
#include "engine/core/Log.h"

void SoundManager::Reflect(eng::FieldVisitor& v) {
    v("audioClips", audioClips);
    v("fxAudioSource", fxAudioSource);
    v("musicSource", musicSource);
}

void SoundManager::OnCreate() {
    Instance = this;
}

// Writes error only on failure, so callers can treat an empty string as success. The clip list
// must follow the order of SoundType; with 5 clips, index 4 is the last one accepted.
const eng::AudioClip* SoundManager::ClipFor(SoundType soundType, std::string& error) const {
    const int index = static_cast<int>(soundType);
    if (index < 0 || index >= static_cast<int>(audioClips.size())) {
        error = "index " + std::to_string(index) + " is outside the clip list (" +
                std::to_string(audioClips.size()) + " clips)";
        return nullptr;
    }
    const eng::AssetRef<eng::AudioClip>& clip = audioClips[static_cast<size_t>(index)];
    if (!clip) {
        error = "no clip at index " + std::to_string(index) +
                (clip.name().empty() ? std::string() : " (sound '" + clip.name() + "' is not loaded)");
        return nullptr;
    }
    return clip.get();
}

void SoundManager::PlayFxSound(SoundType soundType) {
    if (!GameBase::FxSoundSetting()) return;
    std::string error;
    try {
        const eng::AudioClip* clip = ClipFor(soundType, error);
        if (clip) {
            if (!fxAudioSource)
                error = "no effect player";
            else if (!fxAudioSource->PlayOneShot(clip))
                error = "the effect player refused '" + clip->name() + "'";
        }
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    if (error.empty()) return;
    eng::Log::Error("ERROR while PlayFxSound with name: " + SoundTypeName(soundType));
    eng::Log::Error("DETAIL: : " + error);
}

void SoundManager::PlayBackgroundSound(SoundType soundType) {
    // Returns before touching the player, so music that is already playing carries on;
    // StopBackgroundSound is what ends it.
    if (!GameBase::BgSoundSetting()) return;
    std::string error;
    try {
        // The music stops before the new clip is looked up, so a bad entry leaves silence.
        if (!musicSource) {
            error = "no music player";
        } else {
            if (musicSource->isPlaying()) musicSource->Stop();
            if (ClipFor(soundType, error)) {
                // ClipFor has just checked the range, so the same index is valid here. SetClip is
                // given the list's asset reference, not the raw pointer ClipFor returns.
                musicSource->SetClip(audioClips[static_cast<size_t>(soundType)]);
                if (!musicSource->Play())
                    error = "the music player refused '" + musicSource->clip->name() + "'";
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    if (!error.empty())
        eng::Log::Error("ERROR while PlayBackgroundSound " + SoundTypeName(soundType) + ": " + error);
}

// Ignores the sound setting, unlike the play methods, so effects can still be stopped after the
// player has switched them off.
void SoundManager::StopSoundFx() {
    if (fxAudioSource)
        fxAudioSource->Stop();
    else
        eng::Log::Error("ERROR while StopSoundFx: no effect player");
}

void SoundManager::StopBackgroundSound() {
    if (musicSource)
        musicSource->Stop();
    else
        eng::Log::Error("ERROR while StopBackgroundSound: no music player");
}
