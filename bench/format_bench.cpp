// The formatting functions: coordinates, identifiers, fixed-point numbers and GUID text.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/guid.h"
#include "render/format.h"

namespace tarnwick {
namespace {

// Packed values spread over the whole range, so no single digit pattern is measured.
uint32_t Spread(uint32_t i) {
  // The unsigned product wraps modulo 2^32, and since the multiplier is odd, no two counters share
  // a value: 1 gives 2654435761, 2 gives 1013904226.
  return i * 2654435761u;
}

void CoordinateText(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  uint32_t i = 0;
  for (auto _ : state) {
    ++i;
    // The shift leaves 29 bits, at most 536870911, and the flag alternates with the counter's
    // lowest bit, so both of its cases are timed equally.
    std::string text = PackedCoordToText(Spread(i) >> 3, (i & 1) != 0, mode);
    // Without this use of the result, the optimizer could drop the formatting being timed.
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(CoordinateText)->Arg(0)->Arg(1)->Arg(2);

void IdentifierText(benchmark::State& state) {
  uint32_t i = 0;
  for (auto _ : state) {
    std::string text = PackedIdentToText(Spread(++i), 5);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(IdentifierText);

void FloatText(benchmark::State& state) {
  uint32_t i = 0;
  for (auto _ : state) {
    // The remainder, 0 to 99999, becomes about -12000 to 24999.63, so negative and positive
    // numbers are both formatted.
    const float value = static_cast<float>(Spread(++i) % 100000u) * 0.37f - 12000.0f;
    std::string text = FixedText(value, 9, 5);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(FloatText);

void GuidText(benchmark::State& state) {
  std::array<uint8_t, 16> guid{};
  uint32_t i = 0;
  for (auto _ : state) {
    const uint32_t n = Spread(++i);
    // The shift runs 0, 8, 16, 24 and starts over, so the four bytes of n, lowest first, fill the
    // GUID four times.
    for (size_t b = 0; b < guid.size(); ++b) guid[b] = static_cast<uint8_t>(n >> (b % 4 * 8));
    std::array<char, platform::kGuidTextSize> text;
    platform::FormGuidText(guid.data(), text.data());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(GuidText);

}  // namespace
}  // namespace tarnwick
