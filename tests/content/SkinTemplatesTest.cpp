// The shop's outfits and getaway cars: every skin the catalogue sells has a template the level can
// swap in, with what the character and car code drive. The model's state machine is the first
// Animator of the template and answers every trigger gameplay and the end screens set; the
// character's props (bat, rope) are where its fields point; every animated part exists on every
// rig, so no clip silently poses nothing; and no two skins look the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ShopConfig.h"
#include "engine/anim/Animator.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/ShapeRenderer.h"
#include "gameplay/Character.h"
#include "gameplay/CharacterOutfit.h"
#include "gameplay/TargetGirl.h"

namespace {

// Triggers required of every outfit. The outfit test appends kEndScreenTriggers to a copy of this
// list and hands both to ExpectDrives, so a name added here must be a declared Trigger parameter
// and must lead to an existing state in every MainCharacter template, or that test fails.
const std::vector<std::string> kGameplayTriggers = {"tied",   "idle",    "scare",      "push",
                                                    "attack", "victory", "saving_NPC", "falling_from_pin",
                                                    "run_1",  "death_0", "death_1"};
// Kept apart from the gameplay list because the outfit test walks these a second time, asking of
// each target state a looping clip with real motion.
const std::vector<std::string> kEndScreenTriggers = {"win_car", "win_girl", "win_door", "win_bonus", "lose"};
const std::vector<std::string> kCarTriggers = {"open", "player_entered", "move"};

class SkinTemplatesTest : public ::testing::Test {
protected:
    // The order matters. The cache is emptied before the world is built, so nothing loaded by an
    // earlier test is reused. The log capture is emptied after the world is built, so Errors()
    // reports only what loading the shop and the templates logs. A fatal failure here keeps the
    // test body from running, which is why the tests use shop_ without checking it.
    void SetUp() override {
        eng::Assets::ClearCache();
        world_ = std::make_unique<eng::World>();
        eng::Log::ClearCapture();
        std::string error;
        shop_ = std::dynamic_pointer_cast<ShopConfig>(eng::LoadConfigFile("ShopConfig", error));
        ASSERT_TRUE(shop_) << error;
    }
    // The world goes before the cache is cleared, so its objects are gone when the assets they
    // were made with are dropped.
    void TearDown() override {
        world_.reset();
        eng::Assets::ClearCache();
        eng::Log::ClearCapture();
    }

    // A missing template is a non-fatal failure and comes back as null, so callers must test the
    // result. The loops move on to the next skin, and one run can name all the missing templates.
    static std::shared_ptr<eng::GameObject> Load(const std::string& name) {
        auto t = eng::Resources::LoadTemplate(name);
        EXPECT_TRUE(t) << "template " << name << " is missing";
        return t;
    }

    // Joins the captured lines of level Error, one per line. Tests compare the result with an
    // empty string instead of counting, so a failure prints the messages themselves. Lines of
    // other levels do not fail a test.
    static std::string Errors() {
        std::string out;
        for (const auto& l : eng::Log::Captured())
            if (l.level == eng::LogLevel::Error) out += l.text + "\n";
        return out;
    }

    // The state an "Any" transition on `trigger` leads to, or none.
    static const eng::AnimatorState* Target(const eng::AnimatorController& c, const std::string& trigger) {
        // A matching transition whose destination names no state does not end the search; a later
        // one with the same trigger may still succeed. Null therefore covers both a missing
        // transition and a dangling destination. The pointer refers into c.states and is good only
        // while the controller lives and that vector is unchanged.
        for (const auto& t : c.transitions) {
            if (t.trigger != trigger) continue;
            for (const auto& s : c.states)
                if (s.name == t.to) return &s;
        }
        return nullptr;
    }

    // The type is compared as well as the name: a parameter with the right name but another type
    // does not count.
    static bool HasTrigger(const eng::AnimatorController& c, const std::string& name) {
        return std::any_of(c.parameters.begin(), c.parameters.end(), [&](const eng::AnimatorParameter& p) {
            return p.name == name && p.type == eng::AnimatorParameterType::Trigger;
        });
    }

