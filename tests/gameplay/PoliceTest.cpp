// Police officers, dogs and bullets: detection, pursuit, hand strikes, gunfire and death.
#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Level.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody2D.h"
#include "gameplay/Bullet.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"

namespace {

// Matches the whole clip name. It takes a list that was already drained, so a test that checks
// several clips drains once, keeps the result and counts in it repeatedly.
int Count(const std::vector<std::string>& played, const std::string& clip) {
    return static_cast<int>(std::count(played.begin(), played.end(), clip));
}

// Compares the whole text of a line, so "OnOnePoliceDeath 1" would not match "OnOnePoliceDeath
// 12". The count covers what was captured since the last ClearCapture, so a test that loops over
// cases has to clear between them.
int CountLines(const std::string& text) {
    int n = 0;
    for (const auto& line : eng::Log::Captured())
        n += line.text == text;
    return n;
}

// The helpers hang officers, characters and walls under root_ with gravity off, so no floor is
// needed and a test decides positions by coordinates alone. Groups that must not meet are kept
// apart by distance, usually 30 units or more.
class PoliceTest : public PlayingLevelTest {
protected:
    void SetUp() override {
        PlayingLevelTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the frame below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // One frame runs the new level's start-up; the sounds and log lines it leaves are then
        // dropped, so tests count from zero.
        Step(1);
        eng::Audio::DrainPlayed();
        eng::Log::ClearCapture();
    }

    // Game seconds while playing (time scale 1.15).
    void GameSeconds(float s) {
        // A frame advances the game by 1.15/60 s, and adding 0.5 before the cut rounds to the
        // nearest frame. For 0.5 s: 0.5 / (1.15/60) = 26.09, so 26 frames; for 0.3 s: 15.65, so 16
        // frames.
        Step(static_cast<int>(s / (kFrame * GameManager::kPlayingTimeScale) + 0.5f));
    }

