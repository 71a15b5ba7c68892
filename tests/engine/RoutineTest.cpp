/*
 * Tests coroutine routines that belong to a component and are advanced by world ticks. Each test
 * starts routines on a probe component, steps frames by hand and then checks counters or a shared
 * journal of strings for what ran and in which order. Small sentinels living inside the routines
 * count destroyed frames, which shows that stopping a routine cleans up its locals. The world must
 * exist, with a scene and an owner, before a routine can start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/routine/Routine.h"

using namespace eng;

namespace {

// One list for the whole process, so routines and component hooks can write to it without being
// handed a pointer. The fixture empties it before each test.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Counts its destruction, to show a routine's locals are destroyed when it stops.
struct Sentinel {
    // The counter must outlive the routine. TearDown destroys the world after the test's locals
    // are gone, so tests end such routines before they return.
    int* count;
    ~Sentinel() { ++*count; }
};

class RoutineProbe : public Component {
    ENG_COMPONENT(RoutineProbe)
    bool startOnFirstUpdate = false;
    bool started = false;

    Routine Steps() {
        Journal().push_back("start");
        co_await NextFrame();
        Journal().push_back("next");
        co_await WaitForEndOfFrame();
        Journal().push_back("eof");
    }
    void OnUpdate() override {
        if (startOnFirstUpdate && !started) {
            // OnUpdate runs every frame, so this flag keeps the routine to a single start.
            started = true;
            StartRoutine(this, Steps());
        }
    }
    void OnLateUpdate() override {
        // The frame number tells which frame's late hook ran, as in "late1" and "late2".
        if (startOnFirstUpdate) Journal().push_back("late" + std::to_string(Time::frameCount()));
    }
};

// Has no end of its own, so the sentinel can only be destroyed by stopping the routine from
// outside.
Routine Forever(int* frames, int* destroyed) {
    Sentinel s{destroyed};
    for (;;) {
        ++*frames;
        co_await NextFrame();
    }
}

// Needs two frames after its start, then either returns or throws. The sentinel is destroyed both
// ways.
Routine Child(int* destroyed, bool fail) {
    Sentinel s{destroyed};
    Journal().push_back("child in");
    co_await NextFrame();
    co_await NextFrame();
    if (fail) throw std::runtime_error("child failed");
    Journal().push_back("child out");
}

Routine Parent(int* destroyed, bool fail) {
    Sentinel s{destroyed};
    try {
        // Awaiting another routine runs it inside this one. An exception that leaves Child is
        // thrown again here, where the catch can take it.
        co_await Child(destroyed, fail);
    } catch (const std::exception& e) {
        Journal().push_back(std::string("caught ") + e.what());
    }
    Journal().push_back("parent done");
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        Log::SetConsoleEcho(false);
        world = std::make_unique<World>();
        world->CreateScene("Test");
        owner = GameObject::Create("Owner")->AddComponent<RoutineProbe>();
    }
    void TearDown() override { world.reset(); }
    // A quarter second is exact in binary, so two or four frames add up to a wait without rounding
    // error.
    void Frame(float dt = 0.25f) { world->Tick(dt); }
    std::unique_ptr<World> world;
    RoutineProbe* owner = nullptr;
};

}  // namespace

TEST_F(RoutineTest, WaitForSecondsFollowsGameTimeRealtimeDoesNot) {
    Time::SetTimeScale(0.5f);
    int scaled = 0, real = 0;
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would stay behind in the lambda object.
    auto wait = [](int* done, bool realtime) -> Routine {
        if (realtime)
            co_await WaitForSecondsRealtime(0.5f);
        else
            co_await WaitForSeconds(0.5f);
        *done = 1;
    };
    StartRoutine(owner, wait(&scaled, false));
    StartRoutine(owner, wait(&real, true));
    Frame();
    EXPECT_EQ(real, 0);
    Frame();  // 0.5 s of real time, 0.25 s of game time
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    // At half speed each frame adds 0.125 s of game time, so the scaled wait of 0.5 s ends on the
    // fourth frame.
    Frame();
    EXPECT_EQ(scaled, 0);
    Frame();
    EXPECT_EQ(scaled, 1);
}

TEST_F(RoutineTest, RunsAtOnceThenOncePerFrame) {
    int frames = 0, destroyed = 0;
    RoutineHandle h = StartRoutine(owner, Forever(&frames, &destroyed));
    EXPECT_EQ(frames, 1);  // up to its first wait, before StartRoutine returns
    Frame();
    Frame();
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(IsRoutineRunning(h));
    StopRoutine(h);
    // The locals are gone as soon as StopRoutine returns, without waiting for a frame.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(IsRoutineRunning(h));
    Frame();
    EXPECT_EQ(frames, 3);
}

TEST_F(RoutineTest, NextFrameAndEndOfFrameKeepTheFrameOrder) {
    owner->startOnFirstUpdate = true;
    Frame();
    Frame();
    // Started in frame 1's update: the next-frame wait resumes in frame 2 before the after-frame
    // hooks, the end-of-frame wait after them.
    const std::vector<std::string> expected = {"start", "late1", "next", "late2", "eof"};
    EXPECT_EQ(Journal(), expected);
}

TEST_F(RoutineTest, StopsWhenTheOwnerIsDeactivatedOrDestroyed) {
    int framesA = 0, destroyedA = 0;
    RoutineHandle a = StartRoutine(owner, Forever(&framesA, &destroyedA));
    owner->gameObject()->SetActive(false);
    Frame();
    EXPECT_FALSE(IsRoutineRunning(a));
    EXPECT_EQ(destroyedA, 1);
    owner->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(framesA, 1);  // not resumed by the reactivation

    int framesB = 0, destroyedB = 0;
    RoutineHandle b = StartRoutine(owner, Forever(&framesB, &destroyedB));
    // No frame runs before the checks: destroying the owner ends its routines at once. `owner`
    // must not be used after this.
    DestroyImmediate(owner->gameObject());
    EXPECT_EQ(destroyedB, 1);
    EXPECT_FALSE(IsRoutineRunning(b));
    Frame();
    EXPECT_EQ(framesB, 1);
}

TEST_F(RoutineTest, StartingOnAnInactiveOwnerIsRefused) {
    owner->gameObject()->SetActive(false);
    int frames = 0, destroyed = 0;
    // Empties the log so that the message found below comes from this refused start.
    Log::ClearCapture();
    RoutineHandle h = StartRoutine(owner, Forever(&frames, &destroyed));
    EXPECT_FALSE(h);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(destroyed, 0);  // never ran, so its local never existed
    EXPECT_TRUE(Log::Contains("not active"));
}

TEST_F(RoutineTest, NestedRoutineRunsInsideAndPassesItsErrorUp) {
    int destroyed = 0;
    StartRoutine(owner, Parent(&destroyed, false));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"child in"}));
    // The first frame ends Child's first wait. The second ends the other one, and Parent finishes
    // within that same frame.
    Frame();
    Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"child in", "child out", "parent done"}));
    EXPECT_EQ(destroyed, 2);

    Journal().clear();
    StartRoutine(owner, Parent(&destroyed, true));
    Frame();
    Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"child in", "caught child failed", "parent done"}));

    // Stopping the outer routine while the inner one waits destroys both frames.
    destroyed = 0;
    RoutineHandle h = StartRoutine(owner, Parent(&destroyed, false));
    StopAllRoutines(owner);
    EXPECT_FALSE(IsRoutineRunning(h));
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RoutineTest, WaitUntilAndSelfStop) {
    bool open = false;
    int passed = 0;
    auto gate = [](bool* flag, int* out) -> Routine {
        // The condition is checked again as frames pass, so setting the flag between two frames
        // lets the routine through on the next one.
        co_await WaitUntil([flag] { return *flag; });
        ++*out;
    };
    StartRoutine(owner, gate(&open, &passed));
    Frame();
    EXPECT_EQ(passed, 0);
    open = true;
    Frame();
    EXPECT_EQ(passed, 1);

    // A routine that stops itself runs on to its next wait, then ends.
    int after = 0;
    RoutineHandle self;
    auto quitter = [](RoutineHandle* me, int* out) -> Routine {
        // This wait is needed: `self` is assigned only after StartRoutine returns, so the handle
        // would still be empty if the routine used it at once.
        co_await NextFrame();
        StopRoutine(*me);
        ++*out;
        co_await NextFrame();
        ++*out;
    };
    self = StartRoutine(owner, quitter(&self, &after));
    Frame();
    Frame();
    // The first frame runs the stop and the first increment. The second frame finds nothing to
    // resume, so the count stays at 1.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(IsRoutineRunning(self));
}
