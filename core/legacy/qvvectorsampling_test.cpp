#include "core/legacy/qvvectorsampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qvvectorsampling_test {
namespace {

constexpr double kQuarter = 3.141592653589793 / 2;

_VSTROKE Sample(int x, int y, float scale, float distance, int index, int endKind = 0, int corner = 0) {
  return _VSTROKE{x, y, scale, 0, 1, distance, index, endKind, corner};
}

struct Sampler {
  QVVectorSampling s;
  explicit Sampler(float in = 0, float out = 0, float line = 5, float pres = 0.1f, float corner = 2) {
    s.Init();
    EXPECT_EQ(s.StartSampling(line, in, out, pres, corner), 1);
  }
  std::vector<_VSTROKE> Out() const {
    std::vector<_VSTROKE> v;
    for (int i = 0; i < s.GetTmpStrokeCount(); ++i) v.push_back(s.GetTmpStroke(i));
    return v;
  }
  std::vector<_VVPRESSURE> PresList() const {
    std::vector<_VVPRESSURE> v;
    for (int k = s.GetPresListHead(); k; k = s.GetPresListNext(k)) v.push_back(s.GetPresListPres(k));
    return v;
  }
};

TEST(QVVectorSampling, LifeCycle) {
  QVVectorSampling s;
  EXPECT_EQ(s.StartSampling(1, 0, 0, 0, 1), 0) << "not initialized";
  s.Init();
  EXPECT_EQ(s.Sampling(0, 0, 1, 0, 1, 0, 1), 0) << "no stroke open";
  EXPECT_EQ(s.EndSampling(), 0);
  EXPECT_EQ(s.StartSampling(1, 0, 0, 0, 1), 1);
  EXPECT_EQ(s.StartSampling(1, 0, 0, 0, 1), 0) << "already open";
  s.Sampling(0, 0, 1, 0, 1, 0, 1);
  EXPECT_EQ(s.EndSampling(), 1);
  EXPECT_EQ(s.IsActive(), 0);
}

TEST(QVVectorSampling, ListsRecycleTheirNodes) {
  QVVectorSampling s;
  s.Init();
  s.StartSampling(1, 0, 0, 0, 1);
  const int a = s.AddPresList({1, 1, 0, 0}), b = s.AddPresList({2, 1, 0, 10}), c = s.AddPresList({3, 1, 0, 20});
  EXPECT_EQ(a, 1) << "node 0 is never used";
  s.DelPresList(b);
  s.DelPresList(a);
  EXPECT_EQ(s.GetPresListHead(), c);
  EXPECT_EQ(s.GetPresListNext(c), 0);
  // The last freed comes back first, then the one before it.
  EXPECT_EQ(s.NewPresList(), a);
  EXPECT_EQ(s.NewPresList(), b);
  EXPECT_EQ(s.NewPresList(), 4);
  // The cache list: a node inserted after the tail becomes the tail.
  const int x = s.AddCash(_VSMPCASH{}), y = s.InsCash(x, _VSMPCASH{});
  EXPECT_EQ(s.GetCashTail(), y);
  s.DelCash(x);
  EXPECT_EQ(s.GetCashHead(), y);
  EXPECT_EQ(s.GetCashLinkPrev(y), y);
}

TEST(QVVectorSampling, NoTaperReleasesEverySampleUnchanged) {
  Sampler t;
  for (int i = 0; i < 5; ++i) {
    const _VSTROKE in = Sample(i * 10, 0, 0.5f + i, i * 10.0f, i, i == 0 ? 1 : i == 4 ? 2 : 0);
    ASSERT_EQ(t.s.InOutSampling(in), 1);
    EXPECT_EQ(t.s.GetTmpStroke(0).scale, in.scale);
    EXPECT_EQ(t.s.GetTmpStroke(0).distance, in.distance);
  }
}

// Scale 1 + distance / 40 along a stroke of samples 10 apart, the last one at `length`.
std::vector<_VSTROKE> Ramp(int length) {
  std::vector<_VSTROKE> v;
  for (int d = 0; d <= length; d += 10)
    v.push_back(Sample(d, 0, 1 + d / 40.0f, static_cast<float>(d), d / 10, d == 0 ? 1 : d == length ? 2 : 0));
  return v;
}

TEST(QVVectorSampling, ShortStrokeTapersInAndOutAroundItsSplit) {
  // I + O = 40 is the stroke's length: nothing leaves before the end, then the split lies at
  // 40 * 25 / 40 = 25, between the samples at 20 and 30.
  Sampler t(25, 15);
  const std::vector<_VSTROKE> ramp = Ramp(40);
  for (size_t i = 0; i + 1 < ramp.size(); ++i) EXPECT_EQ(t.s.InOutSampling(ramp[i]), 0) << i;
  ASSERT_EQ(t.s.InOutSampling(ramp.back()), 6);
  const float g = 1 + 25 / 40.0f;
  struct Want {
    float distance, scale;
  };
  const Want want[] = {{0, 0},
                       {10, static_cast<float>(std::sin(0.4 * kQuarter) * g)},
                       {20, static_cast<float>(std::sin(0.8 * kQuarter) * g)},
                       {25, g},
                       {30, static_cast<float>(std::sin((2.0 / 3) * kQuarter) * g)},
                       {40, 0}};
  const std::vector<_VSTROKE> out = t.Out();
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(out[i].distance, want[i].distance) << i;
    EXPECT_NEAR(out[i].scale, want[i].scale, 1e-5) << i;
  }
  EXPECT_EQ(out[3].x, 25) << "the split sample lies on the path";
  EXPECT_EQ(out[3].endKind, 0);
}

