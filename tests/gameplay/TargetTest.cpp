// The goals of a level: the getaway car, the captive girl, the door, the bonus chest and the
// combat area, played in the gameplay scene with characters of the test's own.
#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <algorithm>
#include <functional>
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
#include "engine/core/Messages.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "gameplay/BreakbleBrick.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"
#include "gameplay/TargetCar.h"
#include "gameplay/TargetChest.h"
#include "gameplay/TargetCombat.h"
#include "gameplay/TargetGirl.h"
#include "gameplay/TargetPower.h"

namespace {

// Exact match on the clip name; it says nothing about how often or in what order clips played.
bool Played(const std::vector<std::string>& played, const std::string& clip) {
    return std::find(played.begin(), played.end(), clip) != played.end();
}

// The gameplay scene in play, with an empty level of the test's own as the current level.
class TargetTest : public PlayingLevelTest {
protected:
    // A failed ASSERT in the base SetUp only leaves that function, so HasFatalFailure is tested
    // before world_ is used. One frame is then run and its sounds and log lines are thrown away:
    // without that, clips or "EndGame" lines from the setup could satisfy checks meant for the
    // test's own events.
    void SetUp() override {
        PlayingLevelTest::SetUp();
        if (HasFatalFailure()) return;
        world_->Tick(kFrame);
        eng::Audio::DrainPlayed();
        eng::Log::ClearCapture();
    }

    // The audio queue is drained after each frame and appended to played_, so a clip started by a
    // direct call such as girl->OnDeath() shows up in played_ only after the next Step.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            world_->Tick(kFrame);
            const auto now = eng::Audio::DrainPlayed();
            played_.insert(played_.end(), now.begin(), now.end());
        }
    }
    // Game seconds at the time scale in force.
    void GameSeconds(float s) { Step(static_cast<int>(s / (kFrame * eng::Time::timeScale()) + 0.5f)); }
    // Steps until `done` holds; the game seconds it took, or -1 after `limit` game seconds.
    float Until(const std::function<bool()>& done, float limit = 5) {
        // The condition is tested before the first step, so 0 is a valid result when it already
        // holds; callers therefore assert >= 0 and not > 0. The time scale is read again for each
        // frame because a tick may change it. The limit is passed by up to one frame before -1 is
        // returned.
        float elapsed = 0;
        while (!done()) {
            if (elapsed > limit) return -1;
            elapsed += kFrame * eng::Time::timeScale();
            Step(1);
        }
        return elapsed;
    }
    // Empties the list as well, so the next check sees only clips from later steps. Tests that
    // read played_ directly leave the clips there for further checks.
    std::vector<std::string> TakePlayed() {
        auto out = played_;
        played_.clear();
        return out;
    }
    // A substring search over the whole captured log: "WIN" matches each kind of win, and "WIN
    // Door" also matches "WIN Door (forced)". To prove that a win was not forced, a test has to
    // check both texts. Lines stay until ClearCapture, so loops over cases clear the log first.
    bool Ended(const std::string& line) const { return eng::Log::Contains("EndGame " + line); }
    GameState State() const { return GameManager::Instance->currentGameState; }

    // EXPECT and not ASSERT, since a fatal gtest assertion can only be used in a function that
    // returns void. The object becomes a child of root_, and its position is set before any frame
    // has run with it.
    eng::GameObject* Spawn(const std::string& templateName, eng::Vec3 at) {
        auto tpl = eng::Resources::LoadTemplate(templateName);
        EXPECT_TRUE(tpl) << templateName;
        eng::GameObject* obj = eng::Instantiate(tpl.get(), root_);
        obj->transform().SetPosition(at);
        return obj;
    }
    // A character far from everything, prepared (its first frame has run) and standing still; the
    // test then puts it where it wants.
    Character* AddCharacter(const std::string& tag, bool rescued = true) {
        // The tag, the flags and the speed are all set before the Step(1) at the end, so the
        // character's first frame already finds them in place.
        eng::GameObject* obj = eng::GameObject::Create("Character_" + tag, root_);
        obj->SetTag(tag);
        // The child count spreads characters along x: with three children under root_ x is -55,
        // with four it is -60. At y = 20 they also stay clear of the goals, which the tests put at
        // y = 0.
        obj->transform().SetPosition({-40.0f - 5.0f * static_cast<float>(root_->childCount()), 20, 0});
        // Without gravity and rotation the body stays where a test puts it, and later position
        // checks measure only what the goal or its own walking does.
        auto* body = obj->AddComponent<eng::Rigidbody2D>();
        body->gravityScale = 0;
        body->freezeRotation = true;
        obj->AddComponent<eng::BoxCollider2D>()->size = {0.6f, 1.2f};
        // The door test finds this child by name and reads its rotation to learn which way the
        // character faces.
        eng::GameObject::Create("Model", obj);
        auto* c = obj->AddComponent<Character>();
        c->IsRescued = rescued;
        c->IsMainCharacter = tag == "Player";
        c->defaultSpeed = 2;
        c->currentMovingDirection = MovingDirection::RIGHT;
        Step(1);
        return c;
    }
    // A teleport: contact with a goal is noticed only in the frames that follow, which is why
    // callers step before they check. With walking false, a later allowMoving of true must come
    // from the goal.
    static void Place(Character* c, eng::Vec3 at, bool walking) {
        c->transform().SetPosition(at);
        c->allowMoving = walking;
    }

    // Clips heard since the last TakePlayed, in the order of the frames they were drained in.
    std::vector<std::string> played_;
};

