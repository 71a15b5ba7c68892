// Content building speed: an object tree nested N levels deep. Building must grow linearly with
// the number of objects, however they nest (reported per object: the figure stays flat as N grows).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace eng;

namespace {

// {"name": "n", "children": [{"name": "n", "children": [ ... ]}]} nested `depth` levels.
std::string Chain(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"({"name": "n", "position": [1, 0], "children": [)";
    text += R"({"name": "leaf"})";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    return text;
}

void BM_BuildNestedTemplatePerObject(benchmark::State& state) {
    Log::SetConsoleEcho(false);
    World world;
    const int depth = static_cast<int>(state.range(0));
    const std::string text = Chain(depth);
    for (auto _ : state) {
        auto root = LoadTemplateFromString(text, "BenchChain");
        if (!root) state.SkipWithError("the chain did not build");
        benchmark::DoNotOptimize(root.get());
    }
    state.SetItemsProcessed(state.iterations() * (depth + 1));
}
BENCHMARK(BM_BuildNestedTemplatePerObject)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Arg(127)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
