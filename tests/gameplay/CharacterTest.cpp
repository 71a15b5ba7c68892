/*
 * Drives a character built from the game's outfit template through preparation, walking, falling,
 * rescue, fights, jobs, death and victory. The fixture builds a new world and idle managers for a
 * test, and the cases then call the character's handlers by hand or advance the world in fixed
 * steps. Results are read from the character's fields, the name of the playing clip, the level's
 * lists and the captured log, where reports and sounds leave lines to count. A character has no
 * model until its first frame, so clip and facing checks come after at least one tick.
 */
#include "gameplay/Character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/Random.h"
#include "engine/prefs/Prefs.h"
#include "gameplay/AnimationHandler.h"
#include "gameplay/CharacterOutfit.h"
#include "gameplay/DeathZone.h"
#include "gameplay/Ground.h"
#include "gameplay/GroundChecking.h"
#include "gameplay/PinNormal.h"
#include "tests/support/FreshState.h"
#include "tests/support/IdleManagers.h"

namespace {

using eng::GameObject;
using eng::Vec3;

// One frame of the tests. Distances are worked out from it: speed 5 moves a character 5 * 0.02 =
// 0.1 in a frame.
constexpr float kStep = 0.02f;

// Adds the comparison itself, true counting as 1, over the captured log.
int ErrorLines() {
    int n = 0;
    for (const auto& line : eng::Log::Captured())
        n += line.level == eng::LogLevel::Error;
    return n;
}

// Counts lines that contain the text, so two hits in one line count once. The totals run on
// through a test: a later check includes the lines of the earlier steps.
int CountLines(const std::string& needle) {
    int n = 0;
    for (const auto& line : eng::Log::Captured())
        n += line.text.find(needle) != std::string::npos;
    return n;
}

// Stands in for an officer or a chest on a model's parent: records the messages it receives.
class RelayReceiver : public eng::Component {
    ENG_COMPONENT(RelayReceiver)
    std::string received;
    // The handlers append their name and a space to one string, so a single comparison checks
    // which messages came, how often and in what order.
    void OnAttackDone() { received += "AttackDone "; }
    void OnAttackCompleted() { received += "AttackCompleted "; }
    void OnDeathComplete() { received += "DeathComplete "; }
    void OnOpenChestCompleted() { received += "OpenChestCompleted "; }
    void OnOpenChestDone() { received += "OpenChestDone "; }
};
ENG_MESSAGE(RelayReceiver, OnAttackDone);
ENG_MESSAGE(RelayReceiver, OnAttackCompleted);
ENG_MESSAGE(RelayReceiver, OnDeathComplete);
ENG_MESSAGE(RelayReceiver, OnOpenChestCompleted);
ENG_MESSAGE(RelayReceiver, OnOpenChestDone);

// A level in play with the game's managers registered but idle (their own hooks do not run).
// Characters come from the real outfit template, so their model, controller and clip events are
// the game's own.
class CharacterTest : public ::testing::Test {
protected:
    // The order matters: state left by an earlier test is cleared first, the random generator is
    // seeded before anything can draw from it, and the world exists before the managers are
    // started. The seed makes random picks repeat from run to run.
    void SetUp() override {
        Reset();
        eng::Random::Seed(7);
        world_ = std::make_unique<eng::World>();
        const testsupport::IdleManagers m = testsupport::StartIdleManagers();
        gm_ = m.gm;
        levelObject_ = m.levelObject;
        level_ = m.level;
    }
    // The world goes before the managers are reset. gm_, levelObject_ and level_ are plain
    // pointers that own nothing, so they must not be used after this.
    void TearDown() override {
        world_.reset();
        Reset();
    }
    static void Reset() { testsupport::ResetManagers(); }