// ---- getaway car --------------------------------------------------------------------------

TEST_F(TargetTest, CarTakesEveryLivingRescuedCharacterThenHonksDrivesOffAndWins) {
    eng::GameObject* carObj = Spawn("TargetCarGoal", {0, 0, 0});
    auto* car = carObj->GetComponent<TargetCar>();
    // Read before the car moves; the last check of the test compares the car's resting place with
    // this value.
    const eng::Vec3 end = car->endPosition->transform().position();
    Character* first = AddCharacter("Player");
    Character* second = AddCharacter("PlayerMate");
    // Neither a tied companion nor a dead one keeps the car waiting.
    AddCharacter("PlayerMate", false);
    AddCharacter("PlayerMate")->OnDeath(0);
    ASSERT_EQ(State(), GameState::PLAYING);

    // Put down standing still at the default speed of 2. The car has to switch walking on by
    // itself and multiply the speed by 1.5, which gives the 3 expected below.
    Place(first, {-1.5f, 0, 0}, false);
    Step(2);
    EXPECT_TRUE(car->_isOpenned);
    EXPECT_EQ(car->_animator->CurrentStateName(), "Open");
    EXPECT_TRUE(first->allowMoving) << "the car pulls the character in";
    EXPECT_FLOAT_EQ(first->defaultSpeed, 3);
    ASSERT_GE(Until([&] { return !first->gameObject()->activeSelf(); }), 0) << "the first one jumps in";
    EXPECT_TRUE(Played(TakePlayed(), "jumping_into_car"));
    EXPECT_EQ(car->_animator->CurrentStateName(), "PlayerEntered");
    // The second character is still far away and has never touched the car. Waiting a full second
    // shows that the car looks at the characters of the level, not just at those that reached it.
    GameSeconds(1);
    EXPECT_FALSE(car->isLeaving()) << "a living rescued character is still about";
    EXPECT_EQ(State(), GameState::PLAYING);

    Place(second, {-1.5f, 0, 0}, true);
    ASSERT_GE(Until([&] { return car->isLeaving(); }), 0);
    EXPECT_FALSE(second->gameObject()->activeSelf());
    EXPECT_EQ(State(), GameState::STOP) << "the departure stops the game at once";
    EXPECT_FALSE(Ended("WIN"));
    // Drops the clips up to the decision, so the horn checks cover only what follows it.
    TakePlayed();

    // From here the waits add up from the decision to leave: no horn at 0.45 s, horn by 0.55 s,
    // the completion clip by 1.05 s, no win yet at 1.65 s, win by 1.8 s and the car at its end
    // position by 2.3 s. Changing one wait shifts all the later marks.
    GameSeconds(0.45f);
    EXPECT_FALSE(Played(played_, "car_horn"));
    GameSeconds(0.1f);
    EXPECT_TRUE(Played(TakePlayed(), "car_horn"));
    EXPECT_EQ(car->_animator->CurrentStateName(), "Move");
    // Taken once the Move state has begun, as the reference for the check that the car is on its
    // way.
    const float startX = carObj->transform().position().x;
    GameSeconds(0.5f);
    EXPECT_TRUE(Played(TakePlayed(), "level_completed"));
    EXPECT_FALSE(Ended("WIN"));
    GameSeconds(0.6f);
    EXPECT_FALSE(Ended("WIN"));
    EXPECT_NE(carObj->transform().position().x, startX) << "on its way";
    GameSeconds(0.15f);
    EXPECT_TRUE(Ended("WIN Car (forced)")) << "1.75 s after the decision";
    GameSeconds(0.5f);
    EXPECT_NEAR(carObj->transform().position().x, end.x, 1e-3f);
}

TEST_F(TargetTest, CarJumpInNeedsToBeStrictlyCloserThanTheJumpDistance) {
    auto* car = Spawn("TargetCarGoal", {0, 0, 0})->GetComponent<TargetCar>();
    Character* c = AddCharacter("Player");
    c->defaultSpeed = 0;  // stays where it is put, even when pulled
    // The car stands at x = 0, so this x makes the distance equal to the limit. The speed of 0
    // stays 0 after the factor of 1.5, so the pull cannot carry the character over the line.
    Place(c, {-car->distanceToJumpIn, 0, 0}, false);
    GameSeconds(0.5f);
    EXPECT_TRUE(c->gameObject()->activeSelf()) << "exactly at the jump distance";
    // Being listed and jumping in are separate steps: the trigger has already listed the
    // character, and the entry goes only when it jumps in.
    ASSERT_EQ(car->characters.size(), 1u);
    c->transform().SetPosition({-car->distanceToJumpIn + 0.01f, 0, 0});
    GameSeconds(0.5f);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_TRUE(car->characters.empty());
}

