#include "engine/audio/AudioModule.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 128;
constexpr int kStopFadeMs = 15;    // stopping fades out this fast so it doesn't click
constexpr int kLoopFadeInMs = 10;  // a loop may start mid-wave; a short fade hides that
constexpr double kEndTolerance = 1e-9;
constexpr double kSilentClipSeconds = 0.1;  // length of the stand-in for a missing sound

bool DummyDriver() {
    const char* d = std::getenv("SDL_AUDIODRIVER");
    return d && std::strcmp(d, "dummy") == 0;
}

std::shared_ptr<void> LoadSound(const std::string& name, std::string& error) {
    std::shared_ptr<AudioClip> clip = AudioClip::Load(name, error);
    if (clip)
        if (AudioModule* m = AudioModule::Instance(); m && m->deviceOpen()) m->PrepareClip(clip);
    return clip;
}

}  // namespace

ENG_REGISTER_MODULE(AudioModule);

AudioModule* AudioModule::instance_ = nullptr;

AudioModule* AudioModule::Instance() {
    return instance_;
}

AudioModule::AudioModule() {
    instance_ = this;
    Audio::ClearPlayed();
    Assets::RegisterLoader(AssetTraits<AudioClip>::kind, &LoadSound);
    // A sound whose file is missing plays silence (its error line is logged at load): the screen
    // that names it still works.
    Assets::RegisterFallback(
        AssetTraits<AudioClip>::kind,
        [](const std::string& name) -> std::shared_ptr<void> {
            return std::make_shared<AudioClip>(name, kSilentClipSeconds);
        },
        "playing silence");
    if (World::Get().options().headless || DummyDriver()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Audio: no sound device (") + SDL_GetError() + "), sounds play silently");
        return;
    }
    audioSubsystem_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Info(std::string("Audio: cannot open the mixer (") + Mix_GetError() + "), sounds play silently");
        return;
    }
    deviceOpen_ = true;
    channelVoice_.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
}

AudioModule::~AudioModule() {
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
        // Cached clips outlive the device; their mixer data must go before the mixer does.
        for (auto& w : prepared_)
            if (auto clip = w.lock()) clip->ReleaseChunk();
        Mix_CloseAudio();
    }
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (instance_ == this) instance_ = nullptr;
}

void AudioModule::PrepareClip(const std::shared_ptr<const AudioClip>& clip) {
    if (!deviceOpen_ || !clip || clip->chunk() || clip->path().empty()) return;
    std::string error;
    if (!clip->CreateChunk(error)) {
        Log::Error(error);
        return;
    }
    std::erase_if(prepared_, [](const auto& w) { return w.expired(); });
    prepared_.push_back(clip);
}

void AudioModule::PlayMain(AudioSource* owner, std::shared_ptr<const AudioClip> clip, bool loop) {
    StopMain(owner);
    Start(owner, std::move(clip), loop, false, 1.0f);
}

void AudioModule::PlayOneShot(AudioSource* owner, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    Start(owner, std::move(clip), false, true, volumeScale);
}

void AudioModule::Start(const AudioSource* owner, std::shared_ptr<const AudioClip> clip, bool loop,
                        bool oneShot, float volumeScale) {
    if (!clip) return;
    Audio::Record(clip->name());
    Voice v;
    v.id = nextId_++;
    v.owner = owner;
    v.length = std::max(0.0, clip->length());
    v.loop = loop && v.length > 0;  // an empty clip can't loop; it ends at once
    v.oneShot = oneShot;
    v.volumeScale = std::clamp(volumeScale, 0.0f, 1.0f);
    v.startFrame = World::Get().frameCount;
    v.clip = std::move(clip);
    if (deviceOpen_) StartOnDevice(v);
    voices_.push_back(std::move(v));
}

int AudioModule::FreeChannel() {
    for (size_t i = 0; i < channelVoice_.size(); ++i)
        if (channelVoice_[i] == 0 && !Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    // Every channel busy: make room unless that many voices means something runs away.
    const int have = static_cast<int>(channelVoice_.size());
    if (have >= kMaxChannels) return -1;
    channelVoice_.resize(static_cast<size_t>(Mix_AllocateChannels(std::min(have * 2, kMaxChannels))), 0);
    return have < static_cast<int>(channelVoice_.size()) ? have : -1;
}

void AudioModule::StartOnDevice(Voice& v) {
    PrepareClip(v.clip);
    Mix_Chunk* chunk = v.clip->chunk();
    if (!chunk) return;  // a clip made in code, or one the mixer refused: it plays silently
    const int ch = FreeChannel();
    if (ch < 0) return;
    v.appliedVolume = TargetVolume(v);
    Mix_Volume(ch, v.appliedVolume);
    const int started =
        v.loop ? Mix_FadeInChannel(ch, chunk, -1, kLoopFadeInMs) : Mix_PlayChannel(ch, chunk, 0);
    if (started < 0) return;
    v.channel = ch;
    channelVoice_[static_cast<size_t>(ch)] = v.id;
}

void AudioModule::Silence(Voice& v) {
    if (v.channel < 0) return;
    auto& holder = channelVoice_[static_cast<size_t>(v.channel)];
    if (holder == v.id) {
        Mix_FadeOutChannel(v.channel, kStopFadeMs);
        holder = 0;
    }
    v.channel = -1;
}

int AudioModule::TargetVolume(const Voice& v) const {
    float gain = v.volumeScale;
    if (v.owner) gain *= v.owner->mute ? 0.0f : std::clamp(v.owner->volume, 0.0f, 1.0f);
    return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

template <class Pred>
void AudioModule::StopWhere(Pred pred) {
    for (Voice& v : voices_)
        if (pred(v)) Silence(v);
    std::erase_if(voices_, pred);
}

void AudioModule::StopMain(const AudioSource* owner) {
    StopWhere([owner](const Voice& v) { return v.owner == owner && !v.oneShot; });
}

void AudioModule::StopAll(const AudioSource* owner) {
    StopWhere([owner](const Voice& v) { return v.owner == owner; });
}

bool AudioModule::IsPlaying(const AudioSource* owner) const {
    return std::any_of(voices_.begin(), voices_.end(), [owner](const Voice& v) { return v.owner == owner; });
}

bool AudioModule::IsMainPlaying(const AudioSource* owner) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [owner](const Voice& v) { return v.owner == owner && !v.oneShot; });
}

void AudioModule::AfterUpdate(float /*dt*/, float unscaledDt) {
    const int64_t frame = World::Get().frameCount;
    for (Voice& v : voices_) {
        if (v.startFrame != frame) v.elapsed += unscaledDt;
        if (v.channel >= 0) {
            // A fade in progress sets the channel volume itself and restores the level it
            // started from, so a change waits until the fade is over.
            const int target = TargetVolume(v);
            if (target != v.appliedVolume && Mix_FadingChannel(v.channel) == MIX_NO_FADING) {
                Mix_Volume(v.channel, target);
                v.appliedVolume = target;
            }
        }
    }
    // A finished one-shot has run out in the mixer too, so its channel is just released.
    std::erase_if(voices_, [this](const Voice& v) {
        if (v.loop || v.elapsed + kEndTolerance < v.length) return false;
        if (v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == v.id)
            channelVoice_[static_cast<size_t>(v.channel)] = 0;
        return true;
    });
}

void AudioModule::OnComponentDestroyed(Component* c) {
    if (auto* s = dynamic_cast<AudioSource*>(c)) StopAll(s);
}

}  // namespace eng
