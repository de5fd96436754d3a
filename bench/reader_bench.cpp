// The reader's speed over a model library file already in memory, in bytes per second: the
// in-memory constructor runs the same steps as a load from disk, without the file system. And a
// glTF library of 64 MiB loaded from disk as the scan loads it, in pages.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/gltf_builder.h"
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

// A library of 48 glTF models of one to three LODs and 64 MiB of geometry, written to the temporary
// folder, loaded as the scan loads it (one buffer kept from load to load): the file's bytes per
// second, of which only the pages that hold the headers, the XML and the JSON are read.
void LoadLargeGltfLibrary(benchmark::State& state) {
  std::vector<std::pair<fixture::Guid, fixture::Pieces>> models;
  for (uint32_t i = 0; i < 48; ++i) {
    std::vector<std::vector<std::string>> lods(1 + i % 3);
    for (auto& images : lods) {
      for (uint32_t t = 0; t < 6; ++t)
        images.push_back("LSZF_" + std::to_string((i + t) % 60) + ".PNG.DDS");
    }
    models.emplace_back(
        fixture::NumberedGuid(i),
        fixture::SimpleGltfModel(fixture::NumberedGuid(i), "hangar" + std::to_string(i), lods,
                                 (uint64_t{64} << 20) / 48 / lods.size()));
  }
  const fixture::Pieces library = fixture::PiecesLibrary(models, {0x30});
  const std::string path =
      (std::filesystem::temp_directory_path() / "tarnwick-bench-gltf-library.bgl").string();
  if (!library.WriteTo(path)) {
    state.SkipWithError("cannot write the library");
    return;
  }
  ImageBuffer buffer;
  int64_t reads = 0;
  for (auto _ : state) {
    int32_t result = -1;
    TNewBGL file(path, result, {TBGLSectionKind::Model}, buffer);
    benchmark::DoNotOptimize(result);
    reads = file.FileReads;
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(library.Size()));
  state.counters["file_bytes"] = static_cast<double>(library.Size());
  state.counters["reads"] = static_cast<double>(reads);
}
BENCHMARK(LoadLargeGltfLibrary);

}  // namespace
}  // namespace tarnwick
