// The reader's speed over a model library file already in memory, in bytes per second: the
// in-memory constructor runs the same steps as a load from disk, without the file system.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/placement_bytes.h"
#include "tests/support/recording_notifier.h"

namespace tarnwick {
namespace {

// count models, FS9 and FSX mixed, each with four textures, as in a typical library file.
std::vector<uint8_t> Library(int count) {
  std::vector<fixture::ModelLayout> models;
  for (int i = 0; i < count; ++i) {
    fixture::ModelLayout model;
    model.Id = fixture::NumberedGuid(static_cast<uint32_t>(i));
    model.Version = i % 3 == 0 ? 9 : 10;
    model.Name = "Hangar_KSEA_" + std::to_string(i);
    for (int t = 0; t < 4; ++t) {
      model.Textures.push_back("KSEA_HangarRoof" + std::to_string((i + t) % 90) + ".bmp");
    }
    models.push_back(std::move(model));
  }
  return fixture::LibraryFile(models);
}

void LoadModels(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Library(static_cast<int>(state.range(0)));
  fixture::RecordingNotifier notifier;
  for (auto _ : state) {
    int32_t result = -1;
    TNewBGL file("library.bgl", bytes, result, {TBGLSectionKind::Model}, notifier);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(file.Sections.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(LoadModels)->Arg(1)->Arg(50)->Arg(500);

// The same file when the caller asks for every section kind.
void LoadEverySection(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Library(50);
  fixture::RecordingNotifier notifier;
  for (auto _ : state) {
    int32_t result = -1;
    TNewBGL file("library.bgl", bytes, result, {TBGLSectionKind::AnySection}, notifier);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(LoadEverySection);

// An airport file that places range(0) objects (of 200 GUIDs), loaded for model data as the scan
// loads it, without (range(1) 0) and with (1) the list of placed GUIDs: the list's walk costs
// the difference.
void LoadAirportPlacements(benchmark::State& state) {
  std::vector<fixture::Guid> objects;
  for (int64_t i = 0; i < state.range(0); ++i) {
    objects.push_back(fixture::NumberedGuid(static_cast<uint32_t>(i % 200)));
  }
  const std::vector<uint8_t> bytes = fixture::BuildBgl(fixture::AirportWithPlacements(objects));
  const BglReading reading{.PlacedGuids = state.range(1) != 0};
  fixture::RecordingNotifier notifier;
  for (auto _ : state) {
    int32_t result = -1;
    TNewBGL file("airport.bgl", bytes, result, {TBGLSectionKind::Model}, notifier,
                 allowance::kFloor, reading);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(file.PlacedGuids.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
  state.counters["placements"] = static_cast<double>(state.range(0));
}
BENCHMARK(LoadAirportPlacements)->ArgsProduct({{375, 5000}, {0, 1}});

}  // namespace
}  // namespace tarnwick