TEST_F(TargetTest, CarListsAndSpeedsUpEveryEntryAndForgetsACharacterThatDiesOnItsWay) {
    auto* car = Spawn("TargetCarGoal", {0, 0, 0})->GetComponent<TargetCar>();
    Character* c = AddCharacter("PlayerMate");
    AddCharacter("Player");           // keeps the level going, far from the car
    constexpr float kCrawl = 0.001f;  // pulled, but it stays about where it is put
    // A speed of 0 would hide the speed-up, because 0 times 1.5 is still 0. This one goes from
    // 0.001 to 0.0015 on the first entry and to 0.00225 on the second, while the character hardly
    // moves.
    c->defaultSpeed = kCrawl;
    Place(c, {-1.5f, 0, 0}, false);
    Step(2);
    EXPECT_TRUE(c->allowMoving) << "the car's pull";
    EXPECT_FLOAT_EQ(c->defaultSpeed, kCrawl * 1.5f);
    // Out of the trigger and back in: listed again and sped up again.
    c->transform().SetPosition({-5, 0, 0});
    // These frames let the exit register before the character comes back; moved out and in without
    // a step between, it would not count as a new entry.
    Step(2);
    c->transform().SetPosition({-1.5f, 0, 0});
    Step(2);
    // The list does not filter duplicates, so one character now holds two entries.
    EXPECT_EQ(car->characters.size(), 2u);
    EXPECT_FLOAT_EQ(c->defaultSpeed, kCrawl * 1.5f * 1.5f);
    GameSeconds(0.5f);
    EXPECT_FALSE(car->isLeaving());

    // Dead on its way: both of its entries go, so it keeps nobody waiting.
    c->OnDeath(0);
    Step(2);
    EXPECT_TRUE(car->characters.empty());
    EXPECT_TRUE(c->gameObject()->activeSelf()) << "a dead character does not jump in";
    EXPECT_EQ(State(), GameState::PLAYING);
    EXPECT_FALSE(car->isLeaving()) << "the main character is still about";
}

TEST_F(TargetTest, CarBreaksTheBreakableBricksItTouches) {
    Spawn("TargetCarGoal", {0, 0, 0});
    // Starts out of the car's reach, so its first frames pass without contact; the move further
    // down is what brings the two together.
    eng::GameObject* brick = Spawn("BreakableBrick", {0, 5, 0});
    Step(2);
    // The component is looked up through the children too, while the body and the collider checked
    // below sit on the brick object itself.
    auto* breakable = brick->GetComponentInChildren<BreakbleBrick>();
    ASSERT_NE(breakable, nullptr);
    brick->transform().SetPosition({0.5f, 0, 0});
    Step(2);
    EXPECT_FALSE(brick->GetComponent<eng::Rigidbody2D>()->simulated);
    EXPECT_FALSE(brick->GetComponent<eng::BoxCollider2D>()->enabled());
    EXPECT_TRUE(eng::Log::Contains("BreakbleBrick " + breakable->name() + " breaks"));

    // Tagged as a brick but without one: logged, play goes on.
    eng::GameObject* fake = eng::GameObject::Create("FakeBrick", root_);
    fake->SetTag("BreakableBrick");
    fake->transform().SetPosition({-0.5f, 0, 0});
    fake->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
    fake->AddComponent<eng::BoxCollider2D>();
    Step(3);
    EXPECT_TRUE(eng::Log::Contains("ERROR while get BreakableBrick component"));
}

// ---- captive girl -------------------------------------------------------------------------

TEST_F(TargetTest, OnlyTheMainCharacterFreesTheGirl) {
    // The companion comes first because his round leaves the game running, while the hero's round
    // wins. State and log are still reset for each tag, and both objects are destroyed at the end,
    // so one round cannot touch the next.
    for (const char* tag : {"PlayerMate", "Player"}) {
        SCOPED_TRACE(tag);
        GameManager::Instance->currentGameState = GameState::PLAYING;
        eng::Log::ClearCapture();
        eng::GameObject* girlObj = Spawn("TargetGirl", {3, 0, 0});
        auto* girl = girlObj->GetComponent<TargetGirl>();
        Character* c = AddCharacter(tag);
        Place(c, {2.0f, 0, 0}, false);
        // Longer than a rescue takes: the timing test below finds her freed between 0.8 and 0.9 s
        // after the touch. For the companion the same wait shows that nothing happens.
        GameSeconds(1.0f);
        const bool freed = std::string(tag) == "Player";
        EXPECT_EQ(girl->isFreed(), freed);
        EXPECT_EQ(girl->rope->activeSelf(), !freed);
        EXPECT_EQ(Ended("WIN Girl (forced)"), freed);
        eng::DestroyImmediate(girlObj);
        eng::DestroyImmediate(c->gameObject());
    }
}

