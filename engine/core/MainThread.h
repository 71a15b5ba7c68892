// Work handed to the main thread from any thread: a worker (a network fetch, a file read) posts
// a task, and the world's frame runs it on the main thread, where everything else of the game
// runs, so the task may touch the engine, the preference store and the log freely.
//
// The queue belongs to the running world. World::Tick drains it once per frame, at the start of
// phase 4 (after the per-frame hooks, before tweens, animation and routines; see World.h). A
// drain runs the tasks queued before it began, oldest first; a task posted while the queue is
// being drained (also by one of its tasks) runs in the next frame's drain. A task that throws is
// logged as an error line and the others still run.
//
// Nothing runs after its world is gone: the queue is emptied when the world ends, a post made
// while no world runs is dropped, and a post aimed at a world through its Generation() is
// dropped once another world has taken over (a worker started in one test never reaches into
// the next one's world).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

class MainThread {
public:
    // Queues `task` for the running world's next drain. Any thread.
    static void Post(std::function<void()> task);
    // The running world's queue; 0 while no world runs. Read it on the main thread when work
    // starts and post the work's result with PostTo.
    static uint64_t Generation();
    // Queues `task` if the world of `generation` still runs; drops it otherwise. Any thread.
    static void PostTo(uint64_t generation, std::function<void()> task);
    // True on the thread that created the running world.
    static bool IsMainThread();
    // Tasks waiting for a drain.
    static size_t Pending();

    // Engine side: the world opens the queue when it is created (the calling thread becomes the
    // main thread), drains it every frame and closes it, dropping what is left, when it ends.
    static void Open();
    static void Close();
    static void RunPending();
};

}  // namespace eng