TEST(QVVectorSampling, LongStrokeTapersAsItGoes) {
  struct Case {
    float in, out;
  };
  for (const Case c : {Case{20, 30}, Case{20, 0}, Case{0, 30}}) {
    Sampler t(c.in, c.out);
    std::vector<_VSTROKE> all;
    for (const _VSTROKE &s : Ramp(200)) {
      t.s.InOutSampling(s);
      const std::vector<_VSTROKE> out = t.Out();
      all.insert(all.end(), out.begin(), out.end());
    }
    // Every sample leaves once, in order, with the taper ends added; the middle keeps its scale.
    ASSERT_GE(all.size(), 21u) << c.in << "/" << c.out;
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].distance, all[i].distance) << i;
    EXPECT_EQ(all.front().distance, 0);
    EXPECT_EQ(all.back().distance, 200);
    EXPECT_EQ(all.front().scale, c.in ? 0 : 1) << c.in << "/" << c.out;
    EXPECT_NEAR(all.back().scale, c.out ? 0 : 6, 1e-6) << c.in << "/" << c.out;
    for (const _VSTROKE &s : all)
      if (s.distance >= c.in && s.distance <= 200 - c.out) {
        EXPECT_FLOAT_EQ(s.scale, 1 + s.distance / 40) << s.distance;
      }
  }
}

// A live stroke through Sampling; the stroke points each call chose.
std::vector<_VSTROKE> Live(QVVectorSampling &s, const std::vector<tagPOINT> &path) {
  std::vector<_VSTROKE> points;
  for (size_t i = 0; i < path.size(); ++i) {
    const int end = i == 0 ? 1 : i + 1 == path.size() ? 2 : 0;
    s.Sampling(path[i].x, path[i].y, 1, 0, 1, end == 2 ? QVVSAMPLE_LAST_INDEX : static_cast<int>(i), end);
    for (int k = 0; k < s.GetStrokeCount(); ++k) points.push_back(s.GetStroke(k));
  }
  return points;
}

TEST(QVVectorSampling, StrokePointsWhereThePathLeavesTheBand) {
  std::vector<tagPOINT> straight;
  for (int i = 0; i <= 40; ++i) straight.push_back({i * 10, 0});
  Sampler a;
  std::vector<_VSTROKE> points = Live(a.s, straight);
  ASSERT_EQ(points.size(), 2u) << "a straight path keeps its ends only";
  EXPECT_EQ(points[1].x, 400);
  // Up a wall after x = 200: the first sample found outside the band, walking back from the newest, is
  // chosen once the path rises beyond the band's half-width of 5.
  std::vector<tagPOINT> bent(straight.begin(), straight.begin() + 21);
  for (int i = 1; i <= 20; ++i) bent.push_back({200, -i * 10});
  Sampler b;
  points = Live(b.s, bent);
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points.back().y, -200);
  bool corner = false;
  for (const _VSTROKE &p : points) corner |= p.x == 200 && p.y > -40;
  EXPECT_TRUE(corner) << "a stroke point near the bend";
  // At 200 samples waiting a stroke point is taken however straight the path.
  std::vector<tagPOINT> longer;
  for (int i = 0; i < 250; ++i) longer.push_back({i * 10, 0});
  Sampler c;
  points = Live(c.s, longer);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1].x, 199 * 10);
  // The stroke's last sample the 200th waiting: taken once, the ring left empty behind it.
  longer.resize(200);
  Sampler d;
  points = Live(d.s, longer);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 199 * 10);
}

