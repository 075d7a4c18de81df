// The 1000-point pressure path of the pen and brush tool benchmarks: a wave across a B4 page at 600 dpi,
// pressure rising and falling along it.
#pragma once

#include <cmath>
#include <vector>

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
