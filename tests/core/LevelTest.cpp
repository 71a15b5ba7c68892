/*
 * Exercises a level's rules for winning, losing, timed jobs and lines of sight on a level filled
 * with bare characters and officers. The outcome tests list their people through the fixture
 * helpers, change a state or call a death or arrival method, then read the result from the shared
 * GameManager state and the captured log. A living state has to change before the level hears of
 * the death, because the level judges by who is alive at that moment. Timed checks move on only
 * while the world is ticked.
 */
#include "core/Level.h"

#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/ITargetPower.h"
#include "core/LevelManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/prefs/Prefs.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"

namespace {

// A job object that counts how often the level declared the job done.
class CountingJob : public eng::Component, public ITargetPower {
    ENG_COMPONENT(CountingJob)
    int completed = 0;
    void OnCompleteJob() override { ++completed; }
};

// Counts matching lines, not occurrences, and matches anywhere in a line, so "stops" catches
// whichever officer logged it.
int CountLines(const std::string& needle) {
    int n = 0;
    for (const auto& line : eng::Log::Captured())
        n += line.text.find(needle) != std::string::npos;
    return n;
}

// The gameplay scene in play, with an empty test level of our own as the current level.
class LevelTest : public PlayingLevelTest {
protected:
    Character* AddCharacter(const std::string& name, bool rescued, bool main = false) {
        eng::GameObject* obj = eng::GameObject::Create(name, root_);
        auto* c = obj->AddComponent<Character>();
        c->IsRescued = rescued;
        c->IsMainCharacter = main;
        if (main) level_->mainCharacter = c;
        level_->OnAddOnCharacterToCharacterList(c);
        return c;
    }
    // An officer dies in the way the combat exchange reports it to the level.
    void KillPolice(Police* p) {
        // The state comes first because the level recounts living officers during the call;
        // reversed, the victim would still count as alive.
        p->state = LivingObjectState::DEATH;
        level_->OnOnePoliceDeath(false);
    }
    Police* AddPolice(const std::string& name) {
        auto* p = eng::GameObject::Create(name, root_)->AddComponent<Police>();
        level_->policesInThisLevel.emplace_back(p);
        return p;
    }
    // Runs frames until the game clock has moved on by this much, overshooting by less than one
    // frame's advance. The loop ends only if ticking advances that clock.
    void TickSeconds(float gameSeconds) {
        const double until = eng::Time::time() + gameSeconds;
        while (eng::Time::time() < until)
            world_->Tick(kFrame);
    }
    GameState State() const { return GameManager::Instance->currentGameState; }
    // Asks for exactly one log line besides the stopped state, so a level that declares its end
    // twice fails, as does one stopped with the other result.
    bool Lost() const { return State() == GameState::STOP && CountLines("EndGame LOSE") == 1; }
    bool Won() const { return State() == GameState::STOP && CountLines("EndGame WIN") == 1; }
};

TEST_F(LevelTest, EscapeLevelIsLostWhenNoRescuedCharacterIsLeft) {
    Character* hero = AddCharacter("Hero", true, true);
    Character* mate = AddCharacter("Mate", true);
    // OnDeath reports to the level by itself, unlike setting state to DEATH, which leaves the
    // level unaware until its next event.
    hero->OnDeath();
    EXPECT_EQ(State(), GameState::PLAYING);  // the rescued companion carries on
    mate->OnDeath();
    EXPECT_TRUE(Lost());
}

// An unrescued character counts neither way: losing Other ends nothing while Hero lives, and Tied
// being alive cannot hold off the loss once Hero is dead.
TEST_F(LevelTest, TiedCharacterDoesNotKeepAnEscapeLevelGoing) {
    Character* hero = AddCharacter("Hero", true, true);
    Character* tied = AddCharacter("Tied", false);
    Character* other = AddCharacter("Other", false);
    other->OnDeath();
    EXPECT_EQ(State(), GameState::PLAYING);  // the main character still lives
    hero->OnDeath();
    EXPECT_TRUE(Lost());
    EXPECT_TRUE(tied->IsLiving());
}

// Once Mate dies the list holds no living rescued character, so play goes on only because
// mainCharacter is consulted too.
TEST_F(LevelTest, LivingMainCharacterKeepsTheLevelGoingBeforeItIsListed) {
    // A freshly swapped outfit registers on its first frame; until then only the tied one is listed.
    Character* hero = eng::GameObject::Create("Hero", root_)->AddComponent<Character>();
    level_->mainCharacter = hero;
    AddCharacter("Tied", false);
    Character* mate = AddCharacter("Mate", true);
    mate->OnDeath();
    EXPECT_EQ(State(), GameState::PLAYING);
}

// A destroyed character drops out of the count although no death was reported: two added, one
// destroyed, 1 left. After Mate's death the stale main-character reference must not hold off the
// loss.
TEST_F(LevelTest, DestroyedEntriesCountAsNobody) {
    AddCharacter("Hero", true, true);
    Character* mate = AddCharacter("Mate", true);
    eng::DestroyImmediate(level_->mainCharacter->gameObject());
    EXPECT_EQ(level_->characterStillLivingCount(), 1);
    mate->OnDeath();
    EXPECT_TRUE(Lost());
}

TEST_F(LevelTest, CombatLevelRules) {
    level_->type = LevelType::COMBAT;
    Character* fighter = AddCharacter("Fighter", true, true);
    Character* waiting = AddCharacter("Waiting", true);
    level_->charactersInTargetCombat.emplace_back(fighter);
    Police* twice = AddPolice("Twice");
    Police* second = AddPolice("Second");
    Police* outside = AddPolice("Outside");
    // Three entries for two officers. After Twice dies the level logs 1, for Second; taking one
    // off the entry count would give 2, and Second's death would not bring the win.
    level_->policesInTargetCombat = {twice, twice, second};

    waiting->OnDeath();
    EXPECT_EQ(State(), GameState::PLAYING);  // a rescued fighter lives in the combat area
    KillPolice(twice);
    EXPECT_EQ(CountLines("OnOnePoliceDeath 1"), 1);
    EXPECT_EQ(State(), GameState::PLAYING);
    KillPolice(second);
    EXPECT_EQ(CountLines("OnOnePoliceDeath 0"), 1);
    EXPECT_TRUE(Won());  // the officer who never entered does not count
    EXPECT_EQ(CountLines("Police Outside stops"), 1);
    EXPECT_TRUE(outside->IsLiving());

    fighter->OnDeath();  // after the win nothing changes
    EXPECT_EQ(CountLines("EndGame LOSE"), 0);
}

TEST_F(LevelTest, CombatLevelIsLostWhenNoRescuedCharacterLives) {
    level_->type = LevelType::COMBAT;
    // A rescued fighter the combat area knows keeps the level going, listed in the level or not.
    Character* newcomer = eng::GameObject::Create("Newcomer", root_)->AddComponent<Character>();
    level_->charactersInTargetCombat.emplace_back(newcomer);
    AddCharacter("Early", true)->OnDeath();
    EXPECT_EQ(State(), GameState::PLAYING);
    newcomer->state = LivingObjectState::DEATH;

    Character* fighter = AddCharacter("Fighter", true, true);
    AddCharacter("Tied", false);
    // Replaces the list, dropping Newcomer, and enters Fighter twice, so one death has to clear
    // both entries.
    level_->charactersInTargetCombat = {fighter, fighter};
    fighter->OnDeath();
    EXPECT_TRUE(Lost());
}

TEST_F(LevelTest, PoliceDeathLosesANonCombatLevelWithNobodyLeft) {
    Police* officer = AddPolice("Officer");
    Police* another = AddPolice("Another");
    Character* hero = AddCharacter("Hero", true, true);
    KillPolice(officer);
    EXPECT_EQ(State(), GameState::PLAYING);
    hero->state = LivingObjectState::DEATH;  // died without reporting yet
    // Another is the last officer alive, yet the result is a loss: in this level type the
    // officer's death makes the level look at who is left, and Hero is already dead.
    KillPolice(another);
    EXPECT_TRUE(Lost());
}

// Ends the same level first with a loss, then with a win, to show that celebrating and stopping
// belong to the win. Of the three characters, Hero alone is both rescued and alive.
TEST_F(LevelTest, WinMakesRescuedSurvivorsCelebrateAndPoliceStop) {
    Character* hero = AddCharacter("Hero", true, true);
    Character* tied = AddCharacter("Tied", false);
    Character* dead = AddCharacter("Dead", true);
    dead->state = LivingObjectState::DEATH;
    AddPolice("Officer");
    level_->OnEndGame(EndGameType::LOSE);
    EXPECT_FALSE(*hero->endgameThread);
    EXPECT_EQ(CountLines("stops"), 0);
    level_->OnEndGame(EndGameType::WIN);
    EXPECT_TRUE(*hero->endgameThread);  // the celebration has begun
    EXPECT_FALSE(*tied->endgameThread);
    EXPECT_FALSE(*dead->endgameThread);
    EXPECT_EQ(CountLines("Police Officer stops"), 1);
}

TEST_F(LevelTest, PowerJobIsDoneWhenEnoughStayAliveForTheCheck) {
    level_->type = LevelType::POWER;
    // Three living workers are needed when the check ends, not just when it starts. C dies 1.0 s
    // into the first check, so at 1.5 s two are left and the job stays undone.
    level_->requireCharacterAmountToCompleteJobPower = 3;
    auto* job = eng::GameObject::Create("Brick", root_)->AddComponent<CountingJob>();
    level_->targetPowerInThisLevel = job;
    Character* a = AddCharacter("A", true, true);
    Character* b = AddCharacter("B", true);
    Character* c = AddCharacter("C", true);
    Character* d = AddCharacter("D", true);

    level_->OnAddingOneCharacterDoingJobPower(a);
    level_->OnAddingOneCharacterDoingJobPower(b);
    level_->OnAddingOneCharacterDoingJobPower(c);  // starts the 1.5 s check
    TickSeconds(1.0f);
    c->state = LivingObjectState::DEATH;
    TickSeconds(0.6f);
    EXPECT_EQ(job->completed, 0);

    // D brings the living back to three (A, B, D) and starts a new check of full length: 1.4 s is
    // too early, 1.6 s is past it.
    level_->OnAddingOneCharacterDoingJobPower(d);
    TickSeconds(1.4f);
    EXPECT_EQ(job->completed, 0);
    TickSeconds(0.2f);
    EXPECT_EQ(job->completed, 1);

    // A job object that has gone: the check logs instead of calling it.
    eng::DestroyImmediate(job->gameObject());
    EXPECT_FALSE(level_->targetPowerInThisLevel);
    level_->OnAddingOneCharacterDoingJobPower(d);
    TickSeconds(1.6f);
    EXPECT_EQ(CountLines("the level has no job object"), 1);
}

// With a requirement of 1, a single arrival would do in a power level. Here both arrivals are
// recorded, the same character twice, yet 2.0 s pass, longer than the 1.5 s check, with no job
// done.
TEST_F(LevelTest, ArrivalsOutsideAPowerLevelStartNoCheck) {
    level_->requireCharacterAmountToCompleteJobPower = 1;
    auto* job = eng::GameObject::Create("Brick", root_)->AddComponent<CountingJob>();
    level_->targetPowerInThisLevel = job;
    Character* a = AddCharacter("A", true, true);
    level_->OnAddingOneCharacterDoingJobPower(a);
    level_->OnAddingOneCharacterDoingJobPower(a);
    EXPECT_EQ(level_->charactersDoingJobPower.size(), 2u);
    TickSeconds(2.0f);
    EXPECT_EQ(job->completed, 0);
}

TEST_F(LevelTest, SightLineIsBlockedBySolidCollidersOnTheMaskOnly) {
    const int ground = eng::Layers::NameToLayer("Ground");
    const int pin = eng::Layers::NameToLayer("Pin");
    ASSERT_GE(ground, 0);
    ASSERT_GE(pin, 0);
    eng::GameObject* officer = eng::GameObject::Create("Officer", root_);
    auto* body = officer->AddComponent<eng::BoxCollider2D>();
    body->size = {1, 2};

    struct Case {
        const char* what;
        eng::Vec2 wallPosition;
        int layer;
        bool trigger;
        bool blocked;
    };
    // With boxes centred on their position, the near wall covers x 2.3 to 2.7, between the officer
    // at 0 and the target at 5; the far one begins at 7.3. The low wall spans y -1.0 to -0.6,
    // level with the 2-high body's lower end, so the sight box has to be shorter than the body.
    const std::vector<Case> cases = {
        {"solid wall in between", {2.5f, 0.5f}, ground, false, true},
        {"trigger in between", {2.5f, 0.5f}, ground, true, false},
        {"wall on another layer", {2.5f, 0.5f}, pin, false, false},
        {"wall below the sight box", {2.5f, -0.8f}, ground, false, false},
        {"wall beyond the target", {7.5f, 0.5f}, ground, false, false},
    };
    const uint32_t mask = eng::Layers::GetMask({"Ground"});
    for (const Case& c : cases) {
        eng::GameObject* wall = eng::GameObject::Create("Wall", root_);
        wall->SetLayer(c.layer);
        wall->transform().SetPosition({c.wallPosition.x, c.wallPosition.y, 0});
        auto* box = wall->AddComponent<eng::BoxCollider2D>();
        box->size = {0.4f, 0.4f};
        box->isTrigger = c.trigger;
        EXPECT_EQ(level_->HasOneBlockedInTheMiddle(body, officer, {5, 0, 0}, mask), c.blocked) << c.what;
        // Removed at once, or the blocking wall of the first case would still stand during the
        // later ones.
        eng::DestroyImmediate(wall);
    }
    // The officer's own collider never blocks its sight.
    officer->SetLayer(ground);
    // The officer is now on the masked layer, so the result rests on its own collider being
    // skipped, not on the layer filter.
    EXPECT_FALSE(level_->HasOneBlockedInTheMiddle(body, officer, {5, 0, 0}, mask));
}

}  // namespace
