/*
 * Keeps one process-wide task queue in which a generation number says whether tasks are accepted
 * and for whom. Opening clears the queue, issues a new generation and records the calling thread;
 * closing sets the generation to 0, which turns further posts away. Each access to the shared
 * state holds the mutex, but tasks are run and destroyed after it is released.
 */
#include "engine/core/MainThread.h"

#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace eng {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    uint64_t generation = 0;      // 0: closed
    uint64_t lastGeneration = 0;  // never reused, so a stale generation stays stale
    std::thread::id mainThread;
};

// Never destroyed: a worker that finishes while the process exits still finds a queue.
Queue& TheQueue() {
    static Queue* q = new Queue;
    return *q;
}

// The caller must already hold the mutex. An empty function is dropped here, since calling one
// later would throw std::bad_function_call.
void Enqueue(Queue& q, std::function<void()>&& task) {
    if (task) q.tasks.push_back(std::move(task));
}

}  // namespace

void MainThread::Post(std::function<void()> task) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    if (q.generation != 0) Enqueue(q, std::move(task));
}

uint64_t MainThread::Generation() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.generation;
}

void MainThread::PostTo(uint64_t generation, std::function<void()> task) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    // The explicit zero test matters: a worker that read 0 while the queue was closed would
    // otherwise match a closed queue.
    if (generation != 0 && generation == q.generation) Enqueue(q, std::move(task));
}

bool MainThread::IsMainThread() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.generation != 0 && q.mainThread == std::this_thread::get_id();
}

size_t MainThread::Pending() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.tasks.size();
}

void MainThread::Open() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.tasks.clear();
    // Counting from lastGeneration gives 1, 2, 3 across reopenings even though Close resets
    // generation to 0 in between.
    q.generation = ++q.lastGeneration;
    q.mainThread = std::this_thread::get_id();
}

void MainThread::Close() {
    std::deque<std::function<void()>> dropped;
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        dropped.swap(q.tasks);
        q.generation = 0;
    }
    // `dropped` goes out of scope here, outside the lock: a task's captures may post on
    // destruction without deadlocking.
}

void MainThread::RunPending() {
    std::deque<std::function<void()>> batch;
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        if (q.generation == 0 || q.mainThread != std::this_thread::get_id()) return;
        // Swapping the tasks out frees the mutex before they run; it is not recursive, so a task
        // that posts would otherwise deadlock.
        batch.swap(q.tasks);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("Main-thread task failed: ") + e.what());
        } catch (...) {
            Log::Error("Main-thread task failed: unknown error");
        }
    }
}

}  // namespace eng
