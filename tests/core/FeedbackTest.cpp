// Sound, vibration and effect services, on the authored FeedbackServices object.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/FxManager.h"
#include "core/GameBase.h"
#include "core/SoundManager.h"
#include "core/VibrationManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Vibrator.h"
#include "engine/prefs/Prefs.h"

using namespace eng;

namespace {

// All waiting in these tests is counted in steps of this length, so a delay of 0.1 s takes about
// six ticks.
constexpr float kFrame = 1.0f / 60.0f;

// The world is a member, so it exists before SetUp and is destroyed only after TearDown.
// Preferences, platform kind and vibration requests are static and outlive a world, which is why
// they are reset on both sides of a test.
class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the platform is set below, because the reset puts it back to Desktop.
        // The emptied store also leaves the sound, music and vibration settings at their default,
        // on.
        ResetStatics();
        // Posing as a phone from the first frame on, when the vibrator is set up.
        Platform::SetKind(Platform::Kind::Android);
        auto services = Resources::LoadTemplate("FeedbackServices");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointers below without checking them.
        ASSERT_TRUE(services) << "FeedbackServices template did not load";
        root = Instantiate(services.get());
        sound = root->GetComponent<SoundManager>();
        vibration = root->GetComponent<VibrationManager>();
        fx = root->GetComponent<FxManager>();
        ASSERT_TRUE(sound && vibration && fx);
        Step(1);  // first frame: VibrationManager registers itself
        // Start-up may already have played or logged something. Both records are emptied so that a
        // test can compare whole lists against its own actions.
        Audio::DrainPlayed();
        Log::ClearCapture();
    }
    void TearDown() override { ResetStatics(); }
    // Closing comes first, so that the deletion works on the in-memory store and not on an opened
    // file.
    static void ResetStatics() {
        Prefs::Close();
        Prefs::DeleteAll();
        Platform::SetKind(Platform::Kind::Desktop);
        Vibrator::DrainRequests();
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Tick(kFrame);
    }
    // Rounds to the nearest whole frame: 0.05 s gives 3 steps and 2.9 s gives 174. Without the
    // added half, a quotient just under a whole number would lose a frame in the cast.
    void Seconds(float s) { Step(static_cast<int>(s / kFrame + 0.5f)); }
    // Takes the captured lines out of the log, so a second call sees only what was logged since.
    // Lines of other levels are dropped on the way.
    static std::vector<std::string> ErrorLines() {
        std::vector<std::string> out;
        for (const LogLine& l : Log::Drain())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    World world;
    // Plain pointers into the world's objects. They own nothing and are valid only while the
    // instantiated root lives.
    GameObject* root = nullptr;
    SoundManager* sound = nullptr;
    VibrationManager* vibration = nullptr;
    FxManager* fx = nullptr;
};

// The clip list is indexed by the enum value, so clip i must bear the lower-case name of enum
// entry i: index 14, TAP_TO_PLAY, needs the clip tap_to_play. An entry inserted in the middle
// without its clip would shift every later sound.
TEST_F(FeedbackTest, ServicesRegisterAndTheClipListFollowsTheCatalogue) {
    EXPECT_EQ(SoundManager::Instance.get(), sound);
    EXPECT_EQ(VibrationManager::Instance.get(), vibration);
    EXPECT_EQ(FxManager::Instance.get(), fx);

    // The null pointer only carries the enum type to the call.
    const EnumInfo& info = EnumInfoOf(static_cast<SoundType*>(nullptr));
    // Both sizes are asserted before any indexing, since a shorter list would be read past its end
    // below.
    ASSERT_EQ(info.names.size(), 34u);
    EXPECT_EQ(info.names[14], "TAP_TO_PLAY");
    EXPECT_EQ(info.names[33], "CITY_HELLO_VOICE");
    ASSERT_EQ(sound->audioClips.size(), 34u);
    for (size_t i = 0; i < info.names.size(); ++i) {
        std::string lower = info.names[i];
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_TRUE(sound->audioClips[i]) << i;
        EXPECT_EQ(sound->audioClips[i]->name(), lower) << i;
    }
    ASSERT_TRUE(sound->musicSource && sound->fxAudioSource);
    // With two sources, stopping the effects does not have to touch the music.
    EXPECT_NE(sound->musicSource.get(), sound->fxAudioSource.get());
    EXPECT_TRUE(sound->musicSource->loop);
}