    // An officer from its template, hanging where it is put.
    Police* SpawnPolice(const std::string& templateName, eng::Vec3 at) {
        // Checked with EXPECT because gtest's ASSERT macros need a function returning void. A
        // template that fails to load is reported here and gives the caller nullptr.
        auto tpl = eng::Resources::LoadTemplate(templateName);
        EXPECT_TRUE(tpl) << templateName;
        if (!tpl) return nullptr;
        eng::GameObject* obj = eng::Instantiate(tpl.get(), root_);
        obj->transform().SetPosition(at);
        obj->GetComponent<eng::Rigidbody2D>()->gravityScale = 0;
        return obj->GetComponent<Police>();
    }
    // A character that hangs where it is put; a kinematic one is not thrown back.
    Character* AddCharacter(const std::string& name, eng::Vec3 at, bool kinematic = false) {
        eng::GameObject* obj = eng::GameObject::Create(name, root_);
        obj->SetTag("PlayerMate");
        obj->SetLayer(eng::Layers::NameToLayer("Character"));
        obj->transform().SetPosition(at);
        auto* body = obj->AddComponent<eng::Rigidbody2D>();
        body->gravityScale = 0;
        if (kinematic) body->bodyType = eng::RigidbodyType2D::Kinematic;
        // The hand strike test expects this width of 0.6 multiplied by 2.2 after a death, so the
        // two numbers must change together.
        obj->AddComponent<eng::BoxCollider2D>()->size = {0.6f, 1.2f};
        return obj->AddComponent<Character>();
    }
    // A solid wall on the ground layer (it blocks the officers' sight).
    eng::GameObject* AddWall(eng::Vec3 at, float width = 0.3f) {
        eng::GameObject* wall = eng::GameObject::Create("Wall", root_);
        wall->SetLayer(eng::Layers::NameToLayer("Ground"));
        wall->transform().SetPosition(at);
        // Four units high, so it covers the line between an officer and a character placed at the
        // same height as the wall.
        wall->AddComponent<eng::BoxCollider2D>()->size = {width, 4};
        return wall;
    }
    // Looks at the direct children of the level root and includes inactive ones, so a spent bullet
    // still counts. The gun test relies on this: the first bullet stays at index 0 and the next
    // one appears at index 1.
    std::vector<eng::GameObject*> Bullets() const {
        std::vector<eng::GameObject*> out;
        for (const auto& c : root_->children())
            if (c->GetComponent<Bullet>()) out.push_back(c.get());
        return out;
    }
    // Searches direct children only and returns the first match, or nullptr. rfind with position 0
    // can match at the start of the name alone, so whatever follows the prefix is ignored.
    static eng::GameObject* ChildStartingWith(eng::GameObject* parent, const std::string& prefix) {
        for (const auto& c : parent->children())
            if (c->name().rfind(prefix, 0) == 0) return c.get();
        return nullptr;
    }
};

TEST_F(PoliceTest, TemplatesLoadCleanlyAndOfficersSignUpWithTheirLevel) {
    for (const char* name : {"Police_Hand", "Police_Gun", "Dog"}) {
        SCOPED_TRACE(name);
        Police* officer = SpawnPolice(name, {0, 0, 0});
        ASSERT_NE(officer, nullptr);
        Step(1);
        EXPECT_NE(officer->Anim(), nullptr);
        EXPECT_NE(officer->_rigid(), nullptr);
        // Signing up happens by the end of the first frame and appends to the list, so the newest
        // officer is at the back.
        EXPECT_EQ(level_->policesInThisLevel.back().get(), officer);
        // All three templates are spawned at the origin, so each officer is removed at once to
        // keep it from meeting the next.
        eng::DestroyImmediate(officer->gameObject());
    }
    ASSERT_TRUE(eng::Resources::LoadTemplate("Bullet"));
    // The capture was last cleared in SetUp, so this covers the loading, spawning and first frame
    // of the three officers as well as the bullet template.
    for (const auto& line : eng::Log::Captured())
        EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
}

TEST_F(PoliceTest, TurningTowardsTheTargetPutsTheBusinessEndOnItsSide) {
    // The drawn model must face where the turn says: the gun's muzzle, the striking hand and
    // the dog's head end up on the target's side, whichever side that is.
    struct Case {
        const char* templateName;
        const char* part;
    } cases[] = {{"Police_Gun", "Model/Rig/Pose/ArmRight/Gun/Muzzle"},
                 {"Police_Hand", "Model/Rig/Pose/ArmRight/Hand"},
                 {"Dog", "Model/Rig/Pose/Head"}};
    float x = 0;
    for (const Case& c : cases) {
        for (float side : {-1.0f, 1.0f}) {
            SCOPED_TRACE(std::string(c.templateName) +
                         (side < 0 ? " target on the left" : " target on the right"));
            // Officers of earlier cases stay in the level, so each of the six runs gets its own
            // place: 40, 80 and so on up to 240.
            x += 40;
            Police* officer = SpawnPolice(c.templateName, {x, 0, 0});
            Character* target = AddCharacter("Target", {x + 6 * side, 0, 0}, true);
            Step(2);
            officer->attackRange = 0.1f;  // pursue and turn, never strike
            // With no speed the officer stays put, so the 6 units to the target do not shrink and
            // the side cannot change during the half second.
            officer->speed = 0;
            // The chase is set by hand instead of through detection, so the test depends on the
            // turning alone.
            officer->chasingTarget = target->gameObject();
            officer->_shouldChasingCharacter = true;
            GameSeconds(0.5f);
            eng::GameObject* part = officer->gameObject()->FindChild(c.part);
            ASSERT_NE(part, nullptr);
            const float dx = part->transform().position().x - officer->transform().position().x;
            // Multiplying by the side folds both directions into one check: a part 0.3 to the left
            // of the officer with the target on the left gives -0.3 * -1 = 0.3. The margin of 0.05
            // rejects a part that sits on the officer's axis.
            EXPECT_GT(dx * side, 0.05f) << "the part sits " << dx << " from the officer";
        }
    }
}

TEST_F(PoliceTest, AttacksOnlyWithinRangeAtNearlyTheSameHeight) {
    struct Case {
        const char* what;
        float dy;
        bool attacks;
    } cases[] = {
        {"1.4 away, 0.1 lower", -0.1f, true},
        {"1.4 away, 0.25 lower", -0.25f, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 30;
        Police* officer = SpawnPolice("Police_Hand", {x, 0, 0});
        // The target waits 10 units away while both objects start up, then is moved to 1.4. The
        // attack is thus decided in the three frames after the log is cleared.
        Character* target = AddCharacter("Target", {x + 10, c.dy, 0});
        Step(2);
        target->transform().SetPosition({x + 1.4f, c.dy, 0});
        officer->chasingTarget = target->gameObject();
        officer->_shouldChasingCharacter = true;
        // A marker speed, different from both standstill and the officer's run. An attack has to
        // bring it to 0, while a target out of height must leave exactly 0.7.
        officer->_rigid()->SetVelocity({0.7f, 0});
        // Cleared in each case, otherwise the attack line of the first case would be counted again
        // in the second.
        eng::Log::ClearCapture();
        Step(3);
        EXPECT_EQ(officer->_isAttacking, c.attacks);
        EXPECT_EQ(CountLines("ATTACK FROM POLICE"), c.attacks ? 1 : 0);
        const eng::Vec2 v = officer->_rigid()->velocity();
        EXPECT_NEAR(v.x, c.attacks ? 0.0f : 0.7f, 1e-4f) << "out of height the velocity is left alone";
    }
}

TEST_F(PoliceTest, TargetIsChosenOnceForLifeAndAWallHidesACharacterUntilItIsPulledAway) {
    Police* officer = SpawnPolice("Police_Hand", {0, 0, 0});
    officer->attackRange = 0.1f;  // keep it chasing
    // Centred at 1.5 and 0.3 wide, it spans 1.35 to 1.65, between the officer at 0 and the
    // character at 2.5.
    eng::GameObject* wall = AddWall({1.5f, 0, 0});
    Character* hidden = AddCharacter("Hidden", {2.5f, 0, 0}, true);
    Step(3);
    EXPECT_FALSE(officer->chasingTarget) << "the wall blocks the line of sight";
    EXPECT_FALSE(officer->_shouldChasingCharacter);

    // The character has not moved, so no new entry into the trigger takes place. Detection has to
    // repeat the sight check while the contact lasts.
    eng::DestroyImmediate(wall);
    Step(2);
    ASSERT_EQ(officer->chasingTarget.get(), hidden->gameObject()) << "the lasting contact picks it up";
    EXPECT_TRUE(officer->_isChasingCharacter);
    EXPECT_EQ(officer->Anim()->CurrentStateName(), "Run");
    EXPECT_GT(officer->_rigid()->velocity().x, 1.9f) << "runs at its speed towards the target";

    // Another character, even a closer one, and the target's death change nothing.
    Character* closer = AddCharacter("Closer", {-1, 0, 0}, true);
    // Writing the state directly marks the target dead without running OnDeath, so the chase is
    // tested against the state alone.
    hidden->state = LivingObjectState::DEATH;
    Step(3);
    EXPECT_EQ(officer->chasingTarget.get(), hidden->gameObject());
    EXPECT_FALSE(closer->istargeted);
}

TEST_F(PoliceTest, HandStrikeOutsideCombatKillsTheTargetAndLeavesTheOfficerInert) {
    Police* officer = SpawnPolice("Police_Hand", {0, 0, 0});
    // Left dynamic, unlike the targets of the chase tests, because the throw after the blow is
    // read from its velocity.
    Character* target = AddCharacter("Target", {2, 0, 0});
    AddCharacter("Bystander", {40, 0, 0});  // keeps the level going
    Step(2);
    eng::Audio::DrainPlayed();
    GameSeconds(1.5f);  // runs in, strikes at the blow of the attack clip

    EXPECT_FALSE(target->IsLiving());
    EXPECT_EQ(CountLines("POLICE ATTACK DONE"), 1);
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "police_hit"), 1);
    EXPECT_NE(ChildStartingWith(officer->gameObject(), "Fx_PoliceHit"), nullptr)
        << "hit effect on the officer";
    // A death widens the collider: 0.6 * 2.2 = 1.32 units.
    EXPECT_NEAR(target->GetComponent<eng::BoxCollider2D>()->size.x, 0.6f * 2.2f, 1e-4f);
    EXPECT_GT(target->GetComponent<eng::Rigidbody2D>()->velocity().x, 0) << "thrown away from the officer";
    // The officer counts as no longer living although its object stays active, which sets this end
    // apart from a real death, where the object is switched off after its clip.
    EXPECT_FALSE(officer->IsLiving()) << "takes no further part";
    EXPECT_TRUE(officer->gameObject()->activeSelf());
    EXPECT_TRUE(officer->chasingCollider->gameObject()->activeSelf()) << "shown again after the blow";

