// Bombs, thorn and bear traps, the breakable brick and the baseball bat pickup.
#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "gameplay/BaseballBat.h"
#include "gameplay/BearTrap.h"
#include "gameplay/Bomb.h"
#include "gameplay/BreakbleBrick.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"
#include "gameplay/TargetGirl.h"

namespace {

// Checks what the hazards and the bat pickup do to bodies that touch them, in a level the test
// fills itself. Objects are spawned from templates or built as bare bodies, usually left for a
// step away from the hazard, and then moved onto it by setting their position. The outcome is read
// from living state, colliders, velocity, child effects, captured log lines and the names of
// played sounds. Draining the sounds empties the list, so tests drain just before the act to count
// only what it caused. The brick tests add a spawned brick and a key press to the same fixture.
int Count(const std::vector<std::string>& played, const std::string& clip) {
    return static_cast<int>(std::count(played.begin(), played.end(), clip));
}

// The gameplay scene in play, with an empty level of the test's own as the current level.
class HazardTest : public PlayingLevelTest {
protected:
    void SetUp() override {
        PlayingLevelTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before stepping a level that may not exist.
        if (HasFatalFailure()) return;
        Step(1);
        eng::Audio::DrainPlayed();
        eng::Log::ClearCapture();
    }

    // Game seconds at the time scale of the moment (1.15 while playing, 1 once the level ended).
    void GameSeconds(float s) {
        // The scale is read once, before stepping. If the level ends during the call, the number
        // of steps stays as computed for the playing scale.
        const float scale = GameManager::Instance->currentGameState == GameState::PLAYING
                                ? GameManager::kPlayingTimeScale
                                : 1.0f;
        // One step advances the game by kFrame times the scale, so a faster scale needs fewer
        // steps. Adding 0.5 before the cast rounds to the nearest step instead of cutting down.
        // Each call rounds on its own, so times added up over several calls are approximate.
        Step(static_cast<int>(s / (kFrame * scale) + 0.5f));
    }
    static void SetState(GameState state) { GameManager::Instance->currentGameState = state; }