// The order of the two played names shows that both requests were accepted, and the voice count
// shows that both still sound after a frame. A single replaceable clip would pass the first check
// and fail the second.
TEST_F(FeedbackTest, EffectsPlayTogetherOnlyWhileTheSettingIsOnWhenAsked) {
    GameBase::SetFxSoundSetting(false);
    sound->PlayFxSound(SoundType::CLICK_ON_BUTTON);
    EXPECT_TRUE(Audio::DrainPlayed().empty());

    GameBase::SetFxSoundSetting(true);  // read at each request, nothing cached
    sound->PlayFxSound(SoundType::WIN);
    sound->PlayFxSound(SoundType::CLICK_ON_BUTTON);
    EXPECT_EQ(Audio::DrainPlayed(), (std::vector<std::string>{"win", "click_on_button"}));
    Step(1);
    EXPECT_EQ(AudioModule::Instance()->voiceCount(), 2u);  // mixed, not replacing each other

    sound->StopSoundFx();
    EXPECT_FALSE(sound->fxAudioSource->isPlaying());
    // A request refused by the setting is normal behaviour and must not be logged as an error
    // either.
    EXPECT_TRUE(ErrorLines().empty());
}

// With the setting off, a music request returns before it touches the source. The first half shows
// this with music playing, where the old track stays, and the second half with the source stopped,
// where it stays silent.
TEST_F(FeedbackTest, MusicOffNeitherStopsNorStartsAnything) {
    sound->PlayBackgroundSound(SoundType::BG_SOUND_DEFAULT);
    Step(2);
    GameBase::SetBgSoundSetting(false);
    sound->PlayBackgroundSound(SoundType::BG_SOUND_INGAME);
    EXPECT_TRUE(sound->musicSource->isPlaying());
    EXPECT_EQ(sound->musicSource->clip->name(), "bg_sound_default");
    // Two requests were made but only the one with the setting on reached the audio layer.
    EXPECT_EQ(Audio::DrainPlayed(), (std::vector<std::string>{"bg_sound_default"}));

    sound->StopBackgroundSound();
    sound->PlayBackgroundSound(SoundType::BG_SOUND_DEFAULT);
    Step(1);
    EXPECT_FALSE(sound->musicSource->isPlaying());
    EXPECT_TRUE(Audio::DrainPlayed().empty());
}

TEST_F(FeedbackTest, TheSameMusicAgainRestartsFromTheBeginning) {
    // A short one-pass clip in place of the default music shows where playback stands.
    sound->audioClips[0] =
        AssetRef<AudioClip>(std::make_shared<AudioClip>("short_music", 0.5), "short_music");
    // A looping clip would still be playing at the last check, whether it had been restarted or
    // not.
    sound->musicSource->loop = false;
    sound->PlayBackgroundSound(SoundType::BG_SOUND_DEFAULT);
    // The clip lasts 0.5 s. Restarted at 0.3 s, it is 0.3 s in at the 0.6 s check and over at the
    // 0.9 s check. Without the restart it would have ended at 0.5 s and failed the first of these.
    Seconds(0.3f);
    sound->PlayBackgroundSound(SoundType::BG_SOUND_DEFAULT);
    Seconds(0.3f);
    EXPECT_TRUE(sound->musicSource->isPlaying());  // 0.6 s after the first start: restarted
    Seconds(0.3f);
    EXPECT_FALSE(sound->musicSource->isPlaying());
    EXPECT_EQ(Audio::DrainPlayed(), (std::vector<std::string>{"short_music", "short_music"}));
}

