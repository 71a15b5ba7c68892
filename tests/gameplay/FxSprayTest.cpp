// The spray behind the coin burst and the win's confetti: pieces fly, fade and the effect switches
// itself off, without touching the game's seeded random numbers (level solutions depend on them).
#include "gameplay/FxSpray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Random.h"
#include "engine/render/ShapeRenderer.h"

namespace {

// Runs one spray of four outlined pieces through its life by ticking a bare world at 60 frames a
// second. The draws taken after seeding with 42 are the reference. The same seed is set again
// before the spray is built, so a single number taken by the effect would shift the closing draws
// and fail the comparison.
constexpr float kFrame = 1.0f / 60.0f;

std::vector<int> Draws() {
    std::vector<int> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(eng::Random::Range(0, 1000));
    return out;
}

TEST(FxSprayTest, PiecesFlyAndFadeThenTheEffectIsOffAndTheGameRandomNumbersAreUntouched) {
    eng::World world;
    eng::Random::Seed(42);
    const std::vector<int> alone = Draws();

    eng::Random::Seed(42);
    eng::GameObject* fx = eng::GameObject::Create("Spray");
    fx->SetActive(false);
    auto* spray = fx->AddComponent<FxSpray>();
    spray->lifetime = 0.5f;
    std::vector<eng::ShapeRenderer*> pieces;
    for (int i = 0; i < 4; ++i) {
        eng::GameObject* piece = eng::GameObject::Create("Piece", fx);
        auto* shape = piece->AddComponent<eng::ShapeRenderer>();
        shape->outlineWidth = 0.02f;
        shape->outlineColor = eng::Color::Black();
        pieces.push_back(shape);
    }
    // Activated last, so the effect starts with its lifetime set and its four pieces already in
    // place.
    fx->SetActive(true);
    // 15 ticks are 0.25 s, half of the 0.5 s lifetime, when the pieces must still be opaque.
    for (int i = 0; i < 15; ++i)
        world.Tick(kFrame);
    for (eng::ShapeRenderer* p : pieces) {
        EXPECT_GT(p->transform().localPosition().y, 0.5f) << "flies up first";
        EXPECT_EQ(p->color.a, 1);
    }
    EXPECT_NE(pieces[0]->transform().localPosition().x, pieces[1]->transform().localPosition().x);
    // 20 more ticks make 35, about 0.58 s, which is past the lifetime.
    for (int i = 0; i < 20; ++i)
        world.Tick(kFrame);
    EXPECT_FALSE(fx->activeSelf());
    for (eng::ShapeRenderer* p : pieces) {
        EXPECT_EQ(p->color.a, 0);
        EXPECT_EQ(p->outlineColor.a, 0);
    }
    EXPECT_EQ(Draws(), alone);
}

}  // namespace