    eng::GameObject* Spawn(const std::string& templateName, eng::Vec3 at) {
        auto tpl = eng::Resources::LoadTemplate(templateName);
        EXPECT_TRUE(tpl) << templateName;
        eng::GameObject* obj = eng::Instantiate(tpl.get(), root_);
        obj->transform().SetPosition(at);
        return obj;
    }
    // A bomb that hangs where it is put.
    Bomb* SpawnBomb(eng::Vec3 at) {
        eng::GameObject* obj = Spawn("Bomb", at);
        obj->GetComponent<eng::Rigidbody2D>()->gravityScale = 0;
        return obj->GetComponent<Bomb>();
    }
    // A body tagged `tag` that hangs still where it is put.
    eng::GameObject* AddBody(const std::string& name, const std::string& tag, eng::Vec3 at) {
        eng::GameObject* obj = eng::GameObject::Create(name, root_);
        obj->SetTag(tag);
        obj->transform().SetPosition(at);
        obj->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
        // The bomb tests compare against this width of 0.6. Its half, 0.3, is also the sideways
        // distance at which they place a bomb from its victim.
        obj->AddComponent<eng::BoxCollider2D>()->size = {0.6f, 1.2f};
        return obj;
    }
    // The component goes on last, when the tag, body and collider are already there. The default
    // tag makes a companion; the main character needs "Player".
    Character* AddCharacter(const std::string& name, eng::Vec3 at, const std::string& tag = "PlayerMate") {
        return AddBody(name, tag, at)->AddComponent<Character>();
    }
    Police* AddPolice(const std::string& name, eng::Vec3 at) {
        return AddBody(name, "Police", at)->AddComponent<Police>();
    }
    // A child of the test level whose name starts with `prefix`, or none.
    eng::GameObject* ChildStartingWith(const std::string& prefix, eng::GameObject* parent = nullptr) const {
        // Looks at direct children only and returns the first match in child order. Searching
        // backwards from index 0 can match only at the very start, so this is a prefix test.
        // Leftovers with the same prefix from an earlier case would be found first, which is why
        // looping tests destroy them.
        for (const auto& c : (parent ? parent : root_)->children())
            if (c->name().rfind(prefix, 0) == 0) return c.get();
        return nullptr;
    }
};

// ---- bomb ----

TEST_F(HazardTest, BombThrowsBackAndKillsEachKindOfLivingVictimInEveryGameState) {
    struct Case {
        const char* what;
        const char* tag;
        float bombDx;  // bomb x minus victim x
        GameState state;
    } cases[] = {
        {"main character, bomb on its right", "Player", 0.3f, GameState::PLAYING},
        {"companion, bomb on its left", "PlayerMate", -0.3f, GameState::PLAYING},
        {"officer, bomb on its right", "Police", 0.3f, GameState::PLAYING},
        {"officer after the level ended, bomb on its left", "Police", -0.3f, GameState::STOP},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier victims stay in the level, so each case moves 20 units along to keep them away
        // from the new bomb.
        x += 20;
        // Set again for each case, because the death in the case before may have changed the
        // state.
        SetState(c.state);
        const bool isPolice = std::string(c.tag) == "Police";
        Character* character = isPolice ? nullptr : AddCharacter("Victim", {x, 0, 0}, c.tag);
        Police* police = isPolice ? AddPolice("Victim", {x, 0, 0}) : nullptr;
        eng::GameObject* victim = isPolice ? police->gameObject() : character->gameObject();
        // Any mass other than 1 will do here: it makes the later check for 1 prove that the
        // explosion changed it.
        victim->GetComponent<eng::Rigidbody2D>()->mass = 3;
        Step(1);
        eng::Audio::DrainPlayed();

        Bomb* bomb = SpawnBomb({x + c.bombDx, 0, 0});
        eng::GameObject* bombObj = bomb->gameObject();
        // Two steps are enough for the contact to be handled and still fall inside the 0.1 s in
        // which the bomb stays active.
        Step(2);
        EXPECT_TRUE(isPolice ? !police->IsLiving() : !character->IsLiving());
        EXPECT_TRUE(bomb->isExploded);
        EXPECT_TRUE(bombObj->activeSelf()) << "the bomb lingers for 0.1 s";
        auto* body = victim->GetComponent<eng::Rigidbody2D>();
        EXPECT_FLOAT_EQ(body->mass, 1);
        // Only the width grows on death, from 0.6 to 1.32; the height must remain 1.2.
        EXPECT_NEAR(victim->GetComponent<eng::BoxCollider2D>()->size.x, 0.6f * 2.2f, 1e-4f);
        EXPECT_FLOAT_EQ(victim->GetComponent<eng::BoxCollider2D>()->size.y, 1.2f);
        // Thrown away from the bomb: up and away when the bomb is on the left, down and away on the right.
        const eng::Vec2 v = body->velocity();
        EXPECT_EQ(v.x > 0, c.bombDx < 0) << v.x;
        EXPECT_EQ(v.y > 0, c.bombDx < 0) << v.y;
        EXPECT_GT(std::abs(v.y), 6.0f);
        EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "bomb_explosed"), 1);
        eng::GameObject* smoke = ChildStartingWith("Fx_Smoke");
        ASSERT_NE(smoke, nullptr) << "smoke under the bomb's parent";
        // Where the bomb was when it went off (the overlap pushes it a little aside first).
        EXPECT_NEAR(smoke->transform().position().x, x + c.bombDx, 0.2f);

        // Slightly more than the 0.1 s linger, so rounding to whole steps cannot leave the bomb
        // active.
        GameSeconds(0.12f);
        EXPECT_FALSE(bombObj->activeSelf());
        // Without this the next case would find this smoke first and compare its position with the
        // wrong bomb.
        eng::DestroyImmediate(smoke);
    }
}