    // Accepts null so that the result of Target can be passed straight in; a trigger without a
    // state then gives false and a failed expectation instead of a crash.
    static bool HasEvent(const eng::AnimatorState* s, const std::string& function) {
        return s && std::any_of(s->clip.events.begin(), s->clip.events.end(),
                                [&](const eng::AnimationEvent& e) { return e.function == function; });
    }

    // Every trigger is declared and leads to a state; every track's part exists under the
    // animated object and every event has a receiver there.
    static void ExpectDrives(const std::string& what, const eng::Animator& anim,
                             const std::vector<std::string>& triggers) {
        const eng::AnimatorController* c = anim.controller.get();
        // A fatal assertion leaves only this helper, not the test that called it. That is why the
        // outfit test looks at the controller again before dereferencing it.
        ASSERT_TRUE(c) << what << ": the animator has no controller";
        for (const auto& trigger : triggers) {
            EXPECT_TRUE(HasTrigger(*c, trigger)) << what << ": no trigger " << trigger;
            EXPECT_TRUE(Target(*c, trigger)) << what << ": trigger " << trigger << " leads to no state";
        }
        // Track paths are resolved from the object that carries the Animator, not from the
        // template's root.
        const eng::GameObject* model = anim.gameObject();
        for (const auto& s : c->states) {
            // An empty path needs no lookup and is accepted as it is; any other path must find a
            // child.
            for (const auto& track : s.clip.tracks)
                EXPECT_TRUE(track.path.empty() || model->FindChild(track.path))
                    << what << ": clip " << s.clip.name << " animates a missing part " << track.path;
            for (const auto& e : s.clip.events) {
                // One receiver is enough. Only components on the animated object itself are asked,
                // so a handler that sits on the root or on a child does not satisfy the check.
                bool handled = false;
                for (const auto& comp : model->components())
                    handled = handled || eng::Messages::Handles(comp.get(), e.function);
                EXPECT_TRUE(handled) << what << ": nothing on the model receives " << e.function << " of "
                                     << s.clip.name;
            }
        }
    }

    // What a skin looks like: every drawn shape with its place in the tree, kind, colour and size.
    static std::multiset<std::string> Look(const eng::GameObject& root) {
        // A multiset keeps repeats, so a car with two identical wheels differs from one with
        // three, and its sorted order makes the result independent of the order in which shapes
        // are found. A key reads name|shape|r,g,b|width x height. Position, rotation and alpha are
        // not part of it: skins that differ only in those count as equal.
        std::multiset<std::string> look;
        for (const auto* r : root.GetComponentsInChildren<eng::ShapeRenderer>(true))
            look.insert(r->gameObject()->name() + "|" + std::to_string(static_cast<int>(r->shape)) + "|" +
                        std::to_string(r->color.r) + "," + std::to_string(r->color.g) + "," +
                        std::to_string(r->color.b) + "|" + std::to_string(r->size.x) + "x" +
                        std::to_string(r->size.y));
        return look;
    }

