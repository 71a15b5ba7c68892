// The cost of one active tween's update: N move tweens on N objects, advanced by the tween
// module alone, reported per tween.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/tween/TweenModule.h"

using namespace eng;

namespace {

void BM_TweenUpdatePerTween(benchmark::State& state) {
    Log::SetConsoleEcho(false);
    World world;
    world.CreateScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* g = GameObject::Create("t" + std::to_string(i));
        DOMove(g, {10, 5, 0}, 1e6f)
            ->SetEase(i % 2 ? Ease::OutBack : Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
    TweenModule* tweens = world.GetModule<TweenModule>();
    tweens->AfterUpdate(1.0f / 60, 1.0f / 60);  // take the new tweens in and start them
    for (auto _ : state)
        tweens->AfterUpdate(1.0f / 60, 1.0f / 60);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["active"] = tweens->ActiveCount();
}
BENCHMARK(BM_TweenUpdatePerTween)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