TEST_F(HazardTest, BombPassesOverDeadBodiesAndStaysArmedForTheNextVictim) {
    Character* dead = AddCharacter("DeadMate", {0, 0, 0});
    Police* deadOfficer = AddPolice("DeadOfficer", {0.2f, 0, 0});
    // The state is written directly, without going through a death, so the bodies keep their
    // original box. A width still at 0.6 later on shows that the bomb did nothing to them.
    dead->state = LivingObjectState::DEATH;
    deadOfficer->state = LivingObjectState::DEATH;
    Step(1);
    eng::Audio::DrainPlayed();

    Bomb* bomb = SpawnBomb({0, 0, 0});
    // Three times the linger time: a bomb set off by the bodies would be inactive by now, not
    // merely exploded.
    GameSeconds(0.3f);
    EXPECT_FALSE(bomb->isExploded);
    EXPECT_TRUE(bomb->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(dead->GetComponent<eng::BoxCollider2D>()->size.x, 0.6f);
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "bomb_explosed"), 0);
    EXPECT_EQ(ChildStartingWith("Fx_Smoke"), nullptr);

    // The officer waits 5 units away for one step and is then put on the bomb while the two bodies
    // still lie there, so the same bomb must tell the living from the dead.
    Police* officer = AddPolice("Officer", {5, 0, 0});
    Step(1);
    officer->transform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_FALSE(officer->IsLiving());
    EXPECT_TRUE(bomb->isExploded);
}

TEST_F(HazardTest, BombTakesEveryVictimTouchingItWithinATenthOfASecond) {
    // The three start 6 units apart so that the bomb touches only the first. The others are
    // brought in one at a time, one inside the 0.1 s window and one after it.
    Police* first = AddPolice("First", {0, 0, 0});
    Police* second = AddPolice("Second", {6, 0, 0});
    Police* late = AddPolice("Late", {-6, 0, 0});
    Step(1);
    Bomb* bomb = SpawnBomb({0.3f, 0, 0});
    Step(2);
    // Fatal, because the window that the second officer must hit starts with this death.
    ASSERT_FALSE(first->IsLiving());
    // Only two steps follow the move, which keeps this contact within the window opened by the
    // first victim.
    second->transform().SetPosition({0.3f, 0.3f, 0});
    Step(2);
    EXPECT_FALSE(second->IsLiving()) << "touched within 0.1 s of the first victim";
    GameSeconds(0.12f);
    EXPECT_FALSE(bomb->gameObject()->activeSelf());
    late->transform().SetPosition({0.3f, 0, 0});
    Step(3);
    EXPECT_TRUE(late->IsLiving()) << "the bomb is gone";
}

TEST_F(HazardTest, BombOnTheCaptiveGirlKillsHerAndLosesTheLevel) {
    eng::GameObject* girlObj = AddBody("Girl", "Girl", {0, 0, 0});
    auto* girl = girlObj->AddComponent<TargetGirl>();
    // The girl is built from a bare body here, so her collider reference is filled in by hand
    // before the first step.
    girl->bodyCollider = girlObj->GetComponent<eng::BoxCollider2D>();
    Step(1);
    eng::Audio::DrainPlayed();
    eng::Log::ClearCapture();

    SpawnBomb({0.3f, 0, 0});
    Step(3);
    EXPECT_FALSE(girl->IsLiving());
    // 0.6 becomes 1.2 for her, where other victims reach 1.32.
    EXPECT_NEAR(girl->bodyCollider->size.x, 0.6f * 2.0f, 1e-4f) << "the girl's body widens by 2, not 2.2";
    // The bomb sits on her right, so she is thrown to the left and the velocity is negative.
    EXPECT_LT(girlObj->GetComponent<eng::Rigidbody2D>()->velocity().x, -6.0f);
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "bomb_explosed"), 1);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::STOP);
    // The state is already STOP at this point, but the result line is given 0.3 s more to appear.
    // Only lines logged since the capture was cleared above are searched.
    GameSeconds(0.3f);
    bool lost = false;
    for (const auto& line : eng::Log::Captured())
        lost |= line.text.find("EndGame LOSE") != std::string::npos;
    EXPECT_TRUE(lost);
}

