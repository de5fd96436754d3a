// The library scan's lists on their own: the GUID tally and the texture list, with as many
// entries as a large install gives them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "scan/guid_tally.h"
#include "scan/texture_list.h"

namespace tarnwick {
namespace {

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::vector<std::string> GuidTexts(size_t count) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i) {
    uint8_t bytes[16];
    const uint64_t a = Mix(2 * i);
    const uint64_t b = Mix(2 * i + 1);
    for (int k = 0; k < 8; ++k) {
      bytes[k] = static_cast<uint8_t>(a >> (8 * k));
      bytes[k + 8] = static_cast<uint8_t>(b >> (8 * k));
    }
    std::string& text = texts.emplace_back(platform::kGuidTextSize, '\0');
    platform::FormGuidText(bytes, text.data());
  }
  return texts;
}

// range(0) distinct GUIDs, each tallied once, 50 to a file: the time per record.
void TallyGuids(benchmark::State& state) {
  const std::vector<std::string> guids = GuidTexts(static_cast<size_t>(state.range(0)));
  std::vector<std::string> paths;
  for (size_t i = 0; i < guids.size() / 50 + 1; ++i) {
    paths.push_back("/sim/Addon Scenery/Area " + std::to_string(i / 10) + "/scenery/lib" +
                    std::to_string(i) + ".bgl");
  }
  for (auto _ : state) {
    GuidTally tally;
    for (size_t i = 0; i < guids.size(); ++i) tally.Add(guids[i], paths[i / 50]);
    benchmark::DoNotOptimize(tally.Size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(TallyGuids)->Arg(1000)->Arg(250000)->Unit(benchmark::kMillisecond);

// range(0) distinct texture names, each added once: the time per new spelling.
void CollectTextures(benchmark::State& state) {
  std::vector<std::string> names;
  for (int64_t i = 0; i < state.range(0); ++i) {
    names.push_back("KS" + std::to_string(Mix(static_cast<uint64_t>(i)) % 100000) + "_Roof" +
                    std::to_string(i) + ".bmp");
  }
  for (auto _ : state) {
    TextureList list;
    for (const std::string& name : names) list.Add(name);
    benchmark::DoNotOptimize(list.Size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(CollectTextures)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same names, each also in lower and in upper case: the time per spelling.
void CollectTexturesInThreeSpellings(benchmark::State& state) {
  std::vector<std::string> names;
  for (int64_t i = 0; i < state.range(0); ++i) {
    std::string name = "KS" + std::to_string(Mix(static_cast<uint64_t>(i)) % 100000) + "_Roof" +
                       std::to_string(i) + ".bmp";
    std::string lower = name;
    std::string upper = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    names.push_back(name);
    names.push_back(lower);
    names.push_back(upper);
  }
  for (auto _ : state) {
    TextureList list;
    for (const std::string& name : names) list.Add(name);
    benchmark::DoNotOptimize(list.Size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 3 * state.range(0));
}
BENCHMARK(CollectTexturesInThreeSpellings)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