    // Half a unit is well inside striking distance, since a hand officer attacks from 1.4 away.
    // The count of attack lines staying at 1 shows that the officer ignores it.
    Character* next = AddCharacter("Next", {officer->transform().position().x + 0.5f, 0, 0});
    GameSeconds(1);
    EXPECT_TRUE(next->IsLiving());
    EXPECT_EQ(CountLines("ATTACK FROM POLICE"), 1);
}

TEST_F(PoliceTest, GunOfficerKeepsFiringAtItsTargetAndBulletsFlyPastTheDeadToTheWall) {
    Police* officer = SpawnPolice("Police_Gun", {0, 0, 0});
    Character* target = AddCharacter("Target", {3, 0, 0}, true);
    AddCharacter("Bystander", {-40, 0, 0});
    // A thick wall: a bullet moves 0.24 units a physics step, and the muzzle of the taller
    // officer sits farther out, so a thin one would be passed halfway before the contact.
    eng::GameObject* wall = AddWall({6.35f, 0, 0}, 1.0f);
    Step(2);
    eng::Audio::DrainPlayed();
    GameSeconds(0.6f);  // aims, shoots, the bullet flies 2.3 units

    EXPECT_FALSE(target->IsLiving());
    auto played = eng::Audio::DrainPlayed();
    EXPECT_EQ(Count(played, "fire_bullet"), 1);
    // The explosion belongs to the hit on the living target. The second bullet, which ends at the
    // wall, is expected to make none.
    EXPECT_EQ(Count(played, "bomb_explosed"), 1);
    EXPECT_EQ(std::fabs(officer->_rigid()->velocity().x), 0) << "a gun officer does not move";
    ASSERT_EQ(Bullets().size(), 1u);
    EXPECT_FALSE(Bullets()[0]->activeSelf()) << "gone with its victim";
    EXPECT_NE(ChildStartingWith(root_, "Fx_GunStart"), nullptr) << "muzzle flash under the level";

    // Once the clip has ended it fires again at the same (dead) target.
    for (int i = 0; i < 120 && Bullets().size() < 2; ++i)
        Step(1);
    // The wait above ends on the frame the second bullet appears, or after 120 frames (2.3 game
    // seconds) if it does not. Stopping at once matters because the next checks need the bullet
    // before its first own frame. The ASSERT guards the index 1 below.
    ASSERT_EQ(Bullets().size(), 2u);
    eng::GameObject* second = Bullets()[1];
    EXPECT_EQ(second->GetComponent<Bullet>()->target.get(), target->gameObject());
    EXPECT_FALSE(second->GetComponent<Bullet>()->directionSetup) << "fixed on its first frame";
    Step(2);
    EXPECT_TRUE(second->GetComponent<Bullet>()->directionSetup);
    EXPECT_TRUE(second->GetComponent<Bullet>()->goingToTheRight);
    // Bounded to 120 frames, so a bullet that is not stopped fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 120 && second->activeSelf(); ++i)
        Step(1);
    EXPECT_FALSE(second->activeSelf());
    // The body lies at 3 and the near face of the wall at 6.35 - 0.5 = 5.85, so a stop between 5
    // and the wall's centre means the bullet passed the one and was held by the other.
    EXPECT_GT(second->transform().position().x, 5.0f) << "passed the body, stopped at the wall";
    EXPECT_LT(second->transform().position().x, wall->transform().position().x);
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "bomb_explosed"), 0);
}