TEST_F(HazardTest, BombLandingOnATrapRemovesTheTrapAndItselfSoCharactersCrossSafely) {
    for (const char* trapTemplate : {"ThornTrap", "BearTrap"}) {
        SCOPED_TRACE(trapTemplate);
        eng::GameObject* trap = Spawn(trapTemplate, {0, 0, 0});
        Step(1);
        eng::Audio::DrainPlayed();
        // Dropped in 0.3 above the trap's position, close enough to touch it without falling,
        // since spawned test bombs have no gravity.
        Bomb* bomb = SpawnBomb({0, 0.3f, 0});
        Step(2);
        EXPECT_FALSE(trap->activeSelf());
        EXPECT_TRUE(bomb->isExploded);
        EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "bomb_explosed"), 1);
        GameSeconds(0.12f);
        EXPECT_FALSE(bomb->gameObject()->activeSelf());

        // Stands almost exactly where the trap was, so surviving three steps shows that neither
        // the trap nor the spent bomb still acts.
        Character* walker = AddCharacter("Walker", {0, 0.1f, 0});
        Step(3);
        EXPECT_TRUE(walker->IsLiving());
        // Switched-off objects still exist as children, so they are destroyed to give the second
        // trap type an empty spot.
        for (eng::GameObject* o : {trap, bomb->gameObject(), walker->gameObject()})
            eng::DestroyImmediate(o);
    }
}

// ---- thorn and bear traps ----

TEST_F(HazardTest, ThornTrapKillsCharactersAndOfficersLivingOrDeadOnlyWhilePlayingAndStaysArmed) {
    // `dead` is the state in which the victim arrives, while `killed` says whether the trap must
    // act on it. A dead companion has both set: it is not living before or after, and only the
    // sounds show that the thorns took it again.
    struct Case {
        const char* what;
        const char* tag;
        GameState state;
        bool dead;
        bool killed;
    } cases[] = {
        {"main character", "Player", GameState::PLAYING, false, true},
        {"companion", "PlayerMate", GameState::PLAYING, false, true},
        {"officer", "Police", GameState::PLAYING, false, true},
        {"character after the level ended", "Player", GameState::STOP, false, false},
        {"officer before play", "Police", GameState::PREPARE, false, false},
        // No living test: a body dies again on the thorns.
        {"dead companion's body", "PlayerMate", GameState::PLAYING, true, true},
        {"dead officer's body", "Police", GameState::PLAYING, true, true},
        {"captive girl", "Girl", GameState::PLAYING, false, false},
    };
    // A companion far away keeps the level going while victims die on the thorns.
    AddCharacter("Bystander", {50, 0, 0});
    // One trap serves the whole table, so each case that kills also proves that the trap survived
    // the cases before it.
    eng::GameObject* trap = Spawn("ThornTrap", {0, 0, 0});
    Step(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetState(c.state);
        const std::string tag = c.tag;
        Character* character = nullptr;
        Police* police = nullptr;
        // Victims start 10 units off the trap and are moved on after the sounds are drained, so
        // spawning adds nothing to the counts.
        if (tag == "Police")
            police = AddPolice("Victim", {10, 0, 0});
        else if (tag == "Girl")
            AddBody("Girl", "Girl", {10, 0, 0});
        else
            character = AddCharacter("Victim", {10, 0, 0}, tag);
        if (c.dead && character) character->state = LivingObjectState::DEATH;
        if (c.dead && police) police->state = LivingObjectState::DEATH;
        Step(1);
        eng::Audio::DrainPlayed();
        // Looked up by name because the girl has no pointer of her own here. The victim is
        // destroyed at the end of each case, so the match is the current one.
        eng::GameObject* victim =
            ChildStartingWith("Victim") ? ChildStartingWith("Victim") : ChildStartingWith("Girl");
        victim->transform().SetPosition({0, 0.2f, 0});
        Step(2);
        const auto played = eng::Audio::DrainPlayed();
        EXPECT_EQ(Count(played, "thorn_trap"), c.killed ? 1 : 0);
        EXPECT_EQ(Count(played, "die_by_thorn_trap"), c.killed ? 1 : 0);
        if (character) {
            // Living is expected only when the trap leaves the victim alone and it did not arrive
            // dead. After the level ended, for example, both flags are false and the character
            // must still live.
            EXPECT_EQ(character->IsLiving(), !c.killed && !c.dead);
        }
        if (police) {
            EXPECT_EQ(police->IsLiving(), !c.killed && !c.dead);
        }
        EXPECT_TRUE(trap->activeSelf());
        // An enabled collider is what keeps the thorns armed; the bear trap, by contrast, disables
        // its own after one victim.
        EXPECT_TRUE(trap->GetComponent<eng::Collider2D>()->enabled());
        eng::DestroyImmediate(victim);
    }
}

