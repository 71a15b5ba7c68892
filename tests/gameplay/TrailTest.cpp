// The swipe trail (pull permission of the pins, trail following the finger) and the hint label.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRenderer.h"
#include "gameplay/Slider.h"
#include "gameplay/Tutorial.h"
#include "tests/support/FreshState.h"

namespace {

// Drives a Slider built from the SwipeTrail template with injected pointer events, and reads back
// the pull permission on GameManager and the state of the trail object. Injected input reaches the
// game only when the world ticks, so the tests step between an injection and its checks. The
// fixture goes through reset, world, scene, slider, one tick and then StartGame, so a test body
// begins in running play. The last test stands apart: it builds its own World and checks the hint
// label's text.
constexpr float kFrame = 1.0f / 60.0f;

class TrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        world_ = std::make_unique<eng::World>();
        ASSERT_TRUE(eng::SceneManager::LoadNow("GamePlay", eng::LoadSceneMode::Single));
        auto tpl = eng::Resources::LoadTemplate("SwipeTrail");
        ASSERT_TRUE(tpl);
        slider_ = eng::Instantiate(tpl.get())->GetComponent<Slider>();
        ASSERT_NE(slider_, nullptr);
        trail_ = slider_->trailObj.get();
        ASSERT_NE(trail_, nullptr);
        Step(1);
        GameManager::Instance->StartGame();
    }
    void TearDown() override {
        // The world goes before the stores are reset, the reverse of SetUp, so no live object sees
        // its data cleared.
        world_.reset();
        Reset();
    }
    static void Reset() {
        eng::Input::Reset();
        testsupport::ResetStoreAndCaches();
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            world_->Tick(kFrame);
    }
    void GameSeconds(float s) {
        // One tick is taken to cover kFrame times kPlayingTimeScale of game time; adding 0.5 makes
        // the cast round to the nearest frame.
        Step(static_cast<int>(s / (kFrame * GameManager::kPlayingTimeScale) + 0.5f));
    }
    // Returns a reference, so a test can also write the permission, as a pin does when it takes
    // the touch.
    static bool& allowMovingPin() { return GameManager::Instance->allowMovingPin; }
    static eng::Vec3 WorldUnder(eng::Vec2 screen) {
        const eng::Camera* cam = eng::Camera::main();
        // The depth is counted from the camera's own z, so the z check holds wherever the scene
        // puts the camera.
        return cam->ScreenToWorld(screen, cam->transform().position().z + Slider::kTrailDepth);
    }
    void ExpectFollows(eng::Vec2 screen) {
        const eng::Vec3 want = WorldUnder(screen);
        const eng::Vec3 got = trail_->transform().position();
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    }

    std::unique_ptr<eng::World> world_;
    Slider* slider_ = nullptr;
    eng::GameObject* trail_ = nullptr;
};

TEST_F(TrailTest, ATouchGrantsThePullAndTheTrailFollowsTheFingerUntilShortlyAfterTheRelease) {
    EXPECT_FALSE(trail_->activeSelf()) << "hidden before the first touch";
    eng::Input::InjectPointerDown({300, 800});
    Step(1);
    EXPECT_TRUE(allowMovingPin());
    EXPECT_TRUE(trail_->activeSelf());
    ExpectFollows({300, 800});

    // A pin takes the touch and withdraws the permission; the trail keeps following.
    allowMovingPin() = false;
    eng::Input::InjectPointerMove({500, 600});
    Step(1);
    EXPECT_FALSE(allowMovingPin()) << "only a touch-down grants it";
    ExpectFollows({500, 600});
    EXPECT_GT(slider_->trailObj->GetComponent<eng::TrailRenderer>()->positionCount(), 0u);

    eng::Input::InjectPointerUp({500, 600});
    // Granted again by hand, so the false checked after the tick can come only from the release.
    allowMovingPin() = true;
    Step(1);
    EXPECT_FALSE(allowMovingPin());
    EXPECT_TRUE(trail_->activeSelf()) << "still shown right after the release";
    GameSeconds(0.15f);
    EXPECT_FALSE(trail_->activeSelf());

    // The next touch starts a fresh trail where the finger is.
    eng::Input::InjectPointerDown({100, 100});
    Step(1);
    EXPECT_TRUE(trail_->activeSelf());
    ExpectFollows({100, 100});
    // At most one point: the points drawn near (500, 600) must not be joined to the new touch.
    EXPECT_LE(slider_->trailObj->GetComponent<eng::TrailRenderer>()->positionCount(), 1u);
}

TEST_F(TrailTest, AQuickSecondTouchKeepsItsTrailWhenTheFirstReleaseIsStillPending) {
    eng::Input::InjectPointerDown({300, 800});
    eng::Input::InjectPointerUp({300, 800});
    eng::Input::InjectPointerDown({320, 780});
    Step(3);  // down, up, down: one change per frame
    EXPECT_TRUE(allowMovingPin());
    // Twice the 0.15 s that sufficed for the hide in the test above, so a hide still pending would
    // have struck by now.
    GameSeconds(0.3f);
    EXPECT_TRUE(trail_->activeSelf()) << "the hide of the first release was cancelled by the press";
}

TEST_F(TrailTest, AfterTheLevelEndedAReleaseStillWithdrawsThePullButATouchGrantsNothing) {
    eng::Input::InjectPointerDown({300, 800});
    Step(1);
    // The level ends while the finger is still down, so the release arrives in the STOP state.
    GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Car);
    ASSERT_EQ(GameManager::Instance->currentGameState, GameState::STOP);
    eng::Input::InjectPointerUp({300, 800});
    Step(1);
    EXPECT_FALSE(allowMovingPin());
    GameSeconds(0.15f);
    EXPECT_FALSE(trail_->activeSelf());

    eng::Input::InjectPointerDown({700, 200});
    Step(1);
    EXPECT_FALSE(allowMovingPin());
    EXPECT_FALSE(trail_->activeSelf());
    ExpectFollows({300, 800});  // left where play stopped
}

TEST(TutorialTest, TheLabelShowsTheAuthoredWordingAndKeepsWhatPlayDoesToIt) {
    eng::Log::ClearCapture();
    eng::World world;
    auto tpl = eng::Resources::LoadTemplate("TutorialHint");
    ASSERT_TRUE(tpl);
    eng::GameObject* proto = tpl.get();
    // The wording is set on the prototype before the copy is made, and the label is read before
    // any tick, so instantiation alone must fill it.
    proto->GetComponent<Tutorial>()->content = "Drag the pin up";
    eng::GameObject* hint = eng::Instantiate(proto);
    eng::TextRenderer* label = hint->GetComponent<Tutorial>()->tutorialText.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Drag the pin up");
    label->text = "changed";
    world.Tick(kFrame);
    EXPECT_EQ(label->text, "changed") << "nothing happens during play";

    // A hint without its label says so.
    eng::GameObject::Create("BareHint")->AddComponent<Tutorial>();
    EXPECT_TRUE(eng::Log::Contains("has no tutorialText label"));
    // The wording was written into the loaded template itself, so the asset cache is cleared for
    // later tests.
    eng::Assets::ClearCache();
}

}  // namespace