TEST_F(TargetTest, GirlRescueStopsTheRescuerThenUntiesWinsThanksAndDances) {
    eng::GameObject* girlObj = Spawn("TargetGirl", {3, 0, 0});
    auto* girl = girlObj->GetComponent<TargetGirl>();
    Character* hero = AddCharacter("Player");
    Place(hero, {1.5f, 0, 0}, true);  // walks right into her trigger
    // The slot behind _thread is empty until a rescue starts, so its filling marks the touch. The
    // waits below count from here: rescuer stopped by 0.1 s, still tied at 0.8 s, free by 0.9 s,
    // thanks by 1.05 s and the victory dance by 1.35 s.
    ASSERT_GE(Until([&] { return static_cast<bool>(*girl->_thread); }), 0);
    EXPECT_TRUE(hero->allowMoving);
    GameSeconds(0.1f);
    EXPECT_FALSE(hero->allowMoving) << "stops 0.06 s after the touch";
    GameSeconds(0.7f);
    EXPECT_FALSE(girl->isFreed());
    GameSeconds(0.1f);
    EXPECT_TRUE(girl->isFreed());
    EXPECT_FALSE(girl->rope->activeSelf());
    EXPECT_TRUE(Ended("WIN Girl (forced)"));
    // Clears what played up to the untying, so the thanks must be heard after it.
    TakePlayed();
    GameSeconds(0.15f);
    EXPECT_TRUE(Played(TakePlayed(), "rescue_girl_success"));
    // She turned to her rescuer, on her left: her model looks along -x.
    const eng::Vec3 facing = girl->_animator->transform().rotation() * eng::Vec3{0, 0, 1};
    EXPECT_NEAR(facing.x, -1, 1e-3f);
    GameSeconds(0.3f);
    EXPECT_EQ(girl->_animator->CurrentStateName(), "Victory");
}

TEST_F(TargetTest, GirlKilledDuringPlayStopsTheGameAndLosesAQuarterSecondLater) {
    auto* girl = Spawn("TargetGirl", {3, 0, 0})->GetComponent<TargetGirl>();
    Step(2);
    // The next three checks run without a step between: state, game stop and rope all change
    // inside the call. Only the sound and the animation need the frame after it.
    girl->OnDeath(-1);
    EXPECT_EQ(girl->state, LivingObjectState::DEATH);
    EXPECT_EQ(State(), GameState::STOP);
    EXPECT_FALSE(girl->rope->activeSelf());
    Step(1);
    EXPECT_TRUE(Played(TakePlayed(), "die_by_thorn_trap"));
    const std::string deathState = girl->_animator->CurrentStateName();
    // Either death animation is accepted, so the check does not depend on which of the two is
    // picked.
    EXPECT_TRUE(deathState == "Death0" || deathState == "Death1") << deathState;
    // With the single frame above, this reaches just over 0.2 s without a loss, and the next wait
    // passes 0.3 s; the loss must fall between the two.
    GameSeconds(0.2f);
    EXPECT_FALSE(Ended("LOSE"));
    GameSeconds(0.1f);
    EXPECT_TRUE(Ended("LOSE (forced)"));

    // Once the game has stopped she cannot die again.
    eng::Log::ClearCapture();
    girl->OnDeath(1);
    // Twice the delay of the first loss, so a second one would have been logged by now.
    GameSeconds(0.5f);
    EXPECT_FALSE(Ended("LOSE"));
}

TEST_F(TargetTest, GirlKilledOrRestartedDuringTheRescueIsNeitherFreedNorCheered) {
    struct Case {
        const char* what;
        bool restart;  // otherwise a bomb kills her
    } cases[] = {{"restart from the HUD", true}, {"bomb", false}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // Both cases leave the game stopped, and OnDeath has no effect on a stopped game, so play
        // has to be set again before each round.
        GameManager::Instance->currentGameState = GameState::PLAYING;
        eng::Log::ClearCapture();
        eng::GameObject* girlObj = Spawn("TargetGirl", {3, 0, 0});
        auto* girl = girlObj->GetComponent<TargetGirl>();
        Character* hero = AddCharacter("Player");
        Place(hero, {2.0f, 0, 0}, false);
        // About halfway through: the rescue has begun, but freeing her takes more than 0.8 s.
        GameSeconds(0.4f);
        ASSERT_TRUE(*girl->_thread);
        TakePlayed();
        if (cs.restart) {
            // Acts out a restart by hand, first stopping the game and then calling the hooks. No
            // frame passes before the check, so the hook itself must empty the slot.
            GameManager::Instance->currentGameState = GameState::STOP;
            LevelManager::Instance->actionsOnForeceRestart.Invoke();
            EXPECT_FALSE(*girl->_thread) << "the rescue is over";
        } else {
            girl->OnDeath(0);
        }
        // Well past the time at which an undisturbed rescue would have untied her, thanked the
        // hero and started the dance.
        GameSeconds(1.5f);
        EXPECT_FALSE(girl->isFreed());
        EXPECT_FALSE(Ended("WIN"));
        const auto played = TakePlayed();
        EXPECT_FALSE(Played(played, "rescue_girl_success"));
        EXPECT_NE(girl->_animator->CurrentStateName(), "Victory");
        eng::DestroyImmediate(girlObj);
        eng::DestroyImmediate(hero->gameObject());
        // The restart hook of a girl that is gone does nothing.
        LevelManager::Instance->actionsOnForeceRestart.Invoke();
    }
}

