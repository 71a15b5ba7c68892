#include "gameplay/CharacterFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Random.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"
#include "gameplay/TargetGirl.h"
#include "tests/support/FreshState.h"
#include "tests/support/IdleManagers.h"

using eng::GameObject;
using eng::Vec3;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A level in play with the game's managers registered but idle; the characters, officers and the
// girl come from the game's own templates. Bodies stay out of physics unless a case asks.
class CharacterFaceTest : public ::testing::Test {
public:
    void SetUp() override {
        Reset();
        eng::Random::Seed(3);
        world_ = std::make_unique<eng::World>();
        const testsupport::IdleManagers m = testsupport::StartIdleManagers();
        gm_ = m.gm;
        levelObject_ = m.levelObject;
        level_ = m.level;
    }
    void TearDown() override {
        world_.reset();
        Reset();
    }
    static void Reset() { testsupport::ResetManagers(); }

    GameObject* Spawn(const std::string& name, Vec3 at) {
        auto original = eng::Resources::LoadTemplate(name);
        EXPECT_TRUE(original) << name;
        if (!original) return nullptr;
        GameObject* obj = eng::Instantiate(original.get(), at, eng::Quat::Identity(), levelObject_);
        if (auto* body = obj->GetComponent<eng::Rigidbody2D>()) body->SetSimulated(false);
        return obj;
    }
    static CharacterFace* FaceOf(GameObject* g) { return g->GetComponentInChildren<CharacterFace>(); }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kStep)
            world_->Tick(kStep);
    }
    // The expression shown, checked against the sets that are switched on.
    static ::testing::AssertionResult Shows(CharacterFace* face, FaceExpression want) {
        if (!face) return ::testing::AssertionFailure() << "no face";
        if (face->current() != want)
            return ::testing::AssertionFailure() << "shows " << CharacterFace::SetName(face->current())
                                                 << ", want " << CharacterFace::SetName(want);
        for (size_t k = 0; k < face->gameObject()->childCount(); ++k) {
            GameObject* set = face->gameObject()->child(k);
            if (set->activeSelf() != (set->name() == CharacterFace::SetName(want)))
                return ::testing::AssertionFailure()
                       << "set " << set->name() << " is " << (set->activeSelf() ? "on" : "off");
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<eng::World> world_;
    GameManager* gm_ = nullptr;
    GameObject* levelObject_ = nullptr;
    Level* level_ = nullptr;
};

TEST_F(CharacterFaceTest, ExpressionFollowsTheOwnersState) {
    struct Case {
        const char* what;
        const char* owner;  // template
        // Acts on the spawned owner (at x) after its first frames; returns the face to check.
        std::function<void(CharacterFaceTest&, GameObject*, float x)> act;
        FaceExpression want;
    };
    auto character = [](GameObject* g) { return g->GetComponent<Character>(); };
    const std::vector<Case> cases = {
        {"standing robber", "MainCharacter_1", [](auto&, GameObject*, float) {}, FaceExpression::Idle},
        // Freed companions: a tied one is afraid anyway.
        {"falling companion", "Companion",
         [&](CharacterFaceTest& t, GameObject* g, float) {
             character(g)->IsRescued = true;
             g->GetComponent<eng::Rigidbody2D>()->SetSimulated(true);  // nothing below it
             t.Run(0.4f);
         },
         FaceExpression::Fear},
        // Falling past a ledge or along a wall, the ground sensor keeps touching the side.
        {"falling along a wall", "Companion",
         [&](CharacterFaceTest& t, GameObject* g, float) {
             character(g)->IsRescued = true;
             g->GetComponent<eng::Rigidbody2D>()->SetSimulated(true);
             t.Run(0.4f);
             character(g)->isOnGound = true;
         },
         FaceExpression::Fear},
        {"officer in range", "MainCharacter_4",
         [](CharacterFaceTest& t, GameObject*, float x) {
             t.Spawn("Police_Hand", {x + 1.8f, 0, 0});
             t.Run(0.05f);
         },
         FaceExpression::Fear},
        {"officer out of range", "MainCharacter_4",
         [](CharacterFaceTest& t, GameObject*, float x) {
             t.Spawn("Police_Hand", {x + 4.0f, 0, 0});
             t.Run(0.05f);
         },
         FaceExpression::Idle},
        {"tied companion", "Companion", [&](auto&, GameObject* g, float) { character(g)->IsRescued = false; },
         FaceExpression::Fear},
        {"won", "MainCharacter_9",
         [&](auto&, GameObject* g, float) { character(g)->OnEndGame(EndGameType::WIN); },
         FaceExpression::Joy},
        {"dead after the win", "MainCharacter_9",
         [&](auto&, GameObject* g, float) {
             character(g)->OnEndGame(EndGameType::WIN);
             character(g)->OnDeath(0);
         },
         FaceExpression::Dizzy},
        {"calm officer", "Police_Gun", [](auto&, GameObject*, float) {}, FaceExpression::Idle},
        {"chasing officer", "Police_Hand",
         [](auto&, GameObject* g, float) { g->GetComponent<Police>()->_shouldChasingCharacter = true; },
         FaceExpression::Angry},
        {"dead dog", "Dog",
         [](CharacterFaceTest& t, GameObject* g, float) {
             g->GetComponent<Police>()->OnDeath(0);
             t.Run(0.1f);  // the death clip starts
         },
         FaceExpression::Dizzy},
        // A hand officer done with its one strike outside combat is inert, not knocked out.
        {"inert officer", "Police_Hand",
         [](auto&, GameObject* g, float) { g->GetComponent<Police>()->state = LivingObjectState::DEATH; },
         FaceExpression::Idle},
        {"captive girl", "TargetGirl", [](auto&, GameObject*, float) {}, FaceExpression::Fear},
        {"freed girl", "TargetGirl",
         [](CharacterFaceTest& t, GameObject* g, float x) {
             GameObject* hero = t.Spawn("MainCharacter_1", {x - 0.5f, 0, 0});
             t.Run(0.05f);
             g->GetComponent<TargetGirl>()->OnTriggerBegin2D(hero->GetComponent<eng::BoxCollider2D>());
             t.Run(1.0f);
         },
         FaceExpression::Joy},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gm_->currentGameState = GameState::PLAYING;
        x += 20;  // far from the cases before
        GameObject* owner = Spawn(c.owner, {x, 0, 0});
        ASSERT_NE(owner, nullptr);
        Run(0.05f);
        CharacterFace* face = FaceOf(owner);
        ASSERT_NE(face, nullptr);
        face->blinkLength = 0;  // no blink in the way of the idle cases
        c.act(*this, owner, x);
        Run(kStep);
        EXPECT_TRUE(Shows(face, c.want));
    }
}

TEST_F(CharacterFaceTest, IdleFacesBlinkBrieflyAndNotInStep) {
    GameObject* a = Spawn("MainCharacter_1", {0, 0, 0});
    GameObject* b = Spawn("Police_Hand", {10, 0, 0});
    Run(0.05f);
    CharacterFace* fa = FaceOf(a);
    CharacterFace* fb = FaceOf(b);
    ASSERT_TRUE(fa && fb);
    // Over a few blink intervals each face blinks several times, each blink about blinkLength
    // long with open eyes in between; the two start their blinks at different moments.
    const float dt = 0.01f;
    std::vector<float> firstBlink;
    for (CharacterFace* f : {fa, fb}) {
        SCOPED_TRACE(f->gameObject()->GetComponentInParent<Police>() ? "officer" : "robber");
        int blinks = 0;
        float shut = 0, longest = 0, shortest = 1e9f, first = -1;
        bool wasShut = false;
        for (float t = 0; t < 4 * f->blinkInterval; t += dt) {
            f->Refresh(dt);
            const bool now = f->current() == FaceExpression::Blink;
            ASSERT_TRUE(now || f->current() == FaceExpression::Idle);
            if (now) shut += dt;
            if (now && first < 0) first = t;
            if (wasShut && !now) {
                ++blinks;
                longest = std::max(longest, shut);
                shortest = std::min(shortest, shut);
                shut = 0;
            }
            wasShut = now;
        }
        EXPECT_GE(blinks, 3);
        EXPECT_LE(blinks, 5);
        EXPECT_NEAR(longest, f->blinkLength, 2 * dt);
        EXPECT_NEAR(shortest, f->blinkLength, 2 * dt);
        firstBlink.push_back(first);
    }
    EXPECT_GT(std::fabs(firstBlink[0] - firstBlink[1]), fa->blinkLength);
}

// Two robbers standing into each other: every part of the one drawn first comes before every
// part of the other, so a chest stripe never lands on the neighbour's body.
TEST_F(CharacterFaceTest, OverlappingCharactersDrawAsWholes) {
    GameObject* back = Spawn("MainCharacter_1", {0, 0, 0});
    GameObject* front = Spawn("Companion", {0.3f, 0, 0});
    Run(0.05f);
    ASSERT_NE(back->GetComponent<eng::SortingGroup>(), nullptr);
    auto* render = world_->GetModule<eng::RenderModule>();
    const std::vector<eng::Renderer*> order = eng::SortForDrawing(render->renderers());
    int lastBack = -1, firstFront = static_cast<int>(order.size()), parts = 0;
    for (int k = 0; k < static_cast<int>(order.size()); ++k) {
        GameObject* g = order[k]->gameObject();
        if (g->IsChildOf(back)) lastBack = k, ++parts;
        if (g->IsChildOf(front) && k < firstFront) firstFront = k;
    }
    EXPECT_GT(parts, 10);
    EXPECT_LT(lastBack, firstFront);
}

}  // namespace

// The end screens hold the face of the model they show: joy on a win, fear on a loss, whatever
// the character's own state says.
TEST_F(CharacterFaceTest, AHeldExpressionWinsOverTheOwnersState) {
    GameObject* robber = Spawn("MainCharacter_1", {0, 0, 0});
    GameObject* girl = Spawn("TargetGirl", {6, 0, 0});
    Run(0.05f);
    ASSERT_TRUE(Shows(FaceOf(girl), FaceExpression::Fear)) << "captive";
    CharacterFace::HoldAll(*robber, FaceExpression::Joy);
    CharacterFace::HoldAll(*girl, FaceExpression::Joy);
    Run(0.05f);
    EXPECT_TRUE(Shows(FaceOf(robber), FaceExpression::Joy));
    EXPECT_TRUE(Shows(FaceOf(girl), FaceExpression::Joy));
    FaceOf(robber)->Hold(FaceExpression::Fear);
    Run(0.05f);
    EXPECT_TRUE(Shows(FaceOf(robber), FaceExpression::Fear));
}
