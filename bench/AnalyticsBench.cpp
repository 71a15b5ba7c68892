// Analytics: what one event costs the main thread (the hand-over to the sender, the record for
// the dump and the log line included), and how fast the worker writes events into the outbox file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsOutbox.h"
#include "services/AnalyticsSender.h"
#include "services/AnalyticsService.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchDir(const char* name) {
    const fs::path dir =
        fs::temp_directory_path() / ("pinheist-bench-" + std::string(name) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Level events from the game's main thread, as the game sends them on a phone: bursts of 20 (a
// level's start and end bring a handful at once), timed per event. Arg 1: with the sender taking
// them over and writing the outbox file (no collector: the events stay in the file), waiting
// untimed after each burst until the worker has them; arg 0: the record and the log line alone.
void BM_LevelEventOnTheMainThread(benchmark::State& state) {
    constexpr int kBurst = 20;
    eng::Log::SetConsoleEcho(false);
    eng::Platform::SetKind(eng::Platform::Kind::Android);
    const fs::path dir = BenchDir("events");
    if (state.range(0) == 1) AnalyticsService::StartSending(dir.string(), std::string());
    AnalyticsSender* sender = AnalyticsService::Sender();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurst; ++i)
            AnalyticsManager::LogEventLevelStarted(12, "Level_OP2_12(Clone)");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        AnalyticsService::Reset();  // the runner drains both once a dump
        eng::Log::ClearCapture();
        while (sender && sender->stats().queued > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    AnalyticsService::StopSending();
    AnalyticsService::Reset();
    eng::Log::ClearCapture();
    eng::Platform::SetKind(eng::Platform::Kind::Desktop);
    fs::remove_all(dir);
}
BENCHMARK(BM_LevelEventOnTheMainThread)->Arg(0)->Arg(1)->UseManualTime();

// The worker's side: batches of N events written into the outbox file in one transaction each
// (the cap keeps the file from growing without end).
void BM_OutboxInsertPerEvent(benchmark::State& state) {
    const fs::path dir = BenchDir("outbox");
    AnalyticsOutbox box(20000, nullptr);
    box.Open((dir / AnalyticsOutbox::kFileName).string());
    const std::vector<AnalyticsParameter> params = {{"level_name", 12},
                                                    {"level", "Level_OP2_12(Clone)"},
                                                    {"level_by_index", "level-12_Level_OP2_12(Clone)"}};
    const std::vector<AnalyticsOutgoing> batch(static_cast<size_t>(state.range(0)),
                                               AnalyticsOutgoing{"level_started", params, 1700000000000});
    for (auto _ : state)
        box.Insert(batch);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    box.Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_OutboxInsertPerEvent)->Arg(1)->Arg(50);

}  // namespace