TEST_F(TargetTest, GirlAddsARestartHookOnEveryContactAndEveryTouchOfTheHeroStartsARescue) {
    auto& hooks = LevelManager::Instance->actionsOnForeceRestart;
    // Counting starts from zero. Then the companion's touch makes one hook, the hero's first touch
    // two and his return three.
    hooks.RemoveAllListeners();
    auto* girl = Spawn("TargetGirl", {3, 0, 0})->GetComponent<TargetGirl>();
    Character* mate = AddCharacter("PlayerMate");
    Character* hero = AddCharacter("Player");
    Place(mate, {2.0f, 0, 0}, false);
    Step(2);
    EXPECT_EQ(hooks.listenerCount(), 1u) << "any contact during play adds one";
    EXPECT_FALSE(*girl->_thread) << "a companion does not free her";

    Place(hero, {2.0f, 0, 0}, false);
    Step(2);
    ASSERT_TRUE(*girl->_thread);
    // A copy of the pointer, not a reference to the slot, which the second touch overwrites; a
    // reference would compare the new rescue with itself.
    const eng::SequencePtr first = *girl->_thread;
    // Out and back in during the rescue: one more hook and a second rescue.
    hero->transform().SetPosition({-5, 0, 0});
    Step(2);
    hero->transform().SetPosition({2.0f, 0, 0});
    Step(2);
    EXPECT_EQ(hooks.listenerCount(), 3u);
    EXPECT_NE(*girl->_thread, first) << "the second touch started a rescue of its own";

    // Long enough for both rescues to run out, so a second win would already be in the log when
    // the lines are counted.
    GameSeconds(1.5f);
    EXPECT_TRUE(girl->isFreed());
    const auto& lines = eng::Log::Captured();
    // Ended only tells whether such a line exists; counting is what shows that two rescues gave a
    // single win.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const eng::LogLine& l) { return l.text.find("EndGame WIN Girl") != std::string::npos; }),
              1)
        << "the later rescue finds the game stopped";
    hooks.RemoveAllListeners();
}

// ---- door ---------------------------------------------------------------------------------

TEST_F(TargetTest, EscapeDoorForTwoOpensOnTheSecondAndTheCharacterWalksThrough) {
    eng::GameObject* doorObj = Spawn("TargetDoor", {0, 0, 0});
    auto* door = doorObj->GetComponent<TargetPower>();
    // The door counts this number down on each entry: 2 becomes 1 with the first character and 0
    // with the second, and at 0 it opens.
    door->numberCharacterRequired = 2;
    Character* a = AddCharacter("Player");
    Character* b = AddCharacter("PlayerMate");
    Place(a, {0, 0, 0}, false);
    Step(2);
    EXPECT_EQ(door->numberCharacterRequired, 1);
    EXPECT_EQ(door->_animator->CurrentStateName(), "Closed");
    a->transform().SetPosition({-5, 0, 0});
    Step(2);
    EXPECT_EQ(door->numberCharacterRequired, 1) << "leaving counts nothing";

    // Sent in walking, so the allowMoving of false checked below must come from the door, which
    // takes over the movement.
    Place(b, {0.2f, 0, 0}, true);
    Step(2);
    EXPECT_EQ(door->numberCharacterRequired, 0);
    EXPECT_TRUE(door->isOpened());
    EXPECT_FALSE(b->allowMoving);
    EXPECT_TRUE(Played(TakePlayed(), "open_door"));
    EXPECT_EQ(door->_animator->CurrentStateName(), "Open");
    // Counted from just after the opening, the character is at the middle by 0.5 s, there is no
    // win at 0.65 s, the win and the place behind the door come by 0.8 s, and the cheer is heard
    // by 1.4 s.
    GameSeconds(0.5f);
    const eng::Vec3 middle = door->middleOfTheDoorPosition->transform().position();
    EXPECT_NEAR(b->transform().position().x, middle.x, 0.02f);
    EXPECT_FALSE(Ended("WIN"));
    GameSeconds(0.15f);
    EXPECT_FALSE(Ended("WIN"));
    GameSeconds(0.15f);
    EXPECT_TRUE(Ended("WIN Door")) << "0.75 s after the door opened";
    // The door ends the game without the forced mark that the car and the girl log; the line above
    // would pass in both cases.
    EXPECT_FALSE(Ended("WIN Door (forced)"));
    EXPECT_NEAR(b->transform().position().z, door->behindOfTheDoorPosition->transform().position().z, 0.02f);
    GameSeconds(0.6f);
    EXPECT_TRUE(Played(TakePlayed(), "huraaaa"));
    // The model's forward axis after its rotation; z = -1 means that it has turned around.
    const eng::Vec3 facing = b->gameObject()->FindChild("Model")->transform().rotation() * eng::Vec3{0, 0, 1};
    EXPECT_NEAR(facing.z, -1, 1e-3f) << "back to the camera";
}

