// Engine core speed: per-frame hook dispatch and template instantiation.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace eng;

namespace {

class Counter : public Component {
    ENG_COMPONENT(Counter)
    int ticks = 0;
    void OnUpdate() override { benchmark::DoNotOptimize(++ticks); }
};

class Payload : public Component {
    ENG_COMPONENT(Payload)
    float speed = 1;
    std::string label = "piece";
    Ref<GameObject> target;
    void Reflect(FieldVisitor& v) override {
        v("speed", speed);
        v("label", label);
        v("target", target);
    }
};

// One frame with N live components, reported per component. The engine's fixed per-frame
// work (module phases, scene bookkeeping) is spread over the N components.
void BM_FrameDispatchPerComponent(benchmark::State& state) {
    Log::SetConsoleEcho(false);
    World world;
    world.CreateScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        GameObject::Create("o" + std::to_string(i))->AddComponent<Counter>();
    world.Tick(1.0f / 60);  // first-frame hooks
    for (auto _ : state)
        world.Tick(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatchPerComponent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A 100-object template (a root with 99 children in two levels, each with a component holding a
// reference into the tree) instantiated into the scene, then destroyed outside the timing.
void BM_Instantiate100(benchmark::State& state) {
    Log::SetConsoleEcho(false);
    World world;
    world.CreateScene("Bench");
    auto tpl = GameObject::CreateDetached("Level");
    std::vector<GameObject*> all{tpl.get()};
    for (int i = 0; i < 9; ++i) {
        auto group = GameObject::CreateDetached("Group" + std::to_string(i));
        GameObject* g = group.get();
        tpl->AdoptDetachedChild(std::move(group));
        all.push_back(g);
        for (int j = 0; j < 10; ++j) {
            auto leaf = GameObject::CreateDetached("Piece" + std::to_string(j));
            all.push_back(leaf.get());
            g->AdoptDetachedChild(std::move(leaf));
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        auto p = std::make_shared<Payload>();
        p->target.Reset(all[(i * 7) % all.size()]);
        all[i]->AttachComponent(p);
    }
    benchmark::DoNotOptimize(all.size());
    for (auto _ : state) {
        GameObject* copy = Instantiate(tpl.get());
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(all.size());
}
BENCHMARK(BM_Instantiate100)->Unit(benchmark::kMicrosecond);

}  // namespace