    // An outfit in the level; `simulated` false keeps its body out of physics (no gravity), for
    // tests that drive contacts by hand.
    Character* Spawn(Vec3 at, bool simulated = false, bool firstFrame = true) {
        auto original = eng::Resources::LoadTemplate("MainCharacter_1");
        EXPECT_TRUE(original);
        GameObject* obj = eng::Instantiate(original.get(), at, eng::Quat::Identity(), levelObject_);
        auto* c = obj->GetComponent<Character>();
        // Set before the first frame, so a body without physics does not take even one step of
        // gravity.
        c->GetComponent<eng::Rigidbody2D>()->SetSimulated(simulated);
        // Skipping the frame returns the character as it is right after creation, with Anim()
        // still null.
        if (firstFrame) Frame();
        return c;
    }
    // A companion: tagged "PlayerMate", tied, with a rescue trigger.
    Character* SpawnTiedMate(Vec3 at) {
        // Remembered because creating the copy below overwrites the level's main character; it is
        // put back before the frame runs.
        Character* main = level_->mainCharacter.get();
        auto original = eng::Resources::LoadTemplate("MainCharacter_1");
        GameObject* obj = eng::Instantiate(original.get(), at, eng::Quat::Identity(), levelObject_);
        obj->SetTag("PlayerMate");
        auto* c = obj->GetComponent<Character>();
        c->IsMainCharacter = false;
        // The tied state is set before the first frame, so the preparation done there already sees
        // a companion that needs rescuing.
        c->IsRescued = false;
        c->allowMovingAtStart = false;
        // The way the companion walks once it is freed, chosen opposite to the hero's RIGHT in the
        // rescue test so that the two directions can't be confused.
        c->currentMovingDirection = MovingDirection::LEFT;
        c->GetComponent<eng::Rigidbody2D>()->SetSimulated(false);
        // The rescue trigger sits on a child object, so it can be switched off while the companion
        // itself stays active.
        GameObject* rescue = GameObject::Create("Rescue", obj);
        auto* box = rescue->AddComponent<eng::BoxCollider2D>();
        box->isTrigger = true;
        c->rescueCollider = box;
        level_->mainCharacter = main;  // the copy claimed the level on creation
        Frame();
        return c;
    }
    // A static box 0.4 high centred on the given point, so its top is 0.2 above it: a floor at y =
    // 1 carries a character at 1.2.
    GameObject* Floor(Vec3 at, float width) {
        GameObject* floor = GameObject::Create("Floor", levelObject_);
        floor->SetTag("Ground");
        floor->transform().SetPosition(at);
        floor->AddComponent<eng::Rigidbody2D>()->bodyType = eng::RigidbodyType2D::Static;
        floor->AddComponent<eng::BoxCollider2D>()->size = {width, 0.4f};
        return floor;
    }
    // The collider is meant to be passed straight to a trigger handler. Its name and tag matter,
    // since handlers tell pins, bricks and ground apart by them.
    eng::Collider2D* Trigger(const std::string& name, const std::string& tag = "Untagged") {
        GameObject* obj = GameObject::Create(name, levelObject_);
        obj->SetTag(tag);
        auto* box = obj->AddComponent<eng::BoxCollider2D>();
        box->isTrigger = true;
        return box;
    }
    // Needs a cached model, so the character must have had its first frame.
    static std::string Clip(const Character* c) { return c->Anim()->CurrentClipName(); }
    // Turns the model's forward axis, +z, into world space: x is -1 when it faces left and 1 when
    // it faces right.
    static Vec3 Facing(const Character* c) { return c->Anim()->transform().rotation() * Vec3{0, 0, 1}; }

    void Frame() { world_->Tick(kStep); }
    // Runs whole frames, rounding up: 0.05 s gives three. The small margin keeps rounding in the
    // sum from adding a frame, so 0.1 s gives five and not six.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kStep)
            Frame();
    }

    std::unique_ptr<eng::World> world_;
    GameManager* gm_ = nullptr;
    GameObject* levelObject_ = nullptr;
    Level* level_ = nullptr;
};