TEST_F(TargetTest, EveryDoorEntryCountsLivingOrDeadAndTheSameCharacterAgain) {
    struct Case {
        const char* what;
        bool sameAgain;  // otherwise a dead companion's body is the second entry
    } cases[] = {{"the same character entering again", true}, {"a dead body", false}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        GameManager::Instance->currentGameState = GameState::PLAYING;
        eng::Log::ClearCapture();
        eng::GameObject* doorObj = Spawn("TargetDoor", {0, 0, 0});
        auto* door = doorObj->GetComponent<TargetPower>();
        door->numberCharacterRequired = 2;
        door->behindOfTheDoorPosition = nullptr;  // wins at once
        Character* a = AddCharacter("Player");
        Place(a, {0, 0, 0}, false);
        Step(2);
        // ASSERT because the rest makes sense only if the first entry left exactly one to go; the
        // second entry must be the one that opens the door.
        ASSERT_EQ(door->numberCharacterRequired, 1);
        a->transform().SetPosition({-5, 0, 0});
        Step(2);
        Character* second = a;
        if (cs.sameAgain) {
            a->transform().SetPosition({0, 0, 0});
        } else {
            second = AddCharacter("PlayerMate");
            // Killed before it is put in the door, so the entry is made by a body that is already
            // dead.
            second->OnDeath(0);
            Place(second, {0, 0, 0}, false);
        }
        Step(2);
        EXPECT_EQ(door->numberCharacterRequired, 0);
        EXPECT_TRUE(door->isOpened());
        EXPECT_TRUE(Ended("WIN Door"));
        eng::DestroyImmediate(doorObj);
        eng::DestroyImmediate(a->gameObject());
        // In the first case second is the same character as a, which the line above has destroyed,
        // so it must not be destroyed again.
        if (second != a) eng::DestroyImmediate(second->gameObject());
    }
}