TEST_F(HazardTest, ADroppedDeadBodySpringsTheBearTrap) {
    // As in the thorn test, a far companion keeps the level going when the body on the trap counts
    // as dead.
    AddCharacter("Bystander", {50, 0, 0});
    eng::GameObject* trap = Spawn("BearTrap", {0, 0, 0});
    Character* body = AddCharacter("Body", {6, 0, 0});
    Step(1);
    // Marked dead while still 6 units away, so the trap meets a body that is already dead on first
    // contact.
    body->state = LivingObjectState::DEATH;
    eng::Audio::DrainPlayed();
    body->transform().SetPosition({0, 0.2f, 0});
    Step(2);
    EXPECT_TRUE(trap->GetComponent<BearTrap>()->fired());
    EXPECT_FALSE(trap->GetComponent<eng::Collider2D>()->enabled());
    const auto played = eng::Audio::DrainPlayed();
    EXPECT_EQ(Count(played, "bear_trap"), 1);
    EXPECT_EQ(Count(played, "die_by_thorn_trap"), 1) << "OnDeath(0) on the body once more";
}

TEST_F(HazardTest, BearTrapClosesOnTheFirstVictimOnlyAndDisappearsASecondLater) {
    AddCharacter("Bystander", {50, 0, 0});
    eng::GameObject* trap = Spawn("BearTrap", {0, 0, 0});

    Character* mate = AddCharacter("Mate", {6, 0, 0});
    Police* officer = AddPolice("Officer", {-6, 0, 0});
    Step(1);
    eng::Audio::DrainPlayed();
    mate->transform().SetPosition({0, 0.2f, 0});
    Step(2);
    EXPECT_FALSE(mate->IsLiving());
    const auto played = eng::Audio::DrainPlayed();
    EXPECT_EQ(Count(played, "bear_trap"), 1);
    // The disabled collider is what makes the trap fire only once, although the object itself
    // stays active for about a second.
    EXPECT_FALSE(trap->GetComponent<eng::Collider2D>()->enabled());
    eng::GameObject* hit = ChildStartingWith("Fx_PoliceHit");
    ASSERT_NE(hit, nullptr) << "hit effect under the trap's parent";
    EXPECT_NEAR(hit->transform().position().z, -0.5f, 1e-4f);
    eng::Animator* jaws = trap->GetComponentInChildren<eng::Animator>();
    ASSERT_NE(jaws, nullptr);
    EXPECT_EQ(jaws->CurrentStateName(), "Execute");

    // The officer is put on the closed trap well before it disappears, so his survival comes from
    // the trap being spent and not from it being gone.
    officer->transform().SetPosition({0, 0.2f, 0});
    Step(3);
    EXPECT_TRUE(officer->IsLiving()) << "the trap fires once";
    // 0.85 s plus the few steps since the trap fired is still under one second. The 0.2 s that
    // follow bring the total past it.
    GameSeconds(0.85f);
    EXPECT_TRUE(trap->activeSelf());
    GameSeconds(0.2f);
    EXPECT_FALSE(trap->activeSelf());
}

TEST_F(HazardTest, BearTrapTouchedByTwoVictimsInTheSameStepTakesOnlyOne) {
    AddCharacter("Bystander", {50, 0, 0});
    Spawn("BearTrap", {0, 0, 0});
    Step(1);
    // Both victims are created already overlapping the trap, so their first contacts fall in the
    // same step and the trap cannot rely on its collider being off for the second one.
    Character* mate = AddCharacter("Mate", {0, 0.2f, 0});
    Police* officer = AddPolice("Officer", {0, 0.2f, 0});
    Step(2);
    // Exactly one death is required, but which of the two dies is left open, since it depends on
    // the order in which contacts are handled.
    EXPECT_EQ(static_cast<int>(!mate->IsLiving()) + static_cast<int>(!officer->IsLiving()), 1);
}