// An index can fail in two ways: inside the list with an empty entry, or outside the list. Values
// that belong to the enum are logged by name, others as their number. Index 34 is the first one
// past the 34 clips, so it checks the exact boundary.
TEST_F(FeedbackTest, SoundErrorsAreLoggedAndPlayGoesOn) {
    sound->audioClips[3] = AssetRef<AudioClip>();  // LEVEL_COMPLETED without a clip
    struct Case {
        std::function<void()> call;
        std::vector<std::string> lines;
    } cases[] = {
        {[&] { sound->PlayFxSound(SoundType::LEVEL_COMPLETED); },
         {"ERROR while PlayFxSound with name: LEVEL_COMPLETED", "DETAIL: : no clip at index 3"}},
        {[&] { sound->PlayFxSound(static_cast<SoundType>(40)); },
         {"ERROR while PlayFxSound with name: 40", "DETAIL: : index 40 is outside the clip list (34 clips)"}},
        {[&] { sound->PlayBackgroundSound(SoundType::LEVEL_COMPLETED); },
         {"ERROR while PlayBackgroundSound LEVEL_COMPLETED: no clip at index 3"}},
        {[&] { sound->PlayBackgroundSound(static_cast<SoundType>(34)); },
         {"ERROR while PlayBackgroundSound 34: index 34 is outside the clip list (34 clips)"}},
    };
    // The last case is a music request, and the check after the loop relies on that: a failed
    // effect request would leave the music running.
    for (const Case& c : cases) {
        // Music is started again for each case because the failing music requests stop it.
        sound->PlayBackgroundSound(SoundType::BG_SOUND_INGAME);
        Step(1);
        // The start of the music has been recorded as played, so it is removed before the case
        // runs. Otherwise the check for an empty list would fail.
        Audio::DrainPlayed();
        Log::ClearCapture();
        c.call();
        EXPECT_EQ(ErrorLines(), c.lines);
        EXPECT_TRUE(Audio::DrainPlayed().empty());
    }
    // A failed music request has stopped the old music first: silence, not the old track.
    EXPECT_FALSE(sound->musicSource->isPlaying());
    sound->PlayFxSound(SoundType::WIN);
    EXPECT_EQ(Audio::DrainPlayed(), (std::vector<std::string>{"win"}));
}

// A request waits in game time and fires on the first frame at which its delay has passed,
// independently of other requests. The zero delay fires on frame 1. The 0.1 s one is still waiting
// after 4 frames (0.067 s) and has fired after 7 (0.117 s).
TEST_F(FeedbackTest, VibrationsFireAfterTheirDelayOnPhonesWhenAskedWithTheSettingOn) {
    vibration->DoVibrating(VibrationType::LIGHT, 0.1f);
    vibration->DoVibrating(VibrationType::NORMAL, 0.0f);
    Step(1);
    // The pattern alternates pauses and pulses in milliseconds, starting with a pause: no wait,
    // 100 on, 100 off, 100 on.
    EXPECT_EQ(Vibrator::DrainRequests(), (std::vector<std::string>{"Vibrate pattern 0,100,100,100"}));
    Step(3);  // 0.067 s: the light one is still waiting
    EXPECT_TRUE(Vibrator::DrainRequests().empty());
    Seconds(0.05f);
    EXPECT_EQ(Vibrator::DrainRequests(), (std::vector<std::string>{"Vibrate pulse 100 ms"}));

    // Switched off after the request: it still fires. Requested while off: never.
    vibration->DoVibrating(VibrationType::LIGHT, 0.1f);
    GameBase::SetVibrationSetting(false);
    vibration->DoVibrating(VibrationType::NORMAL, 0.05f);
    // 12 frames outlast both delays, so a wrongly accepted second request would show up in the
    // list.
    Seconds(0.2f);
    EXPECT_EQ(Vibrator::DrainRequests(), (std::vector<std::string>{"Vibrate pulse 100 ms"}));
}

// Runs without the fixture, which poses as a phone and has its manager registered already. The
// empty store leaves the vibration setting on, so only the platform can be what holds the requests
// back.
TEST(VibrationManagerTest, OffPhonesNothingVibrates) {
    Prefs::DeleteAll();
    Platform::SetKind(Platform::Kind::Desktop);
    Vibrator::DrainRequests();
    World world;
    auto* m = GameObject::Create("Haptics")->AddComponent<VibrationManager>();
    EXPECT_FALSE(VibrationManager::Instance);  // registered on the first frame, not at creation
    world.Tick(kFrame);
    EXPECT_EQ(VibrationManager::Instance.get(), m);
    m->DoVibrating(VibrationType::LIGHT, 0);
    m->DoVibrating(VibrationType::NORMAL, 0);
    // On a phone a zero delay fires within one frame, so three frames are enough to expose a
    // request that slipped through.
    for (int i = 0; i < 3; ++i)
        world.Tick(kFrame);
    EXPECT_TRUE(Vibrator::DrainRequests().empty());
}