TEST(QVVectorSampling, PressureThinning) {
  Sampler t(0, 0, 1e6f, 0.25f);
  const float scales[] = {1, 1.1f, 1.2f, 1.3f, 1.1f, 1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 8; ++i) t.s.Sampling(i * 10, 0, scales[i], 0, 1, i, i == 0 ? 1 : 0);
  EXPECT_EQ(t.s.PresSampling(0.25f, 0, 7), 1);
  // 1.3 differs from 1 by 0.3; the next 1.0 differs from 1.3 by 0.3; the others stay within 0.25.
  const std::vector<_VVPRESSURE> list = t.PresList();
  ASSERT_EQ(list.size(), 4u);
  const float want[] = {0, 30, 50, 70};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i].distance, want[i]) << i;
  EXPECT_EQ(t.s.PresSampling(0.25f, 7, 7), 0) << "the tail lies at that distance already";
}

TEST(QVVectorSampling, PresStrokeSyncAddsNodesAtSampleDistances) {
  Sampler t;
  t.s.AddPresList({1, 1, 0, 0});
  t.s.AddPresList({3, 0, 0, 20});
  t.s.AddPresList({5, 0, 0, 40});
  const _VSTROKE samples[] = {Sample(0, 0, 0, 0, 0), Sample(0, 0, 0, 5, 1), Sample(0, 0, 0, 20, 2),
                              Sample(0, 0, 0, 30, 3)};
  t.s.PresStrokeSync(samples, 4);
  const std::vector<_VVPRESSURE> list = t.PresList();
  ASSERT_EQ(list.size(), 5u) << "none added at 0 and 20, where nodes lie";
  const float distance[] = {0, 5, 20, 30, 40}, scale[] = {1, 1.5f, 3, 4, 5}, flat[] = {1, 0.75f, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list[i].distance, distance[i]) << i;
    EXPECT_FLOAT_EQ(list[i].scale, scale[i]) << i;
    EXPECT_FLOAT_EQ(list[i].flat, flat[i]) << i;
  }
}

TEST(QVVectorSampling, CurvePressuresMapOntoEachCurve) {
  // A curve ending between two nodes takes the sample there at its end, and the next curve starts from it.
  Sampler t;
  for (float d : {0.0f, 10.0f, 20.0f, 30.0f}) t.s.AddPresList({1 + d / 10, 1, 0, d});
  _VCURVE first{};
  first.length = 30;
  t.s.SetCurvePres(first, 0, 15);
  _VCURVE second{};
  second.length = 60;
  t.s.SetCurvePres(second, 15, 30);
  ASSERT_EQ(first.presCount, 3);
  ASSERT_EQ(second.presCount, 3);
  EXPECT_EQ(second.firstPres, 3);
  const _VVPRESSURE *p = t.s.LockPres();
  const float position[] = {0, 20, 30, 0, 20, 60}, scale[] = {1, 2, 2.5f, 2.5f, 3, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(p[i].distance, position[i]) << i;
    EXPECT_FLOAT_EQ(p[i].scale, scale[i]) << i;
  }
}

TEST(QVVectorSampling, FlickerReductionAveragesTheNewest) {
  QVVectorSampling s;
  s.Init();
  int x = 0, y = 0;
  float scale = 0;
  s.FlickerReduction(10, 20, 1, x, y, scale, 4);
  s.FlickerReduction(15, 31, 2, x, y, scale, 4);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 25);
  EXPECT_FLOAT_EQ(scale, 1.5f);
  for (int i = 0; i < 5; ++i) s.FlickerReduction(100, 100, 4, x, y, scale, 4);
  EXPECT_EQ(x, 100);
  EXPECT_FLOAT_EQ(scale, 4);
}

// The curves of samples handed to CurveSampling, after a pressure list covering them.
std::vector<_VCURVE> Fit(QVVectorSampling &s, const std::vector<_VSTROKE> &samples) {
  s.AddPresList({1, 1, 0, 0});
  s.AddPresList({1, 1, 0, samples.back().distance + 1});
  s.PresStrokeSync(samples.data(), static_cast<int>(samples.size()));
  std::vector<_VCURVE> v;
  s.CurveSampling(samples.data(), static_cast<int>(samples.size()));
  for (int i = 0; i < s.GetCurveCount(); ++i) v.push_back(s.GetCurve(i));
  return v;
}

bool Same(const tagPOINT &p, int x, int y) { return p.x == x && p.y == y; }

// A path of samples 10 apart by distance, the last one ending the stroke.
std::vector<_VSTROKE> Path(const std::vector<tagPOINT> &points, int cornerAt = -1) {
  std::vector<_VSTROKE> v;
  float d = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i) d += static_cast<float>(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
    const bool last = i + 1 == points.size();
    v.push_back(Sample(points[i].x, points[i].y, 1, d, last ? QVVSAMPLE_LAST_INDEX : static_cast<int>(i), 0,
                       static_cast<int>(i) == cornerAt));
  }
  return v;
}

