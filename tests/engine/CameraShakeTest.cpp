// The camera shake: a decaying offset that leaves the camera exactly where it stood, and that
// lets other movement of the camera through.
#include "engine/render/CameraShake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace {

using eng::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

class CameraShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = std::make_unique<eng::World>();
        // Under a rig, as in the game, at places whose sums round.
        eng::GameObject* rig = eng::GameObject::Create("camPos");
        rig->transform().SetPosition({0.1f, 0.7f, -3.3f});
        eng::GameObject* obj = eng::GameObject::Create("Main Camera", rig);
        obj->SetTag("MainCamera");
        obj->transform().SetLocalPosition(kHome);
        camera_ = obj->AddComponent<eng::Camera>();
        world_->Tick(kFrame);
    }
    void TearDown() override { world_.reset(); }
    Vec3 Where() const { return camera_->transform().localPosition(); }
    // Frames until the shake is over; the largest distance from `from` seen on the way.
    float RunOut(Vec3 from, int maxFrames = 120) {
        float largest = 0;
        for (int i = 0; i < maxFrames; ++i) {
            world_->Tick(kFrame);
            const Vec3 d = Where() - from;
            largest = std::max(largest, std::hypot(d.x, d.y));
        }
        return largest;
    }

    static constexpr Vec3 kHome{1.3f, -2.7f, -10};
    std::unique_ptr<eng::World> world_;
    eng::Camera* camera_ = nullptr;
};

TEST_F(CameraShakeTest, ShakesThenStandsExactlyWhereItWas) {
    eng::CameraShake::Shake(camera_, 0.4f, 0.25f);
    world_->Tick(kFrame);
    auto* shake = camera_->GetComponent<eng::CameraShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->shaking());
    const float largest = RunOut(kHome);
    EXPECT_GT(largest, 0.05f);
    EXPECT_LE(largest, 0.25f * std::sqrt(2.0f) + 1e-4f);
    EXPECT_FALSE(shake->shaking());
    // Exactly, not nearly: a hair off would drift the view a little with every blast.
    EXPECT_EQ(Where().x, kHome.x);
    EXPECT_EQ(Where().y, kHome.y);
    EXPECT_EQ(Where().z, kHome.z);

    // A second blast while one shakes starts over and still ends at home.
    eng::CameraShake::Shake(camera_, 0.3f, 0.2f);
    for (int i = 0; i < 6; ++i)
        world_->Tick(kFrame);
    eng::CameraShake::Shake(camera_, 0.3f, 0.2f);
    RunOut(kHome);
    EXPECT_EQ(Where().x, kHome.x);
    EXPECT_EQ(Where().y, kHome.y);
}

TEST_F(CameraShakeTest, AMoveDuringTheShakeIsKeptAndNothingShakesWithoutACamera) {
    eng::CameraShake::Shake(camera_, 0.5f, 0.2f);
    for (int i = 0; i < 5; ++i)
        world_->Tick(kFrame);
    // Someone else (a pan) moves the camera mid-shake, by the shaken position.
    const Vec3 pan{2, 1, 0};
    camera_->transform().SetLocalPosition(Where() + pan);
    RunOut(kHome + pan);
    EXPECT_NEAR(Where().x, kHome.x + pan.x, 1e-5f);
    EXPECT_NEAR(Where().y, kHome.y + pan.y, 1e-5f);

    // No camera, no time or no strength: nothing happens, nothing breaks.
    eng::CameraShake::Shake(nullptr, 0.4f, 0.2f);
    eng::CameraShake::Shake(camera_, 0, 0.2f);
    eng::CameraShake::Shake(camera_, 0.4f, 0);
    world_->Tick(kFrame);
    EXPECT_FALSE(camera_->GetComponent<eng::CameraShake>()->shaking());
}

}  // namespace