TEST_F(PoliceTest, BulletKillsAnOfficerItTouches) {
    Police* victim = SpawnPolice("Police_Hand", {-3, 0, 0});
    victim->chasingCollider->gameObject()->SetActive(false);  // sees nobody
    AddCharacter("Bystander", {40, 0, 0});
    auto tpl = eng::Resources::LoadTemplate("Bullet");
    ASSERT_TRUE(tpl);
    // A bare object without a collider that only gives the bullet its direction. It lies beyond
    // the officer at -3, so the bullet flies left and meets an officer that is not its target.
    eng::GameObject* aim = eng::GameObject::Create("Aim", root_);
    aim->transform().SetPosition({-10, 0, 0});
    eng::GameObject* shot = eng::Instantiate(tpl.get(), {0, 0, 0}, eng::Quat{}, root_);
    shot->GetComponent<Bullet>()->target = aim;
    // The bullet fixes its direction in these frames. At 0.24 units a physics step it is still far
    // from the officer, so draining the sounds here loses nothing of the hit.
    Step(2);
    eng::Audio::DrainPlayed();
    GameSeconds(0.4f);
    EXPECT_FALSE(victim->IsLiving());
    EXPECT_FALSE(shot->activeSelf());
    const auto played = eng::Audio::DrainPlayed();
    EXPECT_EQ(Count(played, "bomb_explosed"), 1);
    EXPECT_EQ(Count(played, "die_by_thorn_trap"), 1);
    // The bullet flies towards negative x, so a throw away from it has a negative speed.
    EXPECT_LT(victim->GetComponent<eng::Rigidbody2D>()->velocity().x, 0) << "thrown away from the bullet";
}

