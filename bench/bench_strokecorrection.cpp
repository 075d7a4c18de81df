// The pressure road of every pen packet: the stroke-correction table (ApplyCorrection) and then the
// brush's pressure table (MapPressure), over 1000 packets of a drag, beside MapPressure alone and a flat
// loop doing the same two clamped table reads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/tools/brushcurve.h"
#include "app/tools/brushtracking.h"
#include "platform/win/wintablet.h"

namespace {

constexpr int kPackets = 1000;

std::vector<QVDPacket> Drag() {
  std::vector<QVDPacket> v(kPackets);
  for (int i = 0; i < kPackets; ++i) v[i].pressure = 0.1 + 1.05 * std::sin(i / double(kPackets) * 3.14);
  return v;
}

void Tables() {
  CURVE_POINTS c{};
  c.points[1] = POINT{1200, 2200};
  c.points[2] = POINT{4096, 4096};
  c.count = 3;
  BuildCorrectionTable(c);
  POINT p[8];
  BuildPressureTable(p, SetDefaultPressureCurve(p, 8));
}

void BM_CorrectThenMap(benchmark::State &state) {
  Tables();
  const std::vector<QVDPacket> drag = Drag();
  for (auto _ : state) {
    double sum = 0;
    for (QVDPacket q : drag) {
      ApplyCorrection(q, 3);
      sum += MapPressure(q);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_CorrectThenMap);

void BM_MapOnly(benchmark::State &state) {
  Tables();
  const std::vector<QVDPacket> drag = Drag();
  for (auto _ : state) {
    double sum = 0;
    for (const QVDPacket &q : drag) sum += MapPressure(q);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_MapOnly);

// Reference: the same two clamped reads of 4096-entry tables as a flat loop.
void BM_FlatTwoTables(benchmark::State &state) {
  Tables();
  const std::vector<QVDPacket> drag = Drag();
  const int32_t *a = GetCorrectionTable(), *b = GetPressureTable();
  auto read = [](const int32_t *t, double p) {
    const double s = p * 4095.0;
    const int i = s >= 4095.0 ? 4095 : s > 0 ? static_cast<int>(s) : 0;
    const double v = t[i] / 4095.0;
    return v > 1.0 ? 1.0 : v;
  };
  for (auto _ : state) {
    double sum = 0;
    for (const QVDPacket &q : drag) sum += read(b, read(a, q.pressure > 1.0 ? 1.0 : q.pressure));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_FlatTwoTables);

}  // namespace