// The spawn methods share one contract: the position is in world space, the scale multiplies the
// template's own scale, and the copy removes itself. The table runs the same checks on each of
// them.
TEST_F(FeedbackTest, EachSpawnPlacesAScaledCopyUnderItsParentForThreeSeconds) {
    using Spawn = std::function<GameObject*(Vec3, Transform*)>;
    // The common function type hides the differing signatures. SpawnFxSmokeChestUI takes no scale,
    // so its expected factor is 1.
    struct Case {
        const char* templateName;
        Spawn spawn;
        float scale;
    } cases[] = {
        {"Fx_OpenChest", [&](Vec3 p, Transform* t) { return fx->SpawnFxOpeningChest(p, t, 2); }, 2},
        {"Fx_Smoke", [&](Vec3 p, Transform* t) { return fx->SpawnFxSmoke(p, t, 1); }, 1},
        {"Fx_PoliceHit", [&](Vec3 p, Transform* t) { return fx->SpawnFxPoliceHit(p, t, 1.5f); }, 1.5f},
        {"Fx_PickupBaseballBat", [&](Vec3 p, Transform* t) { return fx->SpawnFxPickUpBaseballBat(p, t, 1); },
         1},
        {"Fx_BuildSuccess", [&](Vec3 p, Transform* t) { return fx->SpawnFxBuildSuccess(p, t, 3); }, 3},
        {"Fx_BuildSuccessOnGround",
         [&](Vec3 p, Transform* t) { return fx->SpawnFxBuildSuccessOnGround(p, t, 1); }, 1},
        {"Fx_GunStart", [&](Vec3 p, Transform* t) { return fx->SpawnFxGunStart(p, t, 0.5f); }, 0.5f},
        {"Fx_PickKey", [&](Vec3 p, Transform* t) { return fx->SpawnFxPickKey(p, t, 1); }, 1},
        {"Fx_SmokeChestUI", [&](Vec3 p, Transform* t) { return fx->SpawnFxSmokeChestUI(p, t); }, 1},
    };
    // The holder is moved and doubled so that world and local values differ. The point (-3, 4,
    // -0.5) is (-2, 1, -0.25) in its local space, so a spawn that set the local position would
    // land elsewhere.
    GameObject* parent = GameObject::Create("Holder");
    parent->transform().SetLocalPosition({1, 2, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    const Vec3 at{-3, 4, -0.5f};
    // These references turn false once their object is destroyed. Plain pointers would dangle and
    // could not be tested.
    std::vector<Ref<GameObject>> spawned;
    for (const Case& c : cases) {
        auto original = Resources::LoadTemplate(c.templateName);
        ASSERT_TRUE(original) << c.templateName;
        GameObject* e = c.spawn(at, &parent->transform());
        ASSERT_TRUE(e) << c.templateName;
        EXPECT_EQ(e->parent(), parent) << c.templateName;
        const Vec3 p = e->transform().position();
        EXPECT_NEAR(p.x, at.x, 1e-4f) << c.templateName;
        EXPECT_NEAR(p.y, at.y, 1e-4f) << c.templateName;
        EXPECT_NEAR(p.z, at.z, 1e-4f) << c.templateName;
        // Local scales are compared, so the holder's doubling is not compensated: a chest effect
        // with factor 2 appears at four times its template's size.
        EXPECT_FLOAT_EQ(e->transform().localScale().x, original->transform().localScale().x * c.scale);
        EXPECT_FLOAT_EQ(e->transform().localScale().z, original->transform().localScale().z * c.scale);
        spawned.emplace_back(e);
    }
    EXPECT_TRUE(ErrorLines().empty());
    // 174 frames, then 9 more below, put the two checks at 2.9 s and 3.05 s, close on either side
    // of the lifetime.
    Seconds(2.9f);
    for (auto& e : spawned)
        EXPECT_TRUE(e) << "gone before 3 s";
    Seconds(0.15f);
    for (auto& e : spawned)
        EXPECT_FALSE(e) << "still there after 3 s";
}

// The failing call returns null and logs the name of the unset field. Other effects keep working
// because each uses its own template.
TEST_F(FeedbackTest, AnUnsetTemplateFailsOnlyThatCall) {
    fx->fxSmoke = AssetRef<GameObject>();
    EXPECT_EQ(fx->SpawnFxSmoke({0, 0, 0}, nullptr, 1), nullptr);
    EXPECT_EQ(ErrorLines(),
              (std::vector<std::string>{"ERROR while SpawnFxSmoke: the effect template fxSmoke is not set"}));
    GameObject* hit = fx->SpawnFxPoliceHit({1, 1, 0}, nullptr, 1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->parent(), nullptr);  // no parent: a root of the active scene
    EXPECT_EQ(hit->scene(), SceneManager::GetActiveScene());
}

}  // namespace