    std::unique_ptr<eng::World> world_;
    std::shared_ptr<ShopConfig> shop_;
};

TEST_F(SkinTemplatesTest, EveryOutfitHasItsRigPropsAndEveryAnimation) {
    // With an empty catalogue the loop below would check nothing and the test would pass.
    ASSERT_FALSE(shop_->characterSkinList.empty());
    for (size_t i = 0; i < shop_->characterSkinList.size(); ++i) {
        // Template numbers start at 1 while the list starts at 0: entry 0 is MainCharacter_1, and
        // a list of 12 ends at MainCharacter_12.
        const std::string name = "MainCharacter_" + std::to_string(i + 1);
        SCOPED_TRACE(name + " (" + shop_->characterSkinList[i].skinName + ")");
        auto root = Load(name);
        if (!root) continue;
        auto* character = root->GetComponent<Character>();
        ASSERT_TRUE(character) << "no Character on the root";
        EXPECT_TRUE(character->IsMainCharacter);

        // The model: the first Animator, tagged like its character so its events reach it.
        eng::Animator* anim = root->GetComponentInChildren<eng::Animator>(true);
        ASSERT_TRUE(anim);
        // The Animator has to sit below the root, on an object of its own, while Character sits on
        // the root.
        EXPECT_NE(anim->gameObject(), root.get());
        EXPECT_TRUE(anim->gameObject()->CompareTag("Player"));
        EXPECT_TRUE(anim->GetComponent<CharacterOutfit>());
        std::vector<std::string> triggers = kGameplayTriggers;
        triggers.insert(triggers.end(), kEndScreenTriggers.begin(), kEndScreenTriggers.end());
        ExpectDrives(name, *anim, triggers);

        const eng::AnimatorController* c = anim->controller.get();
        // ExpectDrives has already reported a missing controller, so the test just goes on to the
        // next outfit.
        if (!c) continue;
        const eng::AnimatorState* run = Target(*c, "run_1");
        ASSERT_TRUE(run);
        std::string runClip = run->clip.name;
        // Upper-casing lets both "Run" and "RUN" prefixes match. The cast to unsigned char is
        // needed because toupper is undefined for negative char values.
        std::transform(runClip.begin(), runClip.end(), runClip.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        // rfind with position 0 is a starts-with test: "RUN_FAST" gives 0 and passes, while
        // "FAST_RUN" gives npos and fails.
        EXPECT_EQ(runClip.rfind("RUN", 0), 0u) << run->clip.name;
        // Fatal, because the next line dereferences the same lookup.
        ASSERT_TRUE(Target(*c, "victory"));
        EXPECT_EQ(Target(*c, "victory")->clip.name, "Victory");
        // Both events must be on the one clip that the attack trigger leads to; finding one of
        // them on some other clip is not enough.
        EXPECT_TRUE(HasEvent(Target(*c, "attack"), "OnAttackDone"));
        EXPECT_TRUE(HasEvent(Target(*c, "attack"), "OnAttackCompleted"));
        EXPECT_TRUE(HasEvent(Target(*c, "death_0"), "OnDeathCompleted"));
        EXPECT_TRUE(HasEvent(Target(*c, "death_1"), "OnDeathCompleted"));
        EXPECT_TRUE(HasEvent(Target(*c, "tied"), "OnBeingTied"));
        // End screens hold a moving pose: a looping clip that is no run, no plain celebration.
        for (const auto& trigger : kEndScreenTriggers) {
            const eng::AnimatorState* s = Target(*c, trigger);
            // ExpectDrives has already recorded the failure for a trigger without a state.
            if (!s) continue;
            EXPECT_TRUE(s->clip.loop) << trigger;
            // A single key holds a part still, so at least one track needs two or more keys for
            // the pose to move.
            EXPECT_TRUE(std::any_of(s->clip.tracks.begin(), s->clip.tracks.end(),
                                    [](const eng::AnimationTrack& t) { return t.keys.size() > 1; }))
                << trigger << " does not move";
            EXPECT_NE(s->clip.name.substr(0, 3), "Run") << trigger;
        }

        // The props: the bat starts hidden, the rope hides until the character is tied.
        ASSERT_TRUE(character->baseballBat) << "no bat";
        EXPECT_FALSE(character->baseballBat->activeSelf());
        // The bat was just required to be inactive, so the search passes true to reach shapes that
        // are not active.
        EXPECT_TRUE(character->baseballBat->GetComponentInChildren<eng::ShapeRenderer>(true));
        ASSERT_TRUE(character->rope) << "no rope";
        EXPECT_FALSE(character->rope->activeSelf());
        EXPECT_TRUE(character->rope->GetComponentInChildren<eng::ShapeRenderer>(true));
        auto* outfit = anim->GetComponent<CharacterOutfit>();
        if (outfit) {
            // Character and CharacterOutfit each hold their own rope reference, and both must
            // point to the same object. Comparing raw pointers checks identity, not a matching
            // name.
            EXPECT_EQ(outfit->rope.get(), character->rope.get());
        }
    }
    // Checked once after the loop, so it covers what was logged for all the outfits together.
    EXPECT_EQ(Errors(), "");
}

TEST_F(SkinTemplatesTest, EveryCarCarriesItsOwnAnimatedModel) {
    ASSERT_FALSE(shop_->carSkinList.empty());
    for (size_t i = 0; i < shop_->carSkinList.size(); ++i) {
        const std::string name = "TargetCar_" + std::to_string(i + 1);
        SCOPED_TRACE(name + " (" + shop_->carSkinList[i].carName + ")");
        auto root = Load(name);
        if (!root) continue;
        EXPECT_TRUE(root->CompareTag("Car"));
        // The level's car takes the first child as the model; the animator must travel with it.
        eng::GameObject* model = root->child(0);
        ASSERT_TRUE(model);
        // Fatal, since the next line dereferences the same path. The path starts at the model, so
        // the root's own name is not part of it.
        ASSERT_TRUE(model->FindChild("Art/Body"));
        EXPECT_TRUE(model->FindChild("Art/Body")->GetComponent<eng::ShapeRenderer>());
        eng::Animator* anim = root->GetComponentInChildren<eng::Animator>(true);
        ASSERT_TRUE(anim);
        // The first Animator under the root must also be the first one under child 0. An Animator
        // placed on the root or on a later child would fail here.
        EXPECT_EQ(model->GetComponentInChildren<eng::Animator>(true), anim);
        ExpectDrives(name, *anim, kCarTriggers);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(SkinTemplatesTest, TheGirlHasARopeAndHerEndScreenDance) {
    auto root = Load("TargetGirl");
    ASSERT_TRUE(root);
    auto* girl = root->GetComponent<TargetGirl>();
    ASSERT_TRUE(girl);
    ASSERT_TRUE(girl->rope);
    EXPECT_TRUE(girl->rope->GetComponentInChildren<eng::ShapeRenderer>(true));
    eng::Animator* anim = root->GetComponentInChildren<eng::Animator>(true);
    ASSERT_TRUE(anim);
    ExpectDrives("TargetGirl", *anim, {"untied", "victory_1", "death_0", "death_1"});
}

TEST_F(SkinTemplatesTest, NoTwoSkinsLookAlike) {
    // Maps each look to the first skin that has it. emplace leaves an existing entry alone, so on
    // a clash it->second still names the earlier skin for the message. Outfits and cars share the
    // map, so a car is compared with the outfits too.
    std::map<std::multiset<std::string>, std::string> seen;
    auto check = [&](const std::string& name) {
        auto root = Load(name);
        if (!root) return;
        auto [it, fresh] = seen.emplace(Look(*root), name);
        EXPECT_TRUE(fresh) << name << " looks exactly like " << it->second;
    };
    for (size_t i = 0; i < shop_->characterSkinList.size(); ++i)
        check("MainCharacter_" + std::to_string(i + 1));
    for (size_t i = 0; i < shop_->carSkinList.size(); ++i)
        check("TargetCar_" + std::to_string(i + 1));
}

// The reviewers' gallery shows every skin, with none of them walking off or falling.
TEST_F(SkinTemplatesTest, GalleryShowsEverySkinStandingStill) {
    ASSERT_TRUE(eng::SceneManager::LoadNow("Gallery", eng::LoadSceneMode::Single)) << Errors();
    // 30 steps of 1/60 s give the scene half a second to settle before states and heights are
    // read.
    for (int f = 0; f < 30; ++f)
        world_->Tick(1.0f / 60.0f);
    for (size_t i = 0; i < shop_->characterSkinList.size(); ++i) {
        eng::GameObject* outfit = eng::GameObject::Find("Outfit " + std::to_string(i + 1));
        ASSERT_TRUE(outfit) << "outfit " << i + 1 << " is not shown";
        eng::Animator* anim = outfit->GetComponentInChildren<eng::Animator>();
        ASSERT_TRUE(anim);
        EXPECT_EQ(anim->CurrentStateName(), "Idle");
        EXPECT_FALSE(outfit->FindChild("baseballBat")->activeSelf());
    }
    for (size_t i = 0; i < shop_->carSkinList.size(); ++i)
        EXPECT_TRUE(eng::GameObject::Find("Car " + std::to_string(i + 1)))
            << "car " << i + 1 << " is not shown";
    eng::GameObject* first = eng::GameObject::Find("Outfit 1");
    // The height is taken after the settling time and compared after 60 more steps, one second. A
    // body under gravity would have dropped visibly by then.
    const float y = first->transform().position().y;
    for (int f = 0; f < 60; ++f)
        world_->Tick(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(first->transform().position().y, y);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
