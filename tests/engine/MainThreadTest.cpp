// Tasks posted to the main thread: from worker threads, in order, run only by the world's frame on
// the thread that made the world, never after that world is gone.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/World.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Records in which frame phase a task ran relative to the per-frame hooks.
class PhaseProbe : public eng::Component {
    ENG_COMPONENT(PhaseProbe)
    std::vector<std::string>* trace = nullptr;
    void OnUpdate() override {
        // The pointer stays null until the test assigns it after AddComponent, so a probe without
        // a trace runs silently.
        if (trace) trace->push_back("update");
    }
    void OnLateUpdate() override {
        if (trace) trace->push_back("late");
    }
};

TEST(MainThreadTest, WorkerPostsRunInOrderOnTheMainThreadAtTheFramesDrain) {
    eng::World world;
    constexpr int kWorkers = 4, kEach = 200;
    std::vector<std::vector<int>> seen(kWorkers);
    // Tasks append to this vector and to seen without a lock. That holds only because they run one
    // after another inside Tick; on the workers these pushes would race.
    std::vector<std::thread::id> ranOn;
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            EXPECT_FALSE(eng::MainThread::IsMainThread());
            for (int i = 0; i < kEach; ++i)
                eng::MainThread::Post([&, w, i] {
                    seen[w].push_back(i);
                    ranOn.push_back(std::this_thread::get_id());
                });
        });
    // Joining first means all 4 * 200 = 800 posts are queued before the checks, so an empty ranOn
    // shows deferral and not slow workers.
    for (auto& t : workers)
        t.join();
    EXPECT_TRUE(eng::MainThread::IsMainThread());
    EXPECT_TRUE(ranOn.empty()) << "nothing runs until the frame drains the queue";
    world.Tick(kFrame);
    for (int w = 0; w < kWorkers; ++w) {
        ASSERT_EQ(seen[w].size(), static_cast<size_t>(kEach)) << "worker " << w;
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(seen[w][i], i) << "each worker's tasks keep their order";
    }
    for (const auto& id : ranOn)
        EXPECT_EQ(id, main);
    EXPECT_EQ(eng::MainThread::Pending(), 0u);
}

TEST(MainThreadTest, DrainsAfterTheFrameHooksAndDefersWhatItsTasksPost) {
    eng::World world;
    std::vector<std::string> trace;
    auto* probe = eng::GameObject::Create("Probe")->AddComponent<PhaseProbe>();
    probe->trace = &trace;
    world.Tick(kFrame);  // the probe's first frame
    // Drops what the first frame recorded, so the comparison below covers exactly one frame.
    trace.clear();

    eng::MainThread::Post([&] {
        trace.push_back("task");
        eng::MainThread::Post([&] { trace.push_back("posted by a task"); });
    });
    eng::MainThread::Post([] { throw std::runtime_error("boom"); });
    eng::MainThread::Post([&] { trace.push_back("after the failing task"); });
    world.Tick(kFrame);
    // The drain sits between OnUpdate and OnLateUpdate. The throwing task is caught and logged on
    // its own, so the task queued behind it still runs in the same frame, while the nested post
    // waits for the next Tick.
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "task", "after the failing task", "late"}));
    EXPECT_TRUE(eng::Log::Contains("Main-thread task failed: boom"));
    trace.clear();
    world.Tick(kFrame);
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "posted by a task", "late"}));
    // Removes the expected failure message so that it does not linger in the capture for later
    // tests.
    eng::Log::ClearCapture();
}

TEST(MainThreadTest, NothingRunsOnceItsWorldIsGone) {
    int ran = 0;
    // Lives outside the block because the number is needed after its world has ended.
    uint64_t firstGeneration = 0;
    {
        eng::World world;
        firstGeneration = eng::MainThread::Generation();
        eng::MainThread::Post([&] { ++ran; });  // still queued when the world ends
    }
    eng::MainThread::Post([&] { ++ran; });  // no world: dropped
    // Generation 0 stands for having no world, so a live world's number must differ from it.
    EXPECT_EQ(eng::MainThread::Generation(), 0u);

    eng::World next;
    EXPECT_NE(eng::MainThread::Generation(), firstGeneration);
    // Posts from a worker with the old number while a new world is running. The number decides,
    // not the presence of a world, so the task is dropped.
    std::thread late([&] { eng::MainThread::PostTo(firstGeneration, [&] { ++ran; }); });
    late.join();
    next.Tick(kFrame);
    EXPECT_EQ(ran, 0) << "a task of an ended world ran in the next one";
    // Counter-check: the same call with the current number does run, so the zero above is not just
    // a queue that runs nothing.
    eng::MainThread::PostTo(eng::MainThread::Generation(), [&] { ++ran; });
    next.Tick(kFrame);
    EXPECT_EQ(ran, 1);
}

}  // namespace