TEST_F(PoliceTest, DeathPlaysItsSoundAndTheObjectGoesWhenTheDeathClipEnds) {
    struct Case {
        const char* templateName;
        const char* sound;
        // The level is won in the same frame (the last exchange of a combat level): the win's
        // stop must not stand the knocked-out officer up again.
        bool wonAtOnce;
    } cases[] = {{"Police_Hand", "die_by_thorn_trap", false},
                 {"Dog", "dog_die", false},
                 {"Police_Gun", "die_by_thorn_trap", true}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        x += 30;
        Police* officer = SpawnPolice(c.templateName, {x, 0, 0});
        Step(2);
        eng::Audio::DrainPlayed();
        // The argument picks the death clip: 1 leads to the state Death_1 checked below.
        officer->OnDeath(1);
        // Called before any frame has run, so the stop arrives while the death is only just
        // requested.
        if (c.wonAtOnce) officer->StopMoving();
        EXPECT_FALSE(officer->IsLiving());
        EXPECT_EQ(Count(eng::Audio::DrainPlayed(), c.sound), 1);
        // The two waits bracket the end of the clip: after 0.3 game seconds it must still be
        // playing, after about 0.9 in total the object must be inactive. A death clip of another
        // length needs other waits here.
        GameSeconds(0.3f);
        EXPECT_EQ(officer->Anim()->CurrentStateName(), "Death_1");
        EXPECT_TRUE(officer->gameObject()->activeSelf());
        GameSeconds(0.6f);
        EXPECT_FALSE(officer->gameObject()->activeSelf());
    }
}

TEST_F(PoliceTest, DogStrikePlaysTheDogSound) {
    SpawnPolice("Dog", {0, 0, 0});
    Character* target = AddCharacter("Target", {1.5f, 0, 0});
    AddCharacter("Bystander", {40, 0, 0});
    Step(2);
    eng::Audio::DrainPlayed();
    GameSeconds(1);
    EXPECT_FALSE(target->IsLiving());
    const auto played = eng::Audio::DrainPlayed();
    EXPECT_EQ(Count(played, "dog_attack"), 1);
    // Both sounds are checked because the strike must play the dog's own sound in place of the
    // officers' one, not on top of it.
    EXPECT_EQ(Count(played, "police_hit"), 0);
}