// ---- baseball bat ----

TEST_F(HazardTest, BatPickupArmsEachCharacterWithoutABatWhilePlayingAndStaysInPlace) {
    eng::GameObject* pickup = Spawn("BaseballBat", {0, 0, 0});
    auto addArmable = [&](const std::string& name, const std::string& tag, eng::Vec3 at) {
        Character* c = AddCharacter(name, at, tag);
        // The bat is created active and assigned before the first step. The check below relies on
        // the character hiding it by then, otherwise a later active bat would prove nothing.
        c->baseballBat = eng::GameObject::Create("baseballBat", c->gameObject());
        return c;
    };
    Character* main = addArmable("Main", "Player", {5, 0, 0});
    Character* mate = addArmable("Mate", "PlayerMate", {-5, 0, 0});
    Character* late = addArmable("Late", "PlayerMate", {10, 0, 0});
    Police* officer = AddPolice("Officer", {-10, 0, 0});
    Step(1);
    ASSERT_FALSE(main->baseballBat->activeSelf()) << "hidden at preparation";
    eng::Audio::DrainPlayed();

    main->transform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_TRUE(main->baseballBat->activeSelf());
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "pick_up_base_ball_bat"), 1);
    eng::GameObject* fx = ChildStartingWith("Fx_PickupBaseballBat");
    ASSERT_NE(fx, nullptr) << "effect under the current level";
    // The pickup lies at the origin, so these values are the effect's offset from it: 0.25 up and
    // 0.75 towards negative z.
    EXPECT_NEAR(fx->transform().position().y, 0.25f, 1e-4f);
    EXPECT_NEAR(fx->transform().position().z, -0.75f, 1e-4f);
    EXPECT_TRUE(pickup->activeSelf());

    // Leaving and coming back with the bat in hand takes nothing more.
    main->transform().SetPosition({5, 0, 0});
    Step(2);
    main->transform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "pick_up_base_ball_bat"), 0);

    mate->transform().SetPosition({0, 0, 0});
    // The officer has no bat to show. He lands on the pickup together with the companion, who must
    // get his bat all the same.
    officer->transform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_TRUE(mate->baseballBat->activeSelf()) << "every character takes one";

    // The same pickup is still in place, so only the changed state can keep the late companion
    // from being armed.
    SetState(GameState::STOP);
    late->transform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_FALSE(late->baseballBat->activeSelf()) << "not once the level has ended";
}

// ---- breakable brick ----

class BrickTest : public HazardTest {
protected:
    void SetUp() override {
        HazardTest::SetUp();
        level_->type = LevelType::POWER;
        brickObj_ = Spawn("BreakableBrick", {0, 0, 0});
        Step(1);
        brick_ = brickObj_->GetComponentInChildren<BreakbleBrick>();
        ASSERT_NE(brick_, nullptr);
        // Broken() loops over these lists and would report true for empty ones, and some tests
        // read the first piece. A fatal failure here keeps the test body from running.
        ASSERT_FALSE(brick_->rigids().empty());
        eng::Audio::DrainPlayed();
    }
    // Broken means that gravity is on for each piece and each collider is enabled. A brick
    // released only in part counts as not broken.
    bool Broken() const {
        for (const auto& body : brick_->rigids())
            if (!body->useGravity) return false;
        for (const auto& collider : brick_->colliders())
            if (!collider->enabled()) return false;
        return true;
    }
    void PressSpace() {
        // Press and release get a step each, so both are seen by the game and the next call starts
        // from a released key.
        eng::Input::InjectKeyDown(eng::Key::Space);
        Step(1);
        eng::Input::InjectKeyUp(eng::Key::Space);
        Step(1);
    }

    eng::GameObject* brickObj_ = nullptr;
    BreakbleBrick* brick_ = nullptr;
};