TEST_F(CharacterTest, PreparedBeforeAndOnItsFirstFrame) {
    Character* hero = Spawn({0, 0, 0}, false, false);
    ASSERT_EQ(level_->mainCharacter.get(), hero);
    // Switched on so that the checks below mean something: preparing alone must not set the
    // character walking, even when it may move at the start.
    hero->allowMovingAtStart = true;
    // Prepared at once, as the level manager does: no model yet, the "idle" step is skipped.
    hero->OnPrepareGame();
    EXPECT_FALSE(hero->allowMoving);
    EXPECT_EQ(hero->Anim(), nullptr);
    EXPECT_EQ(level_->charactersInThisLevel.size(), 1u);
    EXPECT_FALSE(hero->baseballBat->activeSelf());

    Frame();  // the first frame caches the model and prepares again
    ASSERT_NE(hero->Anim(), nullptr);
    EXPECT_FALSE(hero->allowMoving);
    // Prepared twice by now, yet still listed once: preparing again must not add a duplicate.
    EXPECT_EQ(level_->charactersInThisLevel.size(), 1u);
    EXPECT_GE(*hero->targetRunAnim, 0);
    EXPECT_LE(*hero->targetRunAnim, 4);
    EXPECT_EQ(Clip(hero), "Idle");

    // A tied companion shows its rope and plays the tying animation.
    Character* mate = SpawnTiedMate({2, 0, 0});
    Frame();
    EXPECT_EQ(Clip(mate), "Tied");
    EXPECT_TRUE(mate->rope->activeSelf());
    // Long enough for the tying clip to end and hand over to its loop.
    Run(0.4f);
    EXPECT_EQ(Clip(mate), "TiedLoop");
    EXPECT_EQ(level_->mainCharacter.get(), hero);
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(CharacterTest, WalksAtItsSpeedAndAreasMultiplyIt) {
    Character* hero = Spawn({0, 0, 0});
    hero->defaultSpeed = 5;
    const struct {
        MovingDirection direction;
        float dx;
    } cases[] = {
        {MovingDirection::LEFT, -0.1f}, {MovingDirection::RIGHT, 0.1f}, {MovingDirection::NONE, 0.1f}};
    // A frame at speed 5 covers 0.1. NONE is no standstill here: with moving allowed it walks
    // towards +x like RIGHT.
    for (const auto& c : cases) {
        hero->OnChangeMovingDirection(c.direction, true);
        const float x = hero->transform().position().x;
        Frame();
        EXPECT_NEAR(hero->transform().position().x - x, c.dx, 1e-4f) << ToString(c.direction);
    }
    // The combat area stops the character and multiplies its speed by 1.75, so it has to be
    // started again before the step can be measured: 5 * 1.75 * 0.02 = 0.175.
    hero->OnEnterCombatArea();
    EXPECT_FALSE(hero->allowMoving);
    hero->StartMoving();
    float x = hero->transform().position().x;
    Frame();
    EXPECT_NEAR(hero->transform().position().x - x, 0.175f, 1e-4f);

    hero->OnEnterTargetCarArea();
    // The factors build up in defaultSpeed itself: 8.75 from the combat area times 1.5 gives
    // 13.125.
    EXPECT_FLOAT_EQ(hero->defaultSpeed, 5 * 1.75f * 1.5f);
    gm_->currentGameState = GameState::PREPARE;  // no walking outside play
    x = hero->transform().position().x;
    Frame();
    EXPECT_FLOAT_EQ(hero->transform().position().x, x);
}

TEST_F(CharacterTest, DirectionChangesTurnTheModelAndPickTheAnimation) {
    Character* hero = Spawn({0, 0, 0});
    hero->OnChangeMovingDirection(MovingDirection::LEFT, true);
    // Ten frames, enough for both the turn and the change of clip to finish before they are
    // compared.
    Run(0.2f);
    EXPECT_EQ(Clip(hero), "Run_1");
    EXPECT_NEAR(Facing(hero).x, -1, 1e-3f);

    // The second argument says whether to walk after turning. With false the model still turns
    // right, but the character stops and goes idle.
    hero->OnChangeMovingDirection(MovingDirection::RIGHT, false);
    Run(0.2f);
    EXPECT_EQ(Clip(hero), "Idle");
    EXPECT_NEAR(Facing(hero).x, 1, 1e-3f);
    EXPECT_FALSE(hero->allowMoving);

    // NONE: walking on towards +x, no trigger and no turn.
    hero->OnChangeMovingDirection(MovingDirection::NONE, true);
    Run(0.2f);
    EXPECT_EQ(Clip(hero), "Idle");
    EXPECT_NEAR(Facing(hero).x, 1, 1e-3f);
    EXPECT_TRUE(hero->allowMoving);

    // Ignored once play has stopped, for a tied character and for a dead one.
    gm_->currentGameState = GameState::STOP;
    hero->OnChangeMovingDirection(MovingDirection::LEFT, false);
    EXPECT_EQ(hero->currentMovingDirection, MovingDirection::NONE);
    gm_->currentGameState = GameState::PLAYING;
    Character* mate = SpawnTiedMate({3, 0, 0});
    mate->OnChangeMovingDirection(MovingDirection::RIGHT, true);
    EXPECT_FALSE(mate->allowMoving);
    hero->OnDeath(0);
    hero->OnChangeMovingDirection(MovingDirection::LEFT, true);
    // The NONE order had left the hero walking, so this needs both: death stops it, and the order
    // given afterwards does not start it again.
    EXPECT_FALSE(hero->allowMoving);
}

TEST_F(CharacterTest, PinsSteerOrStopTheCharacterThatTouchesThem) {
    Character* hero = Spawn({0, 0, 0});
    // Builds a pin with the given settings and returns its collider, ready to hand to the
    // character as if the two had touched.
    auto pin = [&](const std::string& name, bool stop, MovingDirection dir) {
        eng::Collider2D* box = Trigger(name);
        auto* p = box->gameObject()->AddComponent<PinNormal>();
        p->forceStopMovingCharacter = stop;
        p->forceMovingDirection = dir;
        return box;
    };
    hero->OnTriggerBegin2D(pin("Pin (1)", false, MovingDirection::RIGHT));
    EXPECT_TRUE(hero->allowMoving);
    EXPECT_EQ(hero->currentMovingDirection, MovingDirection::RIGHT);
    Run(0.2f);
    EXPECT_EQ(Clip(hero), "Run_1");

    // Stopping takes priority: the pin also names a direction, but the character does not walk off
    // to the left.
    hero->OnTriggerBegin2D(pin("Pin (2)", true, MovingDirection::LEFT));
    EXPECT_FALSE(hero->allowMoving);
    Run(0.2f);
    EXPECT_EQ(Clip(hero), "Idle");
    // A stop pin sets "idle" on a standing character too.
    hero->Anim()->Play("Push");
    hero->OnTriggerBegin2D(pin("Pin (3)", true, MovingDirection::NONE));
    Frame();
    EXPECT_EQ(Clip(hero), "Idle");
    // A name without "Pin" is no pin.
    hero->OnTriggerBegin2D(pin("Wall", false, MovingDirection::LEFT));
    // The object carries the same component and would start a walk to the left, so a hero that
    // stays put shows that the name decides.
    EXPECT_FALSE(hero->allowMoving);
}

TEST_F(CharacterTest, RunRestartsOnLandingAndFallingStartsOffAPin) {
    // The lower floor's top is at -0.8 and the ledge's at 1.2. It is also wider than the ledge,
    // which leaves room for the walk to the right after landing.
    Floor({0, -1, 0}, 6);
    GameObject* ledge = Floor({0, 1, 0}, 2);
    Character* hero = Spawn({0, 2.0f, 0}, true);  // just above the ledge: the robber is 1.5 tall
    Run(0.3f);                                    // settles on the ledge
    ASSERT_TRUE(hero->isOnGound);
    hero->OnChangeMovingDirection(MovingDirection::RIGHT, false);
    // Set directly instead of passing true above, so no order to run goes out with it and the clip
    // has to come from the ground sensor.
    hero->allowMoving = true;
    Run(0.1f);
    EXPECT_EQ(Clip(hero), "Run_1");  // the sensor starts the run on ground
    hero->allowMoving = false;

    ledge->SetActive(false);  // the floor goes away
    // Ground is lost at once, but the fall is judged after a delay: at 0.08 s the run still plays,
    // and 0.1 s later the falling clip does.
    Run(0.08f);
    EXPECT_FALSE(hero->isOnGound);
    EXPECT_EQ(Clip(hero), "Run_1");
    Run(0.1f);
    EXPECT_EQ(Clip(hero), "Falling");
    hero->allowMoving = true;
    Run(1.0f);  // lands on the lower floor
    EXPECT_TRUE(hero->isOnGound);
    EXPECT_EQ(Clip(hero), "Run_1");
    EXPECT_LT(hero->transform().position().y, 0);
}

TEST_F(CharacterTest, ShortOrFlatLossOfGroundIsNoFall) {
    Character* hero = Spawn({0, 0, 0});
    auto* sensor = hero->GetComponentInChildren<GroundChecking>();
    ASSERT_TRUE(sensor);
    eng::Collider2D* floor = Trigger("Floor", "Ground");
    // Has no ground tag; its name alone makes it count as ground.
    eng::Collider2D* main = Trigger("MainCollider_7");
    EXPECT_TRUE(GroundChecking::IsGround(main));

    // A step between two pins: back on ground before the check.
    sensor->OnTriggerEnd2D(floor);
    // A drop of 0.2 is far beyond the 0.01 limit, so what prevents the fall here is the new
    // contact after 0.06 s.
    hero->transform().Translate({0, -0.2f, 0});
    Run(0.06f);
    sensor->OnTriggerBegin2D(main);
    Run(0.1f);
    EXPECT_EQ(Clip(hero), "Idle");
    // Off the ground moving down by no more than 0.01.
    sensor->OnTriggerEnd2D(floor);
    hero->transform().Translate({0, -0.008f, 0});
    Run(0.2f);
    EXPECT_EQ(Clip(hero), "Idle");
    // Moving down, not back: falling.
    sensor->OnTriggerEnd2D(floor);
    hero->transform().Translate({0, -0.05f, 0});
    Run(0.2f);
    EXPECT_EQ(Clip(hero), "Falling");
}

TEST_F(CharacterTest, MainCharacterFreesATiedCompanion) {
    Character* hero = Spawn({0, 0, 0});
    hero->OnChangeMovingDirection(MovingDirection::RIGHT, true);
    Character* mate = SpawnTiedMate({1, 0, 0});
    eng::Collider2D* heroBody = hero->GetComponent<eng::Collider2D>();
    GameObject* rescue = mate->rescueCollider->gameObject();

    // A dead main character frees nobody.
    hero->state = LivingObjectState::DEATH;
    mate->OnTriggerBegin2D(heroBody);
    EXPECT_FALSE(mate->IsRescued);
    EXPECT_TRUE(rescue->activeSelf());
    hero->state = LivingObjectState::LIVING;

    // Contact frees the companion and switches its rescue trigger off at once. The rope and both
    // walks follow later, on a timer.
    mate->OnTriggerBegin2D(heroBody);
    EXPECT_TRUE(mate->IsRescued);
    EXPECT_FALSE(rescue->activeSelf());
    EXPECT_EQ(CountLines("RESCUED"), 1);
    mate->OnTriggerBegin2D(heroBody);  // the rescue trigger is gone
    EXPECT_EQ(CountLines("RESCUED"), 1);

    // The hero walks on for a moment after the contact: still moving at 0.16 s, stopped and
    // playing the rescue clip by 0.22 s.
    Run(0.16f);
    EXPECT_TRUE(hero->allowMoving);
    Run(0.06f);
    EXPECT_FALSE(hero->allowMoving);
    EXPECT_EQ(Clip(hero), "Saving");
    EXPECT_TRUE(mate->rope->activeSelf());
    Run(0.8f);
    EXPECT_FALSE(mate->rope->activeSelf());
    EXPECT_TRUE(hero->allowMoving);
    EXPECT_TRUE(mate->allowMoving);
    // The pause does not change the directions: the hero resumes to the right, and the companion
    // sets off in its own direction, left.
    EXPECT_EQ(hero->currentMovingDirection, MovingDirection::RIGHT);
    EXPECT_EQ(mate->currentMovingDirection, MovingDirection::LEFT);
    EXPECT_EQ(Clip(mate), "Run_1");
}

TEST_F(CharacterTest, EveryDeathRepeatsTriggerReportAndSound) {
    Character* hero = Spawn({0, 0, 0});
    hero->OnChangeMovingDirection(MovingDirection::LEFT, true);
    Character* mate = Spawn({3, 0, 0});
    // Spawning the second character made it the level's main one, so the role is given back to the
    // hero.
    level_->mainCharacter = hero;
    mate->IsMainCharacter = false;

    // A kill zone to the right gives death 1; one to the left gives death 0.
    GameObject* zone = GameObject::Create("Zone", levelObject_);
    zone->transform().SetPosition({1, 0, 0});
    auto* kill = zone->AddComponent<DeathZone>();
    kill->OnTriggerBegin2D(hero->GetComponent<eng::Collider2D>());
    EXPECT_EQ(hero->state, LivingObjectState::DEATH);
    EXPECT_FALSE(hero->allowMoving);
    Run(0.1f);
    EXPECT_EQ(Clip(hero), "Death_1");
    kill->OnTriggerBegin2D(mate->GetComponent<eng::Collider2D>());
    Run(0.1f);
    EXPECT_EQ(Clip(mate), "Death_0");
    EXPECT_EQ(CountLines("DIE_BY_THORN_TRAP"), 2);
    EXPECT_EQ(gm_->currentGameState, GameState::STOP);  // nobody left

    kill->OnTriggerBegin2D(hero->GetComponent<eng::Collider2D>());  // zones skip the dead
    EXPECT_EQ(CountLines("DIE_BY_THORN_TRAP"), 2);
    // OnDeath does not check for an earlier death: it reports again and replaces the clip, here
    // Death_1 by Death_0.
    hero->OnDeath(0);  // a trap does not
    EXPECT_EQ(CountLines("DIE_BY_THORN_TRAP"), 3);
    Run(0.1f);
    EXPECT_EQ(Clip(hero), "Death_0");

    // The end of the death clip leaves the body in an escape level.
    Run(0.8f);
    // There were three deaths, but the hero's first clip was replaced after about 0.2 s, before
    // its end event, so two endings are the least to expect.
    EXPECT_GE(CountLines("OnDeathCompleted"), 2);
    EXPECT_TRUE(hero->gameObject()->activeSelf());
}

TEST_F(CharacterTest, FightingBackInACombatLevelEndsInDeath) {
    level_->type = LevelType::COMBAT;
    Character* hero = Spawn({0, 0, 0});
    hero->OnChangeMovingDirection(MovingDirection::RIGHT, true);
    hero->OnAttack();
    // A second attack during the fight is ignored, so the report and the hit sound are logged
    // once.
    hero->OnAttack();
    EXPECT_EQ(CountLines("ATTACK FROM CHARACTER"), 1);
    EXPECT_FALSE(hero->allowMoving);
    hero->StartMoving();  // no walking while fighting
    EXPECT_FALSE(hero->allowMoving);
    EXPECT_EQ(CountLines("POLICE_HIT"), 1);
    Run(0.1f);
    EXPECT_EQ(Clip(hero), "Attack");

    // With the 0.1 s before, this reaches 0.44 s into the fight. The event on the clip, not the
    // call to OnAttack, is what kills the character and switches off its body and ground sensor
    // colliders.
    Run(0.34f);  // the hit event of the attack clip
    EXPECT_EQ(CountLines("CHARACTER ATTACK DONE"), 1);
    EXPECT_EQ(hero->state, LivingObjectState::DEATH);
    EXPECT_FALSE(hero->GetComponent<eng::Collider2D>()->enabled());
    EXPECT_FALSE(hero->GetComponentInChildren<GroundChecking>()->GetComponent<eng::Collider2D>()->enabled());
    EXPECT_EQ(CountLines("DIE_BY_THORN_TRAP"), 1);
    Run(0.9f);  // the death clip ends: the body goes in a combat level
    EXPECT_FALSE(hero->gameObject()->activeSelf());

    // Outside combat levels an attacked character only stops.
    level_->type = LevelType::ESCAPE;
    Character* other = Spawn({3, 0, 0});
    other->OnChangeMovingDirection(MovingDirection::LEFT, true);
    other->OnAttack();
    EXPECT_FALSE(other->allowMoving);
    EXPECT_TRUE(other->IsLiving());
    other->OnAttackCompleted();
    // The count covers the whole test, so it also shows that the hero's fight above ended in death
    // without this report.
    EXPECT_EQ(CountLines("CHARACTER ATTACK COMPLETED"), 0);
}

TEST_F(CharacterTest, BrickEntryTakesTheNextJobPlaceOnce) {
    level_->type = LevelType::POWER;
    // More than the one character here, so its arrival does not complete the job.
    level_->requireCharacterAmountToCompleteJobPower = 5;
    GameObject* place = GameObject::Create("Place", levelObject_);
    place->transform().SetPosition({1, 0, 0});
    level_->targetPositionsWhileDoingTargetPower.emplace_back(place);
    Character* hero = Spawn({0, 0, 0});
    hero->OnChangeMovingDirection(MovingDirection::RIGHT, false);
    hero->defaultSpeed = 2;

    // Two of the character's colliders in one brick count as one entry.
    eng::Collider2D* brick = Trigger("Brick", "BreakableBrick");
    hero->OnTriggerBegin2D(brick);
    hero->OnTriggerBegin2D(brick);
    EXPECT_TRUE(hero->allowMoving);
    EXPECT_TRUE(hero->isInTargetPowerArea);
    // One entry multiplies the speed by 1.5, from 2 to 3; counting both colliders would give 4.5.
    EXPECT_FLOAT_EQ(hero->defaultSpeed, 3);
    EXPECT_EQ(hero->targetPositionWhileDoingTargetPower->get(), place);
    // The place leaves the level's list when it is taken, so the next character can't be sent to
    // the same spot.
    EXPECT_TRUE(level_->targetPositionsWhileDoingTargetPower.empty());

    Run(0.2f);  // 0.4 from the place: still walking
    EXPECT_TRUE(hero->allowMoving);
    // After 0.3 s at speed 3 the hero would be 0.9 along, 0.1 from the place. It has come close
    // enough by then, stops and joins the job's list.
    Run(0.1f);
    EXPECT_FALSE(hero->allowMoving);
    EXPECT_FALSE(hero->isInTargetPowerArea);
    EXPECT_EQ(level_->charactersDoingJobPower.size(), 1u);
    Run(0.1f);
    EXPECT_EQ(Clip(hero), "Push");

    // Out and in again with no place left: faster, but no place to stop at.
    hero->OnTriggerEnd2D(brick);
    hero->OnTriggerEnd2D(brick);
    hero->OnTriggerBegin2D(brick);
    // The earlier factor is kept on leaving, so the second entry gives 3 * 1.5 = 4.5.
    EXPECT_FLOAT_EQ(hero->defaultSpeed, 4.5f);
    EXPECT_TRUE(hero->isInTargetPowerArea);
    EXPECT_FALSE(hero->targetPositionWhileDoingTargetPower->get());
}

TEST_F(CharacterTest, WinCelebrationStartsOnceWithinASecond) {
    Character* hero = Spawn({0, 0, 0});
    Character* mate = Spawn({2, 0, 0});
    Character* dead = Spawn({4, 0, 0});
    hero->OnChangeMovingDirection(MovingDirection::LEFT, true);
    dead->OnDeath(0);
    gm_->currentGameState = GameState::STOP;
    for (Character* c : {hero, mate, dead})
        c->OnEndGame(EndGameType::WIN);
    EXPECT_FALSE(hero->allowMoving);
    // A dead character gets no celebration sequence, which is why it still lies in its death clip
    // at the end.
    EXPECT_FALSE(*dead->endgameThread);
    // Kept to compare identity: a second win must leave the running sequence in place and not
    // start a new one.
    const eng::SequencePtr first = *hero->endgameThread;
    hero->OnEndGame(EndGameType::WIN);
    EXPECT_EQ(*hero->endgameThread, first);
    // A loss reported after the win changes nothing either; the mate still celebrates below.
    mate->OnEndGame(EndGameType::LOSE);

    // The start is delayed by up to a second, and the extra 0.06 s gives the clip a few frames to
    // change.
    Run(1.06f);
    EXPECT_EQ(Clip(hero), "Victory");
    EXPECT_EQ(Clip(mate), "Victory");
    EXPECT_EQ(Clip(dead), "Death_0");
}

TEST_F(CharacterTest, SteeringZoneAndOutfitRope) {
    Character* hero = Spawn({0, 0, 0});
    GameObject* zoneObject = GameObject::Create("Zone", levelObject_);
    // Used with its default settings first: they let the character walk and give it the direction
    // NONE.
    auto* zone = zoneObject->AddComponent<Ground>();
    eng::Collider2D* body = hero->GetComponent<eng::Collider2D>();
    gm_->currentGameState = GameState::PREPARE;
    zone->OnTriggerBegin2D(body);
    EXPECT_FALSE(hero->allowMoving);  // only during play
    gm_->currentGameState = GameState::PLAYING;
    zone->OnTriggerBegin2D(body);
    EXPECT_TRUE(hero->allowMoving);
    EXPECT_EQ(hero->currentMovingDirection, MovingDirection::NONE);
    zone->forceMovingDirection = MovingDirection::LEFT;
    // The zone now turns the character and also stops the walk it started a moment ago.
    zone->allowMovingAfterChangingDirection = false;
    zone->OnTriggerBegin2D(body);
    EXPECT_FALSE(hero->allowMoving);
    EXPECT_EQ(hero->currentMovingDirection, MovingDirection::LEFT);

    auto* outfit = hero->GetComponentInChildren<CharacterOutfit>();
    ASSERT_TRUE(outfit && outfit->rope);
    EXPECT_FALSE(outfit->rope->activeSelf());
    outfit->OnBeingTied();
    EXPECT_TRUE(outfit->rope->activeSelf());
}

TEST_F(CharacterTest, ModelEventsGoToTheParentByTheModelsTag) {
    // The expected text follows the order of the calls in the loop, so a message that is missing,
    // doubled or out of order fails the comparison.
    const struct {
        const char* tag;
        const char* expected;
    } cases[] = {
        {"Police", "AttackDone AttackCompleted DeathComplete OpenChestCompleted OpenChestDone "},
        {"Untagged", "OpenChestCompleted OpenChestDone "},  // chest events need no tag
        {"Player", "OpenChestCompleted OpenChestDone "},    // a character's parent is called directly
    };
    for (const auto& c : cases) {
        GameObject* parent = GameObject::Create("Parent", levelObject_);
        auto* receiver = parent->AddComponent<RelayReceiver>();
        GameObject* model = GameObject::Create("Model", parent);
        model->SetTag(c.tag);
        auto* relay = model->AddComponent<AnimationHandler>();
        relay->OnAttackDone();
        relay->OnAttackCompleted();
        // The name changes on the way: the model's OnDeathCompleted arrives at the parent as
        // OnDeathComplete.
        relay->OnDeathCompleted();
        relay->OnOpenChestCompleted();
        relay->OnOpenChestDone();
        EXPECT_EQ(receiver->received, c.expected) << c.tag;
    }
    // One line for each of the three models, so the event is logged whether or not its tag lets it
    // through to the parent.
    EXPECT_EQ(CountLines("OnAttackCompleted"), 3);
    EXPECT_EQ(CountLines("OnDeathCompleted"), 3);

    // A character model relays to the character on its parent.
    level_->type = LevelType::COMBAT;
    // Spawned with physics on, so that the check for a body out of physics after death can fail.
    Character* hero = Spawn({0, 0, 0}, true);
    auto* relay = hero->GetComponentInChildren<AnimationHandler>();
    ASSERT_TRUE(relay);
    // No attack was started first: in a combat level the hit event alone is enough to end in
    // death.
    relay->OnAttackDone();
    EXPECT_EQ(hero->state, LivingObjectState::DEATH);
    EXPECT_FALSE(hero->GetComponent<eng::Rigidbody2D>()->simulated);
    relay->OnDeathCompleted();
    EXPECT_FALSE(hero->gameObject()->activeSelf());
}

}  // namespace
