// The debug frame-rate overlay on the gameplay scene: shown only in debug mode, the 60 fps cap in
// either case, and the average of the unscaled frame time it prints.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "services/FpsDisplay.h"
#include "tests/support/FreshState.h"

namespace {

class FpsDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override {
        world_.reset();
        Fresh();
    }
    static void Fresh() {
        testsupport::ResetStoreAndCaches();
        GameManager::debugModeRequested = false;
        eng::Platform::SetTargetFrameRate(0);  // back to the display's rate
    }
    // The gameplay scene's overlay (found while inactive too).
    FpsDisplay* LoadGamePlay(bool debug) {
        GameManager::debugModeRequested = debug;
        world_ = std::make_unique<eng::World>();
        EXPECT_TRUE(eng::SceneManager::LoadNow("GamePlay", eng::LoadSceneMode::Single));
        for (auto& root : eng::SceneManager::GetActiveScene()->roots())
            if (root->name() == "FpsDisplay") return root->GetComponent<FpsDisplay>();
        return nullptr;
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i)
            world_->Tick(dt);
    }

    std::unique_ptr<eng::World> world_;
};

TEST_F(FpsDisplayTest, ShownOnlyInDebugModeAndCapsAt60EitherWay) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "no debug");
        Fresh();
        FpsDisplay* fps = LoadGamePlay(debug);
        ASSERT_TRUE(fps);
        EXPECT_EQ(fps->gameObject()->activeSelf(), debug);
        EXPECT_EQ(eng::Platform::TargetFrameRate(), 60);
        Frames(3, 1.0f / 60.0f);
        EXPECT_EQ(fps->deltaTime > 0, debug) << "an inactive overlay does not even average";
        world_.reset();
    }

    // Without a "SYSTEM" object nothing happens and nothing is logged.
    Fresh();
    world_ = std::make_unique<eng::World>();
    eng::GameObject* object = eng::GameObject::Create("FpsDisplay");
    object->SetActive(false);
    auto* lone = object->AddComponent<FpsDisplay>();
    lone->force60Fps = true;
    object->SetActive(true);  // created now, with force60Fps set
    EXPECT_TRUE(lone->gameObject()->activeSelf());
    EXPECT_EQ(eng::Platform::TargetFrameRate(), -1);
    EXPECT_TRUE(eng::Log::Captured().empty());
}

TEST_F(FpsDisplayTest, SettlesOnTheUnscaledFrameRateAndFollowsAChange) {
    FpsDisplay* fps = LoadGamePlay(true);
    ASSERT_TRUE(fps);
    EXPECT_EQ(fps->Text(), "0.0 ms (0 fps)") << "nothing measured yet";
    eng::Time::SetTimeScale(1.15f);  // play's time scale does not change the reading
    Frames(120, 1.0f / 60.0f);
    EXPECT_EQ(fps->Text(), "16.7 ms (60 fps)");

    // Each frame closes 10 % of the gap: half of it after 7 frames, all but 1 % after 44.
    Frames(7, 1.0f / 30.0f);
    EXPECT_NEAR(fps->deltaTime, 0.025f, 0.0015f);
    Frames(37, 1.0f / 30.0f);
    EXPECT_NEAR(fps->deltaTime, 1.0f / 30.0f, 0.0003f);
    EXPECT_EQ(fps->Text(), "33.2 ms (30 fps)");
}

}  // namespace