TEST_F(PoliceTest, CombatExchangeSparesOnlyTheLastOfficerAgainstALoneCharacter) {
    level_->type = LevelType::COMBAT;
    Police* first = SpawnPolice("Police_Hand", {0, 0, 0});
    // Officers and characters stand 30 units apart, so no contact starts a fight and the exchanges
    // happen only through the direct calls below.
    Police* last = SpawnPolice("Police_Hand", {30, 0, 0});
    Character* a = AddCharacter("A", {60, 0, 0});
    Character* b = AddCharacter("B", {90, 0, 0});
    // The combat list is filled by hand, and its size matters: the first exchange leaves one
    // officer in it, which makes the second officer the last.
    level_->policesInTargetCombat = {first, last};
    Step(2);

    first->OnAttackCompleted();  // two rescued characters alive: the exchange kills the officer
    EXPECT_FALSE(first->IsLiving());
    EXPECT_EQ(CountLines("OnOnePoliceDeath 1"), 1);
    // Sets the state without OnDeath, so the number of living characters drops from two to one
    // with no other effect on the level.
    a->state = LivingObjectState::DEATH;
    last->OnAttackCompleted();
    EXPECT_TRUE(last->IsLiving()) << "the last officer survives a lone character";
    // Here the real death is run, because the level has to notice that its last character is gone
    // and end the game.
    b->OnDeath();
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::STOP);
}

