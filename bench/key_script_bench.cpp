// Parsing a key script of many items, from VEXLO_KEYS and from a file of
// one line: the time goes with the script's length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pc/core/key_script.h"

namespace {

void BM_KeyScriptItems(benchmark::State& state) {
  std::string script;
  for (int64_t i = 0; i < state.range(0); ++i) script += "{Right}{Left}";
  const std::string file = state.range(1) ? "keys.txt" : "";
  std::vector<pc::ScriptItem> items;
  std::string error;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pc::ParseKeyScript(script, file, &items, &error));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KeyScriptItems)
    ->ArgsProduct({{2000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
