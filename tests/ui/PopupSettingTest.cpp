// The settings dialog: toggles stored at once and acting on the players, links, pop-in.
#include "tests/ui/UiShellTest.h"

#include "core/GameBase.h"
#include "core/SoundManager.h"
#include "engine/platform/LinkOpener.h"
#include "engine/prefs/Prefs.h"
#include "ui/PopupSetting.h"

// Works on the settings popup of the shared UI scene. Some tests click the real buttons and others
// call the handlers directly, and the effects are read from the stored settings, the audio players
// and the recorded links.
class PopupSettingTest : public UiShellTest {
protected:
    void SetUp() override {
        UiShellTest::SetUp();
        eng::LinkOpener::SetHeadless(true);
        // Empties the static list of opened links, as the link test compares its whole content.
        eng::LinkOpener::DrainOpened();
    }
    PopupSetting& settings() { return *ui().popupSetting; }
    // Child 1 is the look for on and child 2 the look for off. Returning both lets a test see that
    // exactly one is active: (true, false) is on, (false, true) is off.
    static std::pair<bool, bool> Looks(const eng::Ref<eng::GameObject>& toggle) {
        return {toggle->child(1)->activeSelf(), toggle->child(2)->activeSelf()};
    }
};

TEST_F(PopupSettingTest, TogglesAreStoredAtOnceAndShowTheirLook) {
    settings().Show();
    using Look = std::pair<bool, bool>;
    EXPECT_EQ(Looks(settings().btnVibration), Look(true, false));
    ASSERT_TRUE(Click(settings().btnVibration.get()));
    EXPECT_EQ(Looks(settings().btnVibration), Look(false, true));
    // Without this, the value could come from memory and the check would pass even if the click
    // had stored nothing.
    eng::Prefs::Close();  // a fresh read of the store
    EXPECT_FALSE(GameBase::VibrationSetting());
    ASSERT_TRUE(Click(settings().btnFxSound.get()));
    ASSERT_TRUE(Click(settings().btnBgSound.get()));
    EXPECT_FALSE(GameBase::FxSoundSetting());
    EXPECT_FALSE(GameBase::BgSoundSetting());

    // Reopening shows the stored state.
    settings().Hide();
    // All three were switched off before, so each look has to come from the stored value when the
    // dialog opens.
    settings().Show();
    EXPECT_EQ(Looks(settings().btnBgSound), Look(false, true));
    EXPECT_EQ(Looks(settings().btnFxSound), Look(false, true));
    EXPECT_EQ(Looks(settings().btnVibration), Look(false, true));
}

TEST_F(PopupSettingTest, MusicAndEffectsStopAndResumeAtOnce) {
    SoundManager& sound = *SoundManager::Instance;
    eng::AudioSource& music = *sound.musicSource;
    ASSERT_TRUE(music.isPlaying());  // the in-game music
    // The name is copied before the music stops, so the later check can tell resuming the same
    // track from starting another.
    const std::string clip = music.clip.name();
    settings().Show();
    // Each call flips the setting, so the second one brings the music back.
    settings().ChangeBgSound();
    EXPECT_FALSE(music.isPlaying());
    settings().ChangeBgSound();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.clip.name(), clip);

    sound.PlayFxSound(SoundType::WIN);
    ASSERT_TRUE(sound.fxAudioSource->isPlaying());
    settings().ChangeFxSound();
    EXPECT_FALSE(sound.fxAudioSource->isPlaying());
    // Removes the effect played before muting, so that an empty list can only mean the next call
    // stayed silent.
    eng::Audio::DrainPlayed();
    sound.PlayFxSound(SoundType::WIN);
    EXPECT_TRUE(eng::Audio::DrainPlayed().empty());
    settings().ChangeFxSound();
    sound.PlayFxSound(SoundType::WIN);
    EXPECT_FALSE(eng::Audio::DrainPlayed().empty());
}

TEST_F(PopupSettingTest, LinksOpenOrSayWhyNot) {
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(settings().androidStoreLink.rfind("https://", 0), 0u);
    EXPECT_EQ(settings().groupUrl.rfind("https://", 0), 0u);
    settings().Show();
    ASSERT_TRUE(Click(settings().btnRate.get()));
    ASSERT_TRUE(Click(settings().btnFacebookGroup.get()));
    // The links are listed in the order of the clicks, the store first and then the group.
    EXPECT_EQ(eng::LinkOpener::DrainOpened(),
              (std::vector<std::string>{settings().androidStoreLink, settings().groupUrl}));

    settings().androidStoreLink = "market://details";
    settings().groupUrl = "";
    // Both handlers now get links the opener turns down. Each must log its own message and open
    // nothing.
    settings().OnClickBtnRate();
    settings().OnClickBtnFacebookGroup();
    EXPECT_EQ(CountLog("ERROR while rating this game: ", true), 1);
    EXPECT_EQ(CountLog("ERROR while open group: ", true), 1);
    EXPECT_TRUE(eng::LinkOpener::DrainOpened().empty());
}

TEST_F(PopupSettingTest, TheBodyPopsIn) {
    settings().Show();
    eng::GameObject* body = settings().body.get();
    // The pop starts at 0.9 and not from nothing, so the halfway mark used below is 0.95.
    EXPECT_NEAR(body->transform().localScale().x, 0.9f, 1e-5f);
    Step(6);
    EXPECT_GT(body->transform().localScale().x, 0.95f);  // OutBack is past the middle early
    // OutBack runs past its target before settling, so the exact size of 1 is checked only after
    // the motion has ended.
    Seconds(0.3f);
    EXPECT_NEAR(body->transform().localScale().x, 1.0f, 1e-5f);
}
