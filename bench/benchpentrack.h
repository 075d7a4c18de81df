// The 1000-point pressure path of the pen and brush tool benchmarks: a wave across a B4 page at 600 dpi,
// pressure rising and falling along it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "app/history/domanager.h"
#include "app/tools/pentool.h"
#include "common/geometry/ucpoint.h"

struct QvBenchPenTrack {
  static constexpr int kPoints = 1000;
  static constexpr int kWidth = 6071, kHeight = 8598;
  std::vector<UCPoint> points;
  std::vector<double> pressures;
  QvBenchPenTrack() {
    for (int i = 0; i < kPoints; ++i) {
      const double t = i / double(kPoints - 1);
      points.emplace_back(int(500 + 4000 * t), int(3000 + 800 * std::sin(t * 6.28)));
      pressures.push_back(0.2 + 0.8 * std::sin(t * 3.14));
    }
  }
  static const QvBenchPenTrack &Get() {
    static QvBenchPenTrack track;
    return track;
  }
};

// Drives the tool along the track one event per packet, timing each event; the history is emptied
// between rounds outside the timing. Counters: the mean, the 99th percentile and the worst event in
// microseconds.
template <class Tool, class Gesture>
void QvBenchTimedStroke(benchmark::State &state, Tool &tool, Gesture &g, CDoManager *history, bool dragAtPress) {
  const QvBenchPenTrack &p = QvBenchPenTrack::Get();
  const int n = QvBenchPenTrack::kPoints;
  std::vector<double> times;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      auto e = g.At(p.points[size_t(i)].x, p.points[size_t(i)].y, p.pressures[size_t(i)]);
      const auto t0 = std::chrono::steady_clock::now();
      if (i == 0) {
        tool.OnLButtonDown(e);
        if (dragAtPress) tool.OnLButtonDrag(e);
      } else if (i < n - 1) {
        tool.OnLButtonDrag(e);
      } else {
        tool.OnLButtonUp(e);
      }
      times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.PauseTiming();
    if (history) history->Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  if (times.empty()) return;
  double total = 0;
  for (const double t : times) total += t;
  std::sort(times.begin(), times.end());
  state.counters["mean_us"] = total / double(times.size());
  state.counters["p99_us"] = times[(times.size() - 1) * 99 / 100];
  state.counters["worst_us"] = times.back();
}

// The anti-aliased pen of size px (at 600 dpi) along the track.
template <class Gesture>
void QvBenchPenStroke(benchmark::State &state, Gesture &g, CDoManager *history, double size) {
  CPenTool tool;
  CPenToolParam param;
  param.m_general.m_size = UCLength(size, 0, 600);
  param.m_shape.m_antiAlias = 1;
  param.Activate();
  tool.SetParam(&param);
  tool.Initialize();
  QvBenchTimedStroke(state, tool, g, history, false);
  tool.SetParam(nullptr);
}
