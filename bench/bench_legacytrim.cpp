// Trimming each of the 1,000 crossing strokes of a dense page, touched at its middle by a small selection
// (each cut back to its nearest crossings with the others on both sides of the touch), beside a brute-force search for the same crossings over polylines sampled from the strokes,
// every segment of each stroke against every segment of every other.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/legacy/qvvectordata.h"
#include "core/legacy/qvvectorintersect.h"

namespace {

// Builds one fixed random page of crossing strokes on first use and measures two ways of finding
// where they meet. One benchmark runs the trim at the joint of every stroke and counts the pieces
// it yields. The other flattens the same strokes into short straight segments before timing
// starts, then tests those segments pair by pair. Both reach the page through one shared accessor,
// so it is built once per run.
constexpr int kStrokes = 1000;
constexpr tagRECT kPage{0, 0, 20000, 20000};
// Polyline segments per record for the reference.
constexpr int kSegments = 8;

// The page is built on the first call and kept until the process ends. The fixed seed repeats the
// same strokes from run to run, so timings can be compared.
QVVectorDataBase &ThePage() {
  static QVVectorDataBase *db = [] {
    auto *d = new QVVectorDataBase;
    d->Init();
    d->InitSearch(kPage);
    std::mt19937 rng(160);
    std::uniform_int_distribution<int> at(1000, 19000), step(-900, 900);
    _VREGISTINFO info{};
    info.color = 0xFF000000;
    info.penHead.Set(1.0f, 0, 12.0f, 0, nullptr, 0);
    for (int i = 0; i < kStrokes; ++i) {
      const tagPOINT a{at(rng), at(rng)};
      const tagPOINT b{a.x + step(rng), a.y + step(rng)}, c{b.x + step(rng), b.y + step(rng)};
      const tagPOINT e{c.x + step(rng), c.y + step(rng)}, f{e.x + step(rng), e.y + step(rng)};
      // Both curves share c, the end of the first and the start of the second; b and e are control
      // points, which the stroke need not pass through.
      const _VCURVE curves[] = {{a, b, c, 0, 0, 0, 0}, {c, e, f, 0, 0, 0, 0}};
      d->RegPacketFromCurve(curves, 2, nullptr, info);
    }
    return d;
  }();
  return *db;
}

void BM_TrimCrossingStrokes(benchmark::State &state) {
  QVVectorDataBase &db = ThePage();
  const QVVectorPacket &t = db.GetPacketTable();
  // Where each stroke's two records meet.
  std::vector<tagPOINT> middles;
  // Point 1 of a record is its end, so the first record's point 1 is the joint.
  for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) middles.push_back(t.GetRecPoint(t.GetPacketRec(p), 1));
  QVVectorIntersect trim;
  long pieces = 0;
  for (auto _ : state) {
    pieces = 0;
    for (const tagPOINT &m : middles) {
      tagRECT out;
      trim.IntersectDB(&db, {m.x - 20, m.y - 20, m.x + 20, m.y + 20}, out, QVVectorIntersect::SELECT_TRIM);
      pieces += trim.GetInsidePacketObject()->GetPacketCount() + trim.GetOutsidePacketObject()->GetPacketCount();
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_TrimCrossingStrokes)->Unit(benchmark::kMillisecond);

struct Segment {
  double x0, y0, x1, y1;
};

// Segments cross when each one's ends lie on opposite sides of the other. For (0,0)-(10,0) and
// (5,-5)-(5,5) the four values are -50, 50, 50 and -50, so the result is true. Zero counts as not
// positive, so collinear segments, with four zeros, give false.
bool Cross(const Segment &a, const Segment &b) {
  auto side = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  const double d1 = side(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0), d2 = side(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
  const double d3 = side(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0), d4 = side(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

void BM_TrimCrossingStrokes_BruteForce(benchmark::State &state) {
  const QVVectorDataBase &db = ThePage();
  const QVVectorPacket &t = db.GetPacketTable();
  std::vector<std::vector<Segment>> lines;
  for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) {
    std::vector<Segment> line;
    // A record holds its control and end points; its start is the previous record's end, carried
    // along in this variable.
    tagPOINT start = t.GetPacketPoint(p);
    for (int r = t.GetPacketRec(p); r; r = t.GetNextRec(r)) {
      const tagPOINTD c[3] = {{double(start.x), double(start.y)},
                              {double(t.GetRecPoint(r, 0).x), double(t.GetRecPoint(r, 0).y)},
                              {double(t.GetRecPoint(r, 1).x), double(t.GetRecPoint(r, 1).y)}};
      tagPOINTD prev = c[0];
      for (int k = 1; k <= kSegments; ++k) {
        tagPOINTD q;
        QVVectorMath::BezierPoint2D(c, double(k) / kSegments, q);
        line.push_back({prev.x, prev.y, q.x, q.y});
        prev = q;
      }
      start = t.GetRecPoint(r, 1);
    }
    lines.push_back(line);
  }
  long crossings = 0;
  for (auto _ : state) {
    crossings = 0;
    for (size_t i = 0; i < lines.size(); ++i)
      for (size_t j = 0; j < lines.size(); ++j) {
        // Each pair of strokes comes up twice, as (i, j) and (j, i), and Cross is symmetric, so
        // the counter holds twice the number of crossing segment pairs.
        if (i == j) continue;
        for (const Segment &a : lines[i])
          for (const Segment &b : lines[j]) crossings += Cross(a, b);
      }
    benchmark::DoNotOptimize(crossings);
  }
  state.counters["crossings"] = static_cast<double>(crossings);
}
BENCHMARK(BM_TrimCrossingStrokes_BruteForce)->Unit(benchmark::kMillisecond);

}  // namespace
