/*
 * Turns a component's play and stop requests into calls on the current world's audio module, which
 * holds the voices. Play and PlayOneShot check for a clip, then for an active and enabled source,
 * then for a module; the first check that fails logs an error and returns false. Stopping and
 * querying go by this object's address, and without a module they do nothing or report false.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

AudioSource::~AudioSource() {
    // Voices refer to their owner by raw pointer, so they have to be dropped before this object's
    // memory goes away.
    if (AudioModule* m = AudioModule::Instance()) m->StopAll(this);
}

void AudioSource::Reflect(FieldVisitor& v) {
    v("clip", clip);
    v("loop", loop);
    v("volume", volume);
    v("mute", mute);
    v("playOnAwake", playOnAwake);
}

std::string AudioSource::Describe() const {
    return std::string("AudioSource on '") + (gameObject() ? gameObject()->name() : std::string("?")) + "'";
}

bool AudioSource::Play() {
    if (!clip) {
        Log::Error(Describe() + ": Play with no clip" +
                   (clip.name().empty() ? std::string() : " (sound '" + clip.name() + "' is not loaded)"));
        return false;
    }
    if (!isActiveAndEnabled()) {
        Log::Error(Describe() + ": cannot play '" + clip->name() + "' while disabled");
        return false;
    }
    AudioModule* m = AudioModule::Instance();
    if (!m) {
        Log::Error(Describe() + ": no audio module to play '" + clip->name() + "'");
        return false;
    }
    m->PlayMain(this, clip.shared(), loop);
    return true;
}

void AudioSource::Stop() {
    if (AudioModule* m = AudioModule::Instance()) m->StopAll(this);
}

bool AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Error(Describe() + ": PlayOneShot with no clip");
        return false;
    }
    if (!isActiveAndEnabled()) {
        Log::Error(Describe() + ": cannot play '" + oneShot->name() + "' while disabled");
        return false;
    }
    AudioModule* m = AudioModule::Instance();
    if (!m) {
        Log::Error(Describe() + ": no audio module to play '" + oneShot->name() + "'");
        return false;
    }
    // The voice keeps the clip alive while it plays; a clip not owned by a shared pointer gets
    // a non-owning handle and must outlive its sound.
    std::shared_ptr<const AudioClip> keep = oneShot->weak_from_this().lock();
    // This aliasing constructor shares an empty owner: the pointer is set but nothing is counted,
    // so releasing the handle never deletes the clip.
    if (!keep) keep = std::shared_ptr<const AudioClip>(std::shared_ptr<const AudioClip>(), oneShot);
    m->PlayOneShot(this, std::move(keep), volumeScale);
    return true;
}

bool AudioSource::isPlaying() const {
    AudioModule* m = AudioModule::Instance();
    return m && m->IsPlaying(this);
}

void AudioSource::SetClip(AssetRef<AudioClip> newClip) {
    // Compares clip objects, not names. Setting the same clip again leaves the main voice running,
    // and one-shots continue in either case.
    if (newClip.get() != clip.get())
        if (AudioModule* m = AudioModule::Instance()) m->StopMain(this);
    clip = std::move(newClip);
}

void AudioSource::OnCreate() {
    awakePending_ = true;
}

void AudioSource::OnEnable() {
    if (!*awakePending_) return;
    // Cleared before Play, so a refused start is not tried again at the next enable.
    awakePending_ = false;
    // A source meant only for one-shots has no clip; one whose clip failed to load says so.
    if (playOnAwake && (clip || !clip.name().empty())) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace eng
