/*
 * Plays sounds through AudioSources and ticks the world to check when their voices start, end or
 * are cut off. Worlds here are silent by default: no device is open, and a voice lasts for as many
 * frames as its clip's length takes. A source has one main voice, used by Play, and further voices
 * for one-shots; the AudioModule counts the voices of all sources together. Started sounds are
 * recorded by name, which Played reads and DrainPlayed also empties. The content root, the time
 * scale and environment variables belong to the whole process, so tests that change them put them
 * back. The last test opens SDL's mixer for real.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioModule.h"
#include "engine/content/ContentPaths.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// FramesToEnd counts with the same 60 frames a second, so the two must change together.
constexpr float kFrame = 1.0f / 60.0f;

AssetRef<AudioClip> Clip(const std::string& name) {
    std::string error;
    auto clip = Assets::Get<AudioClip>(name, &error);
    // EXPECT and not ASSERT, which gtest allows only in functions returning void. After a failure
    // the caller goes on with a reference that holds no clip.
    EXPECT_TRUE(clip) << error;
    return AssetRef<AudioClip>(clip, name);
}

// Frames of 1/60 s until a clip of `seconds` has run out: it plays during one frame less.
int FramesToEnd(double seconds) {
    // A clip of 0.51 s gives 30.6 and so 31 frames. The small subtraction keeps a length of whole
    // frames from gaining one by rounding: 30.0000001 stays 30.
    return static_cast<int>(std::ceil(seconds * 60.0 - 1e-6));
}

// Plays a one-shot from its first per-frame hook.
class OneShotStarter : public Component {
    ENG_COMPONENT(OneShotStarter)
    AssetRef<AudioClip> clip;
    bool done = false;
    void OnUpdate() override {
        // OnUpdate runs every frame; without this the sound would start anew each time and never
        // be seen to end.
        if (done) return;
        done = true;
        GetComponent<AudioSource>()->PlayOneShot(clip.get());
    }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearCapture(); }

    void Tick(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Tick(kFrame);
    }
    AudioSource* Source(const std::string& name = "Speaker") {
        return GameObject::Create(name)->AddComponent<AudioSource>();
    }

    // gtest builds a new fixture for each test, so voices and the record of played sounds start
    // empty. The world exists before SetUp, which therefore also clears lines logged while it was
    // made.
    World world;
};

TEST_F(AudioTest, LoadsARenderedClipByNameWithTheLengthOfItsFile) {
    auto clip = Assets::Get<AudioClip>("money_collect");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "money_collect");
    const std::string path = ContentPaths::Find("sounds/money_collect.wav");
    ASSERT_FALSE(path.empty());
    // 16-bit mono at 44.1 kHz after a 44-byte header.
    const double seconds = static_cast<double>(fs::file_size(path) - 44) / 2.0 / 44100.0;
    // A file of 88244 bytes would give 1 s. One sample is about 2.3e-5 s, so this tolerance does
    // not let even one go missing.
    EXPECT_NEAR(clip->length(), seconds, 1e-9);
    EXPECT_FALSE(Audio::DeviceOpen());
    EXPECT_EQ(clip->chunk(), nullptr);  // silent worlds hold no mixer data
}

TEST_F(AudioTest, MissingOrBrokenFilesFailWithAClearError) {
    // The process id keeps test runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("pinheist-audio-" + std::to_string(getpid()));
    fs::create_directories(dir / "sounds");
    // The unnamed stream closes at the end of this statement, so the text is written before the
    // loader opens the file.
    std::ofstream(dir / "sounds" / "broken.wav") << "RIFF, but not really a wave file";
    const std::string oldRoot = ContentPaths::Root();
    ContentPaths::SetRoot(dir.string());

    struct Case {
        std::string name, expected;
    } cases[] = {
        {"no_such_sound", "no file sounds/no_such_sound.wav"},
        {"MONEY_COLLECT", "no file sounds/MONEY_COLLECT.wav"},  // names are case-sensitive
        {"broken", "cannot decode"},
        {"../sounds/money_collect", "no file"},
    };
    // The checks in the loop are EXPECTs, so a failing case still reaches the lines that restore
    // the root and remove the directory.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Assets::Get<AudioClip>(c.name, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
    ContentPaths::SetRoot(oldRoot);
    fs::remove_all(dir);
}

TEST_F(AudioTest, APlayEndsOnceTheClipLengthHasElapsedInUnscaledTime) {
    for (float timeScale : {1.0f, 0.0f}) {
        // At scale 0 game time stands still, yet the sound must end on the same frame as at scale
        // 1.
        Time::SetTimeScale(timeScale);
        AudioSource* s = Source();
        s->clip = Clip("money_collect");
        ASSERT_TRUE(s->Play());
        EXPECT_TRUE(s->isPlaying());
        // For a clip of 0.5 s this is 29 ticks, with the 30th ending it. Play was called between
        // frames, so the first tick already counts.
        Tick(FramesToEnd(s->clip->length()) - 1);
        EXPECT_TRUE(s->isPlaying()) << "time scale " << timeScale;
        Tick(1);
        EXPECT_FALSE(s->isPlaying()) << "time scale " << timeScale;
    }
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(Audio::DrainPlayed(), (std::vector<std::string>{"money_collect", "money_collect"}));
}

TEST_F(AudioTest, AClipStartedDuringAFrameCountsFromTheNextFrame) {
    // Started from a per-frame hook: the frame it starts in does not count towards its length.
    GameObject* g = GameObject::Create("Player");
    AudioSource* s = g->AddComponent<AudioSource>();
    g->AddComponent<OneShotStarter>()->clip = Clip("money_collect");
    const double length = Clip("money_collect")->length();
    Tick(1);  // starts here
    // With a 0.5 s clip it still plays after 1 + 29 ticks and ends on the 31st. If the starting
    // frame counted, it would be over one tick too early.
    Tick(FramesToEnd(length) - 1);
    EXPECT_TRUE(s->isPlaying());
    Tick(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ALoopPlaysUntilStoppedAndPlayRestartsItsOneVoice) {
    AudioSource* music = Source("Music");
    music->clip = Clip("bg_sound_default");
    music->loop = true;
    ASSERT_TRUE(music->Play());
    // Half a second past the clip's end, where a sound without loop would have stopped.
    Tick(static_cast<int>(music->clip->length() * 60.0) + 30);
    EXPECT_TRUE(music->isPlaying());

    // Play again while playing: still one voice, and a non-looping restart runs a full length.
    music->loop = false;
    music->Play();
    EXPECT_EQ(AudioModule::Instance()->voiceCount(), 1u);
    Tick(FramesToEnd(music->clip->length()) - 1);
    EXPECT_TRUE(music->isPlaying());
    Tick(1);
    EXPECT_FALSE(music->isPlaying());

    music->loop = true;
    music->Play();
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    // Each Play is recorded once, the restart included, while further passes of a loop add
    // nothing.
    EXPECT_EQ(Audio::DrainPlayed(),
              (std::vector<std::string>{"bg_sound_default", "bg_sound_default", "bg_sound_default"}));
}

TEST_F(AudioTest, OneShotsMixOnTopAndStopEndsThemAll) {
    AudioSource* fx = Source("Fx");
    auto shortClip = Clip("click_on_button");
    auto longClip = Clip("bomb_explosed");
    fx->PlayOneShot(shortClip.get());
    fx->PlayOneShot(longClip.get(), 0.5f);
    fx->PlayOneShot(shortClip.get());
    // Each one-shot gets its own voice, even for a clip that is already sounding.
    EXPECT_EQ(AudioModule::Instance()->voiceCount(), 3u);
    EXPECT_EQ(Audio::Played(),
              (std::vector<std::string>{"click_on_button", "bomb_explosed", "click_on_button"}));

    // The short ones end, the long one keeps the source playing.
    Tick(FramesToEnd(shortClip->length()));
    EXPECT_EQ(AudioModule::Instance()->voiceCount(), 1u);
    EXPECT_TRUE(fx->isPlaying());

    // Stop also ends one-shots, and the main voice.
    fx->clip = Clip("bg_sound_ingame");
    fx->loop = true;
    // The long one-shot is still sounding, so with this loop and the next one-shot Stop has three
    // voices of both kinds to end.
    fx->Play();
    fx->PlayOneShot(shortClip.get());
    fx->Stop();
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(AudioModule::Instance()->voiceCount(), 0u);
}

TEST_F(AudioTest, SetClipStopsAMainVoiceOfAnotherClipOnly) {
    AudioSource* s = Source();
    s->SetClip(Clip("bg_sound_default"));
    s->loop = true;
    s->Play();
    s->PlayOneShot(Clip("pop").get());
    // The same sound through a new reference is no change of clip, so the music goes on.
    s->SetClip(Clip("bg_sound_default"));
    // isPlaying would be true here for the one-shot alone, so the main voice is asked for by
    // itself.
    EXPECT_TRUE(AudioModule::Instance()->IsMainPlaying(s));
    s->SetClip(Clip("bg_city_1_villa"));
    EXPECT_FALSE(AudioModule::Instance()->IsMainPlaying(s));
    EXPECT_TRUE(s->isPlaying());  // the one-shot goes on
}

TEST_F(AudioTest, DisablingOrDestroyingTheObjectStopsItsSounds) {
    AudioSource* a = Source("A");
    AudioSource* b = Source("B");
    for (AudioSource* s : {a, b}) {
        s->clip = Clip("bg_sound_ingame");
        s->loop = true;
        s->Play();
        s->PlayOneShot(Clip("whoosh").get());
    }
    a->gameObject()->SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    // Drops the four plays recorded above, so that the empty record below shows that the refused
    // ones were not recorded.
    Audio::DrainPlayed();
    EXPECT_FALSE(a->Play());
    EXPECT_FALSE(a->PlayOneShot(Clip("pop").get()));
    EXPECT_TRUE(Log::Contains("AudioSource on 'A': cannot play 'bg_sound_ingame' while disabled"));
    EXPECT_TRUE(Audio::Played().empty());

    Destroy(b->gameObject());
    Tick(1);
    // Covers the voices of both sources. The loops would not have run out by themselves in one
    // tick.
    EXPECT_EQ(AudioModule::Instance()->voiceCount(), 0u);
}

TEST_F(AudioTest, PlayingWithoutAClipLogsAnErrorAndPlaysNothing) {
    AudioSource* s = Source("Quiet");
    EXPECT_FALSE(s->Play());
    EXPECT_FALSE(s->PlayOneShot(nullptr));
    // A reference with a name but no clip behind it is a case of its own: the log then names the
    // sound instead of saying only that there is no clip.
    s->clip = AssetRef<AudioClip>(nullptr, "no_such_sound");
    EXPECT_FALSE(s->Play());
    EXPECT_TRUE(Log::Contains("AudioSource on 'Quiet': Play with no clip"));
    EXPECT_TRUE(Log::Contains("AudioSource on 'Quiet': PlayOneShot with no clip"));
    EXPECT_TRUE(Log::Contains("sound 'no_such_sound' is not loaded"));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Audio::Played().empty());
}

TEST_F(AudioTest, PlayOnAwakePlaysOnlyWhenFirstEnabled) {
    GameObject* g = GameObject::Create("Jukebox");
    // Inactive while it is set up, so that the clip and playOnAwake are in place when the source
    // is first enabled.
    g->SetActive(false);
    AudioSource* s = g->AddComponent<AudioSource>();
    s->clip = Clip("bg_city_2_resort");
    s->loop = true;
    s->playOnAwake = true;
    g->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    // Deactivating ends the loop, and the second activation must not start it again: playOnAwake
    // works once per source.
    g->SetActive(false);
    g->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Audio::DrainPlayed(), (std::vector<std::string>{"bg_city_2_resort"}));

    // A source for one-shots only has no clip: nothing to play, nothing to complain about.
    GameObject* fx = GameObject::Create("FxPlayer");
    fx->SetActive(false);
    fx->AddComponent<AudioSource>()->playOnAwake = true;
    fx->SetActive(true);
    EXPECT_FALSE(Log::Contains("FxPlayer"));
}

TEST(AudioRecordTest, EveryWorldStartsWithAnEmptyRecord) {
    {
        // The inner scope ends this world before the next begins. The record is read through
        // static functions, so it could otherwise carry over. No fixture is used, as it would add
        // a world of its own.
        World world;
        AudioSource* s = GameObject::Create("S")->AddComponent<AudioSource>();
        s->PlayOneShot(Assets::Get<AudioClip>("pop").get());
        EXPECT_EQ(Audio::Played().size(), 1u);
    }
    World world;
    EXPECT_TRUE(Audio::Played().empty());
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Keeps the pointer and not a copy, so the name must outlive this object, as a string literal
    // does.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Copied at once, because setenv may invalidate the text that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set, which differs from set to an empty string: the first is
    // undone by unsetenv, the second by setenv.
    std::optional<std::string> old_;
};

// The mixer path, through SDL's disk driver (it writes the mix to a file instead of a sound card).
TEST(AudioDeviceTest, AWindowedWorldOpensTheMixerAndReleasesClipDataOnClose) {
    const fs::path raw = fs::temp_directory_path() / ("pinheist-audio-" + std::to_string(getpid()) + ".raw");
    // Declared outside both worlds, so it can still be examined after the second one has closed.
    std::shared_ptr<AudioClip> clip;
    {
        World loader;  // the sound loader comes with a world's audio module
        clip = Assets::Get<AudioClip>("money_collect");
    }
    ASSERT_TRUE(clip);
    {
        // Both variables must be set before the world opens the device. Locals are destroyed in
        // reverse order, so they are restored only after the world has closed, also when the skip
        // below returns early.
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
        WorldOptions options;
        options.headless = false;
        World world(options);
        if (!Audio::DeviceOpen()) GTEST_SKIP() << "SDL's disk audio driver is not available";
        AudioSource* s = GameObject::Create("S")->AddComponent<AudioSource>();
        s->clip = AssetRef<AudioClip>(clip, "money_collect");
        ASSERT_TRUE(s->Play());
        // The clip was loaded while no device was open, so its mixer data was made only in this
        // world.
        EXPECT_NE(clip->chunk(), nullptr);
        for (int i = 0; i < FramesToEnd(clip->length()) - 1; ++i)
            world.Tick(kFrame);
        EXPECT_TRUE(s->isPlaying());
        world.Tick(kFrame);
        EXPECT_FALSE(s->isPlaying());
        // Closing the world while sounds play must leave the cached clip without mixer data.
        s->PlayOneShot(clip.get());
        s->loop = true;
        s->Play();
    }
    EXPECT_EQ(clip->chunk(), nullptr);
    std::error_code ec;
    // The form with an error code does not throw, so a failed removal cannot fail the test.
    fs::remove(raw, ec);
}

}  // namespace
