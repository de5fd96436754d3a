// The portable Windows order on texture names: one key per distinct name, as a scan builds them,
// and the direct comparison; the host's own comparer beside them for scale.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/win_case.h"
#include "platform/win_sort.h"

namespace tarnwick {
namespace {

// Texture-like names: stems with underscores, hyphens, digits, an accent now and then.
std::vector<std::string> TextureNames(size_t count) {
  // Latin-1 bytes; an octal escape ends after three digits, so the letter after it stays a letter.
  const char* stems[] = {"BRA_ABRI", "Monolito", "roof-tile", "Stra\337e", "L'\351glise", "grass"};
  const char* suffixes[] = {"", "_LM", "_0", "-night", "_spec"};
  const char* extensions[] = {".BMP", ".bmp", ".dds"};
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    names.push_back(std::string(stems[i % 6]) + std::to_string(i / 90) + suffixes[i / 6 % 5] +
                    extensions[i / 30 % 3]);
  }
  return names;
}

// range(0) names, one key each into a reused buffer: the time per key.
void SortKeys(benchmark::State& state) {
  const std::vector<std::string> names = TextureNames(static_cast<size_t>(state.range(0)));
  std::string key;
  for (auto _ : state) {
    for (const std::string& name : names) {
      key.clear();
      platform::AppendWindowsSortKey(name, key);
      benchmark::DoNotOptimize(key.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(SortKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

// Neighbours in sorted order, which share long prefixes: the time per comparison.
void DirectCompare(benchmark::State& state) {
  std::vector<std::string> names = TextureNames(static_cast<size_t>(state.range(0)));
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return platform::WindowsCompare(a, b) < 0;
  });
  for (auto _ : state) {
    int sum = 0;
    for (size_t i = 1; i < names.size(); ++i)
      sum += platform::WindowsCompare(names[i - 1], names[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (state.range(0) - 1));
}
BENCHMARK(DirectCompare)->Arg(100000)->Unit(benchmark::kMillisecond);

void HostComparerKeys(benchmark::State& state) {
  const std::vector<std::string> names = TextureNames(static_cast<size_t>(state.range(0)));
  const platform::TextComparer comparer;
  for (auto _ : state) {
    for (const std::string& name : names) {
      std::string key = comparer.SortKey(name);
      benchmark::DoNotOptimize(key.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(HostComparerKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same for the upcased comparison of the names as UTF-16.
void UpcasedCompare(benchmark::State& state) {
  std::vector<std::u16string> names;
  for (const std::string& name : TextureNames(static_cast<size_t>(state.range(0)))) {
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    return platform::CompareUpcased(a, b) < 0;
  });
  for (auto _ : state) {
    int sum = 0;
    for (size_t i = 1; i < names.size(); ++i)
      sum += platform::CompareUpcased(names[i - 1], names[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (state.range(0) - 1));
}
BENCHMARK(UpcasedCompare)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