TEST_F(TargetTest, DoorCompletionDependsOnTheLevelType) {
    // winsAtOnce is checked two frames after the entry and wins at the end of the case, so a row
    // that must not win is also watched for two more seconds. In the power row the positions are
    // present and the win still comes at once; the escape row wins at once only because one
    // position is taken away.
    struct Case {
        const char* what;
        LevelType type;
        bool positions;
        bool winsAtOnce;
        bool wins;
        float cheerAt;      // game seconds after the entry, 0: no cheer
        float completedAt;  // likewise for LEVEL_COMPLETED
    } cases[] = {
        {"power level", LevelType::POWER, true, true, true, 0.5f, 0.75f},
        {"escape door without positions", LevelType::ESCAPE, false, true, true, 0.25f, 0.5f},
        {"combat level", LevelType::COMBAT, true, false, false, 0, 0},
        {"bonus level", LevelType::BONUS, true, false, false, 0, 0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        GameManager::Instance->currentGameState = GameState::PLAYING;
        // A finished case can leave another time scale behind, and the characters and doors of the
        // next one should start at the playing scale.
        eng::Time::SetTimeScale(GameManager::kPlayingTimeScale);
        eng::Log::ClearCapture();
        level_->type = cs.type;
        eng::GameObject* doorObj = Spawn("TargetDoor", {0, 0, 0});
        auto* door = doorObj->GetComponent<TargetPower>();
        if (!cs.positions) door->behindOfTheDoorPosition = nullptr;
        Character* c = AddCharacter("Player");
        Place(c, {0, 0, 0}, false);
        TakePlayed();
        Step(2);
        EXPECT_EQ(Ended("WIN Door"), cs.winsAtOnce);
        EXPECT_EQ(State(), cs.winsAtOnce ? GameState::STOP : GameState::PLAYING);
        // Read after the entry, so the frame counts below fit the scale in force once the door has
        // reacted.
        const float scale = eng::Time::timeScale();
        if (cs.cheerAt > 0) {
            // Brackets the cheer. For the power row it must be absent at about 0.45 s and heard by
            // about 0.55 s, with the completion clip heard by about 0.8 s. The casts round down,
            // and the extra frame in the later steps makes up for it.
            Step(static_cast<int>((cs.cheerAt - 0.05f) / (kFrame * scale)));
            EXPECT_FALSE(Played(played_, "huraaaa"));
            Step(static_cast<int>(0.1f / (kFrame * scale)) + 1);
            EXPECT_TRUE(Played(played_, "huraaaa"));
            EXPECT_FALSE(Played(played_, "level_completed"));
            Step(static_cast<int>((cs.completedAt - cs.cheerAt) / (kFrame * scale)) + 1);
            EXPECT_TRUE(Played(played_, "level_completed"));
        } else {
            // Longer than the latest mark in the table, 0.75 s, so a late cheer would be caught.
            GameSeconds(2);
            EXPECT_FALSE(Played(played_, "huraaaa"));
            EXPECT_FALSE(door->isOpened());
        }
        EXPECT_EQ(Ended("WIN Door"), cs.wins);
        EXPECT_EQ(eng::Log::Contains("OKEEE"), cs.type == LevelType::POWER);
        eng::DestroyImmediate(doorObj);
        eng::DestroyImmediate(c->gameObject());
    }
}

TEST_F(TargetTest, DoorEntryThatLeavesNoLivingRescuedCharacterLosesAndAStoppedGameIgnoresIt) {
    auto* door = Spawn("TargetDoor", {0, 0, 0})->GetComponent<TargetPower>();
    // Three, so that one entry cannot open the door; the loss then comes from who is left, not
    // from the count. The tied companion is the only character added, and he is not rescued.
    door->numberCharacterRequired = 3;
    Character* tied = AddCharacter("PlayerMate", false);
    GameManager::Instance->currentGameState = GameState::STOP;
    Place(tied, {0, 0, 0}, false);
    Step(2);
    EXPECT_EQ(door->numberCharacterRequired, 3) << "ignored after the end of play";
    // He has to leave first: standing inside when play resumes is not an entry, and the door
    // counts entries.
    tied->transform().SetPosition({-5, 0, 0});
    Step(2);

    GameManager::Instance->currentGameState = GameState::PLAYING;
    tied->transform().SetPosition({0, 0, 0});
    Step(2);
    // The entry is counted although he is tied, and the loss is decided on top of that.
    EXPECT_EQ(door->numberCharacterRequired, 2);
    EXPECT_TRUE(Ended("LOSE")) << "nobody living and rescued is left to come";
}

// ---- bonus chest --------------------------------------------------------------------------

TEST_F(TargetTest, ChestOpensOnlyInABonusLevelDuringPlay) {
    struct Case {
        const char* what;
        LevelType type;
        GameState state;
        const char* tag;
        bool opens;
    } cases[] = {
        {"escape level", LevelType::ESCAPE, GameState::PLAYING, "Player", false},
        {"power level", LevelType::POWER, GameState::PLAYING, "Player", false},
        {"before play", LevelType::BONUS, GameState::PREPARE, "Player", false},
        {"officer", LevelType::BONUS, GameState::PLAYING, "Police", false},
        {"companion", LevelType::BONUS, GameState::PLAYING, "PlayerMate", true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        eng::Log::ClearCapture();
        level_->type = cs.type;
        eng::GameObject* chestObj = Spawn("TargetChest", {0, 0, 0});
        // The chest's first frame runs while the game is in play; the state of the case is set
        // only afterwards, so it affects just the contact.
        Step(1);
        GameManager::Instance->currentGameState = cs.state;
        // No position is given, so the body appears at the chest and touches it without being
        // moved. The companion's row, the one that opens, shows that this contact is real.
        eng::GameObject* body = eng::GameObject::Create("Body", root_);
        body->SetTag(cs.tag);
        body->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
        body->AddComponent<eng::BoxCollider2D>();
        // The officer's body gets the tag but no Character, so that row tests a toucher that is
        // not a character at all.
        if (std::string(cs.tag) != "Police") body->AddComponent<Character>();
        Step(2);
        EXPECT_EQ(chestObj->GetComponent<TargetChest>()->isOpened(), cs.opens);
        EXPECT_EQ(Ended("WIN Bonus"), cs.opens);
        eng::DestroyImmediate(chestObj);
        eng::DestroyImmediate(body);
        GameManager::Instance->currentGameState = GameState::PLAYING;
    }
}

TEST_F(TargetTest, ChestWinsBurstsItsDebrisAndPaysItsMoneyOnceTheClipEnds) {
    level_->type = LevelType::BONUS;
    // A starting amount other than zero tells adding from overwriting: 5 plus the chest's 30 must
    // give 35.
    level_->bonusMoney = 5;
    eng::GameObject* chestObj = Spawn("TargetChest", {0, 0, 0});
    auto* chest = chestObj->GetComponent<TargetChest>();
    // Set before AddCharacter, which steps one frame, the chest's first.
    chest->moneyAmount = 30;
    Character* c = AddCharacter("Player");
    ASSERT_FALSE(chest->valueText->gameObject()->activeSelf());
    ASSERT_FALSE(chest->_rigids.empty());
    for (const auto& body : chest->_rigids)
        EXPECT_TRUE(body->isKinematic);

    Place(c, {0, 0, 0}, false);
    Step(2);
    EXPECT_TRUE(Ended("WIN Bonus"));
    EXPECT_FALSE(Ended("WIN Bonus (forced)"));
    // Kept in a variable because two clips are looked up, and a second TakePlayed would return an
    // empty list.
    const auto atOpen = TakePlayed();
    EXPECT_TRUE(Played(atOpen, "huraaaa"));
    EXPECT_TRUE(Played(atOpen, "open_chest"));
    EXPECT_EQ(chest->_animator->CurrentStateName(), "Opening");

    ASSERT_GE(Until([&] { return !chest->_rigids.front()->isKinematic; }), 0) << "the lid bursts";
    for (const auto& collider : chest->_colliders)
        EXPECT_TRUE(collider->enabled());
    bool effect = false;
    // The effect is looked for among the children of root_, not under the chest. rfind with
    // position 0 is a starts-with test, so a suffix on the instance's name does no harm.
    for (const auto& child : root_->children())
        effect = effect || child->name().rfind("Fx_OpenChest", 0) == 0;
    EXPECT_TRUE(effect) << "the opening effect plays beside the chest";
    GameSeconds(0.15f);
    bool pushed = false;
    // One rising piece is enough; others may be thrown sideways or held back by their neighbours.
    for (const auto& body : chest->_rigids)
        pushed = pushed || body->velocity().y > 0.1f;
    EXPECT_TRUE(pushed) << "the explosion pushes the pieces up";
    EXPECT_EQ(level_->bonusMoney, 5) << "paid when the clip ends";

    // Waits for the payment itself, so the test need not know how long the opening clip is.
    ASSERT_GE(Until([&] { return level_->bonusMoney != 5; }), 0);
    EXPECT_TRUE(Played(played_, "level_completed"));
    EXPECT_EQ(level_->bonusMoney, 35);
    EXPECT_FALSE(chest->_animator->enabled());
    eng::GameObject* label = chest->valueText->gameObject();
    EXPECT_TRUE(label->activeInHierarchy());
    EXPECT_EQ(chest->valueText->text, "+30");
    EXPECT_EQ(label->parent(), root_);
    // The label now hangs under root_, so its height is its own; this start value is what the rise
    // is measured from.
    const float labelY = label->transform().position().y;
    GameSeconds(0.3f);
    EXPECT_NEAR(label->transform().position().y, labelY + TargetChest::kLabelRise, 0.05f);

    // A second end of the clip pays nothing more.
    eng::Messages::Send(chestObj, "OnOpenChestCompleted");
    EXPECT_EQ(level_->bonusMoney, 35);
}

// ---- combat area --------------------------------------------------------------------------

TEST_F(TargetTest, CombatAreaSignsUpEveryEntryOfCharactersAndOfficers) {
    // Built by hand: a trigger of 3 by 3 around the origin, reaching 1.5 to each side. The
    // positions 0 and 0.5 used below are inside, 10 and 30 outside.
    eng::GameObject* area = eng::GameObject::Create("Combat", root_);
    area->AddComponent<eng::BoxCollider2D>()->isTrigger = true;
    area->GetComponent<eng::BoxCollider2D>()->size = {3, 3};
    area->AddComponent<TargetCombat>();
    Character* c = AddCharacter("PlayerMate");
    eng::GameObject* officer = eng::GameObject::Create("Officer", root_);
    officer->SetTag("Police");
    officer->transform().SetPosition({30, 30, 0});
    officer->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
    officer->AddComponent<eng::BoxCollider2D>();
    officer->AddComponent<Police>();
    // Has a body and a collider but neither a tag nor a Character or Police. The exact list sizes
    // at the end would be off if it were signed up.
    eng::GameObject* other = eng::GameObject::Create("Crate", root_);
    other->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
    other->AddComponent<eng::BoxCollider2D>();
    Step(1);
    GameManager::Instance->currentGameState = GameState::STOP;  // no game-state test

    Place(c, {0, 0, 0}, true);
    officer->transform().SetPosition({0.5f, 0, 0});
    Step(2);
    // By now there has been one entry: walking is switched off and the speed has gone from the 2
    // of AddCharacter to 3.5.
    EXPECT_TRUE(c->isInCombat) << "the area puts the character in combat";
    EXPECT_FALSE(c->allowMoving);
    EXPECT_FLOAT_EQ(c->defaultSpeed, 3.5f);
    // Out and in again with steps between, so the area sees a second entry. The officer stays
    // inside the whole time and is listed once.
    c->transform().SetPosition({10, 0, 0});
    Step(2);
    c->transform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_EQ(level_->charactersInTargetCombat.size(), 2u) << "every entry signs up again";
    ASSERT_EQ(level_->policesInTargetCombat.size(), 1u);
    EXPECT_EQ(level_->policesInTargetCombat[0].get(), officer->GetComponent<Police>());
}

}  // namespace