TEST(QVVectorSampling, CurveFitting) {
  struct Case {
    const char *what;
    std::vector<tagPOINT> points;
    int cornerAt;
    std::vector<std::vector<int>> curves;  // start, control, end
  };
  const Case cases[] = {
      {"three samples make one curve through the middle one", {{0, 0}, {50, 1}, {100, 0}}, -1, {{0, 0, 50, 1, 100, 0}}},
      {"smooth runs end on midpoints between samples",
       {{0, 0}, {50, 1}, {100, 0}, {150, 1}},
       -1,
       {{0, 0, 50, 1, 75, 0}, {75, 0, 100, 0, 150, 1}}},
      {"repeated positions are ignored",
       {{0, 0}, {50, 1}, {50, 1}, {100, 0}, {100, 0}, {150, 1}},
       -1,
       {{0, 0, 50, 1, 75, 0}, {75, 0, 100, 0, 150, 1}}},
      {"a sharp turn ends a curve on the corner, then a straight segment leaves it",
       {{0, 0}, {50, 0}, {100, 0}, {150, 0}, {150, 50}, {200, 50}, {250, 50}},
       -1,
       {{0, 0, 50, 0, 75, 0}, {75, 0, 100, 0, 150, 0}, {150, 0, 150, 25, 150, 50}, {150, 50, 200, 50, 250, 50}}},
      {"the corner bit ends a run as the last sample does",
       {{0, 0}, {50, 1}, {100, 0}, {150, 1}, {200, 0}},
       2,
       {{0, 0, 50, 1, 100, 0}, {100, 0, 150, 1, 200, 0}}},
  };
  for (const Case &c : cases) {
    Sampler t;
    const std::vector<_VCURVE> got = Fit(t.s, Path(c.points, c.cornerAt));
    ASSERT_EQ(got.size(), c.curves.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      const std::vector<int> &w = c.curves[i];
      EXPECT_TRUE(Same(got[i].start, w[0], w[1]) && Same(got[i].control, w[2], w[3]) && Same(got[i].end, w[4], w[5]))
          << c.what << ": curve " << i << " " << got[i].start.x << "," << got[i].start.y << " " << got[i].control.x
          << "," << got[i].control.y << " " << got[i].end.x << "," << got[i].end.y;
      EXPECT_GE(got[i].presCount, 2) << c.what << ": curve " << i;
    }
  }
}

TEST(QVVectorSampling, LiveStrokeGivesAChainOfCurvesWithTheirPressures) {
  // A quarter circle drawn with both tapers: curves join end to start, run from the first sample to the
  // last, and each carries pressure samples from 0 to its length.
  Sampler t(300, 300, 4, 0.05f, 3);
  std::vector<tagPOINT> path;
  for (int i = 0; i <= 90; ++i)
    path.push_back({static_cast<int32_t>(1000 * std::cos(i * kQuarter / 90)), static_cast<int32_t>(-1000 * std::sin(i * kQuarter / 90))});
  std::vector<_VCURVE> curves;
  std::vector<std::vector<_VVPRESSURE>> pres;
  for (size_t i = 0; i < path.size(); ++i) {
    const int end = i == 0 ? 1 : i + 1 == path.size() ? 2 : 0;
    t.s.Sampling(path[i].x, path[i].y, 1, 0, 1, end == 2 ? QVVSAMPLE_LAST_INDEX : static_cast<int>(i), end);
    for (int k = 0; k < t.s.GetCurveCount(); ++k) {
      const _VCURVE &c = t.s.GetCurve(k);
      curves.push_back(c);
      pres.emplace_back(t.s.LockPres() + c.firstPres, t.s.LockPres() + c.firstPres + c.presCount);
    }
  }
  ASSERT_GE(curves.size(), 3u);
  EXPECT_TRUE(Same(curves.front().start, 1000, 0));
  EXPECT_TRUE(Same(curves.back().end, path.back().x, path.back().y));
  for (size_t i = 1; i < curves.size(); ++i)
    EXPECT_TRUE(Same(curves[i].start, curves[i - 1].end.x, curves[i - 1].end.y)) << i;
  float widest = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    ASSERT_GE(pres[i].size(), 2u) << i;
    EXPECT_FLOAT_EQ(pres[i].front().distance, 0) << i;
    EXPECT_NEAR(pres[i].back().distance, curves[i].length, 1e-3) << i;
    for (const _VVPRESSURE &p : pres[i]) widest = std::max(widest, p.scale);
  }
  EXPECT_NEAR(pres.front().front().scale, 0, 1e-6) << "tapered in";
  EXPECT_NEAR(pres.back().back().scale, 0, 1e-6) << "tapered out";
  EXPECT_NEAR(widest, 1, 1e-6);
  EXPECT_GT(t.s.EndSampling(), 0);
}

}  // namespace
}  // namespace qvvectorsampling_test