TEST_F(PoliceTest, InACombatLevelAContactTargetsStopsAndWalksTheCharacterOn) {
    // What one contact does to the character in the officer's trigger. The stop comes before the
    // walk on, so it shows on a character that cannot walk on (one that is attacking); the walk
    // on shows on one that stood still.
    struct Case {
        const char* what;
        LevelType type;
        bool walking, attacking;
        bool targeted, walksAfter;
    } cases[] = {
        {"standing character walks on towards the officer", LevelType::COMBAT, false, false, true, true},
        {"walking character is stopped, then walks on", LevelType::COMBAT, true, false, true, true},
        {"attacking character is stopped and stays", LevelType::COMBAT, true, true, true, false},
        {"outside combat levels nobody is stopped or walked on", LevelType::ESCAPE, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level_->type = c.type;
        Police* officer = SpawnPolice("Police_Hand", {0, 0, 0});
        officer->attackRange = 0.1f;
        // Starts 40 units away, outside the trigger, so the flags below can be set before any
        // contact. Moving it to 2 then starts the contact under known conditions.
        Character* target = AddCharacter("Target", {40, 0, 0}, true);
        target->IsRescued = true;
        Step(1);
        target->allowMoving = c.walking;
        target->_isAttacking = c.attacking;
        target->defaultSpeed = 0;  // walks in place, so the contact is the only change
        target->transform().SetPosition({2, 0, 0});
        Step(2);
        EXPECT_EQ(officer->chasingTarget.get(), target->gameObject()) << "chosen in any level";
        EXPECT_TRUE(officer->_shouldChasingCharacter);
        EXPECT_EQ(target->istargeted, c.targeted);
        // In a combat level the table decides. Elsewhere the flag must keep its starting value:
        // the ESCAPE case starts with false, so false || (true && false) expects false.
        EXPECT_EQ(target->allowMoving, c.walksAfter || (c.type != LevelType::COMBAT && c.walking));

        // A second character in the trigger is not chosen; the lasting contact keeps walking the
        // officer's target on in a combat level.
        Character* other = AddCharacter("Other", {2.5f, 0, 0}, true);
        other->IsRescued = true;
        // Both flags are reset so that a true value afterwards can come only from the lasting
        // contact. The character that was attacking is now free to walk on too, so all three
        // combat cases expect true.
        target->_isAttacking = false;
        target->allowMoving = false;
        Step(2);
        EXPECT_EQ(officer->chasingTarget.get(), target->gameObject());
        EXPECT_FALSE(other->istargeted);
        EXPECT_EQ(target->allowMoving, c.type == LevelType::COMBAT);
        // Every case uses the same coordinates, so an officer left behind would also see the next
        // target.
        for (eng::GameObject* o : {officer->gameObject(), target->gameObject(), other->gameObject()})
            eng::DestroyImmediate(o);
    }
}

TEST_F(PoliceTest, CombatLevelPairsFightToTheEndAndTheLastOfficerOutlivesTheLastCharacter) {
    // Two officers and two characters from their templates, one pair after the other, through
    // the animation events of their clips: the first exchange kills both of its parties, the
    // second officer survives its exchange (fewer than two rescued characters are left) and the
    // level is lost when the last character dies.
    level_->type = LevelType::COMBAT;
    // Uses the full template instead of AddCharacter, since the character must strike back through
    // the animation events of its own clips.
    auto spawnCharacter = [&](eng::Vec3 at) {
        auto tpl = eng::Resources::LoadTemplate("Companion");
        EXPECT_TRUE(tpl);
        eng::GameObject* obj = eng::Instantiate(tpl.get(), root_);
        obj->transform().SetPosition(at);
        obj->GetComponent<eng::Rigidbody2D>()->gravityScale = 0;
        auto* c = obj->GetComponent<Character>();
        c->IsRescued = true;
        // Faces right, towards the officers, who stand at higher x than their characters: -3
        // against 0 and 35 against 40.
        c->currentMovingDirection = MovingDirection::RIGHT;
        return c;
    };
    Police* first = SpawnPolice("Police_Hand", {0, 0, 0});
    Police* second = SpawnPolice("Police_Hand", {40, 0, 0});
    Character* a = spawnCharacter({-3, 0, 0});
    Character* b = spawnCharacter({35, 0, 0});  // outside the second officer's sight at first
    level_->policesInTargetCombat = {first, second};
    Step(2);
    // Both characters sign up with the level during the frames above. The combat list is set after
    // that.
    ASSERT_EQ(level_->charactersInThisLevel.size(), 2u);
    level_->charactersInTargetCombat = {a, b};
    eng::Log::ClearCapture();

    a->OnChangeMovingDirection(MovingDirection::RIGHT, true);
    GameSeconds(6);
    EXPECT_EQ(CountLines("ATTACK FROM POLICE"), 1);
    EXPECT_EQ(CountLines("ATTACK FROM CHARACTER"), 1) << "the target fights back";
    EXPECT_FALSE(first->IsLiving());
    EXPECT_FALSE(a->IsLiving());
    EXPECT_EQ(CountLines("OnOnePoliceDeath 1"), 1);
    EXPECT_FALSE(a->gameObject()->activeSelf()) << "in a combat level the body goes after its death clip";
    // The second character still lives, so the level must go on. If it had ended here, the second
    // fight below could not take place.
    ASSERT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);

    b->OnChangeMovingDirection(MovingDirection::RIGHT, true);
    GameSeconds(6);
    // The log is not cleared between the fights, so this is the total: one attack from each
    // officer.
    EXPECT_EQ(CountLines("ATTACK FROM POLICE"), 2);
    EXPECT_FALSE(b->IsLiving());
    EXPECT_TRUE(second->IsLiving()) << "the last officer outlives a lone character";
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::STOP);
    EXPECT_TRUE(eng::Log::Contains("EndGame LOSE"));
    EXPECT_FALSE(eng::Log::Contains("EndGame WIN"));
}

TEST_F(PoliceTest, StopMovingEndsTheChase) {
    Police* officer = SpawnPolice("Police_Hand", {0, 0, 0});
    officer->attackRange = 0.1f;
    AddCharacter("Target", {3, 0, 0}, true);
    Step(3);
    ASSERT_TRUE(officer->_shouldChasingCharacter);
    officer->StopMoving();
    // StopMoving is not relied on to brake the body. With the speed set to 0 by hand, any speed
    // found three frames later would come from a resumed chase, although the target still stands
    // where it was first seen.
    officer->_rigid()->SetVelocity({0, 0});
    Step(3);
    EXPECT_FALSE(officer->_shouldChasingCharacter);
    EXPECT_NEAR(officer->_rigid()->velocity().x, 0, 1e-4f);
}

}  // namespace