TEST_F(BrickTest, IntactBrickHoldsItsDebrisStillAndIsTheJobOfItsLevel) {
    EXPECT_EQ(level_->targetPowerInThisLevel.component(), brick_);
    EXPECT_EQ(brickObj_->tag(), "BreakableBrick");
    // There is one more collider than there are bodies, because the floor that catches the debris
    // has a collider but no body in the list.
    EXPECT_EQ(brick_->rigids().size(), brick_->colliders().size() - 1) << "debris pieces and their floor";
    for (const auto& body : brick_->rigids())
        EXPECT_FALSE(body->useGravity);
    for (const auto& collider : brick_->colliders())
        EXPECT_FALSE(collider->enabled());
    // Gravity being off is only a flag, so the first piece is also watched for a second of game
    // time to see that it really does not fall.
    const eng::Vec3 before = brick_->rigids().front()->transform().position();
    GameSeconds(1);
    EXPECT_NEAR(brick_->rigids().front()->transform().position().y, before.y, 1e-4f);
}

TEST_F(BrickTest, SpaceKeyBreaksAPowerLevelsBrickOnlyWhilePlaying) {
    // The states that must refuse the key come first, because a brick once broken would make the
    // negative checks impossible.
    for (GameState state : {GameState::PREPARE, GameState::STOP}) {
        SetState(state);
        PressSpace();
        EXPECT_FALSE(Broken()) << ToString(state);
    }
    EXPECT_TRUE(eng::Audio::DrainPlayed().empty());
    SetState(GameState::PLAYING);
    PressSpace();
    EXPECT_TRUE(Broken());
    const auto played = eng::Audio::DrainPlayed();
    EXPECT_EQ(Count(played, "break_wall"), 1);
    // The cheer in the job test comes 0.15 s after the burst, so 0.3 s without one is long enough
    // to rule it out.
    GameSeconds(0.3f);
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "huraaaa"), 0) << "no character requirement, no cheer";
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING)
        << "the key does not win the level";
}

TEST_F(BrickTest, OutsidePowerLevelsTheBrickBreaksAlsoAfterTheLevelEnded) {
    // Changed after the brick was spawned in a power level, so the break has to go by the type the
    // level has now. The direct call below leaves the key out of it.
    level_->type = LevelType::ESCAPE;
    SetState(GameState::STOP);
    brick_->OnBreakingBrick();
    EXPECT_TRUE(Broken());
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "break_wall"), 1);
}

TEST_F(BrickTest, PowerJobOfTwoBurstsTheBrickCheersAndWinsTheLevel) {
    level_->requireCharacterAmountToCompleteJobPower = 2;
    Character* a = AddCharacter("PusherA", {-3, 0, 0});
    Character* b = AddCharacter("PusherB", {-4, 0, 0});
    Step(1);
    // The pointer is taken before the burst to follow the same piece through it; its velocity is
    // read further down.
    eng::Rigidbody* nearest = brick_->rigids().front().get();
    eng::Log::ClearCapture();
    // The level asks for two characters, so the job can only run its course once both have been
    // added.
    level_->OnAddingOneCharacterDoingJobPower(a);
    level_->OnAddingOneCharacterDoingJobPower(b);

    // Brackets the burst: the brick is whole at 1.45 s and broken at 1.53 s, with the win logged
    // by the same moment.
    GameSeconds(1.45f);
    EXPECT_FALSE(Broken());
    GameSeconds(0.08f);  // 1.53 s: the job is done
    EXPECT_TRUE(Broken());
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::STOP);
    bool won = false;
    for (const auto& line : eng::Log::Captured())
        won |= line.text.find("EndGame WIN Car") != std::string::npos;
    EXPECT_TRUE(won);
    auto played = eng::Audio::DrainPlayed();
    EXPECT_EQ(Count(played, "break_wall"), 1);
    EXPECT_EQ(Count(played, "huraaaa"), 0);

    // The explosion pushes the pieces near the breaking point away from it.
    GameSeconds(0.08f);
    EXPECT_GT(nearest->velocity().x, 0.5f);
    EXPECT_GT(nearest->velocity().z, 0.0f);
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "huraaaa"), 0);
    GameSeconds(0.06f);
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "huraaaa"), 1) << "0.15 s after the burst";
}

}  // namespace
