#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/vector/qvvec4sampling.h"
#include "core/vector/testsupport/vectorfixture.h"

namespace qvvec4sampling_test {

namespace {

struct Packet {
  int x, y;
  float pressure;
  int type = 0;
};

struct Pen {
  float minDistance = 8, in = 0, out = 0, step = 0.01f, corner = 25;
  unsigned type = QVV_SCALE_RADIUS;
  float radius = 32;
  int feedback = 0, shapeCorners = 0, endLength = 0, flicker = 0;
};

// Draws the packets as one drag, first and last marked; answers EndSampling.
int Draw(QVVec4Sampling &s, QVVecTestLayer &layer, const Pen &pen, std::vector<Packet> packets) {
  PEN_HEAD_STRUCT tip{1.0f, 0, 0, 0, {}};
  s.SetLayer(&layer, pen.feedback, pen.shapeCorners);
  s.InitFlicker(pen.flicker);
  EXPECT_EQ(s.StartSampling(pen.minDistance, pen.in, pen.out, pen.step, pen.corner, pen.type, &tip, pen.radius,
                            0xFF000000u, 0, 0, pen.endLength),
            1);
  for (size_t i = 0; i < packets.size(); ++i) {
    Packet p = packets[i];
    if (i == 0) p.type = 1;
    if (i + 1 == packets.size() && i > 0) p.type = 2;
    UCRect curve, feedback;
    s.Sampling(p.x, p.y, p.pressure, 0, 1, p.type, static_cast<int>(i), curve, feedback, nullptr);
  }
  UCRect rect;
  return s.EndSampling(rect);
}

// Binds the layer and opens a stroke with a round pen of 8 whose width follows the pressure.
int Open(QVVec4Sampling &s, QVVecTestLayer &layer, float minDistance, int feedback) {
  const PEN_HEAD_STRUCT tip{1.0f, 0, 0, 0, {}};
  s.SetLayer(&layer, feedback, 0);
  return s.StartSampling(minDistance, 0, 0, 0.01f, 25, QVV_SCALE_RADIUS, &tip, 8, 0, 0, 0, 0);
}

std::vector<Packet> Straight(int n, int step, float pressure = 1.0f) {
  std::vector<Packet> v;
  for (int i = 0; i < n; ++i) v.push_back({100 + i * step, 200, pressure});
  return v;
}

std::vector<UCPoint> Vertices(const QVVStroke *s) {
  std::vector<UCPoint> v;
  for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->next) v.push_back(c->GetVertexPoint());
  v.push_back(s->GetTailPoint());
  return v;
}

// The width at each vertex: the first sample of each curve, then the last one of the last curve.
std::vector<float> Widths(const QVVStroke *s) {
  std::vector<float> v;
  for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->next) v.push_back(c->GetLineScale().GetHead()->scale);
  v.push_back(s->GetCurve().GetTail()->GetLineScale().GetTail()->scale);
  return v;
}

TEST(QVVec4Sampling, BufferRing) {
  QVVec4SamplingBuffer b;
  EXPECT_EQ(b.raw, nullptr);
  b.PrepareArray();
  ASSERT_NE(b.raw, nullptr);
  EXPECT_EQ(b.raw->capacity, 65536);
  EXPECT_EQ(b.raw->head + b.raw->tail + b.raw->first + b.raw->end, 0);
  EXPECT_EQ(b.raw->data[65535].x, 0);
  QVVec4SamplingBuffer::RawRing *ring = b.raw;
  b.Clear();
  b.PrepareArray();
  EXPECT_EQ(b.raw, ring);  // made once, kept

  // A ring holds capacity - 1 entries and drops the oldest beyond that.
  QVVec4SampleRing<32> &f = b.flicker;
  for (int i = 0; i < 40; ++i) f.Push(QVVec4Sampling::Sample{i, 0, 1, 0, 1, 0, 0, i});
  EXPECT_EQ(f.Count(), 31);
  EXPECT_EQ(f.Get(f.first)->x, 9);
  EXPECT_EQ(f.Get(8), nullptr);
  f.Drop(100);
  EXPECT_EQ(f.Count(), 0);
}

TEST(QVVec4Sampling, OneSampleAndSharedBuffer) {
  QVVecTestLayer layer(100, 100);
  QVVec4Sampling a(0), b(0), own(1);
  EXPECT_EQ(Draw(a, layer, Pen{}, {{10, 10, 1}}), 0);
  EXPECT_EQ(layer.GetDataBase()->GetStroke().GetCount(), 0);
  EXPECT_EQ(a.GetSampledStroke(), nullptr);

  PEN_HEAD_STRUCT tip{1.0f, 0, 0, 0, {}};
  a.SetLayer(&layer, 1, 0);
  b.SetLayer(&layer, 1, 0);
  own.SetLayer(&layer, 1, 0);
  ASSERT_EQ(a.StartSampling(8, 0, 0, 0.01f, 25, 0, &tip, 8, 0, 0, 0, 0), 1);
  EXPECT_EQ(layer.GetDataBase()->GetStroke().GetCount(), 3);  // the stroke and two that follow the pen
  EXPECT_EQ(b.StartSampling(8, 0, 0, 0.01f, 25, 0, &tip, 8, 0, 0, 0, 0), 0);
  EXPECT_EQ(own.StartSampling(8, 0, 0, 0.01f, 25, 0, &tip, 8, 0, 0, 0, 0), 1);
  UCRect r1, r2;
  // The other sampler on the shared buffer neither samples into it nor clears it.
  EXPECT_EQ(b.Sampling(1, 1, 1, 0, 1, 1, 0, r1, r2, nullptr), 0);
  b.Clear();
  EXPECT_EQ(a.IsSampling(), 1);
  b.SetLayer(&layer, 1, 0);
  UCRect r;
  EXPECT_EQ(a.EndSampling(r), 0);
  EXPECT_EQ(b.StartSampling(8, 0, 0, 0.01f, 25, 0, &tip, 8, 0, 0, 0, 0), 1);
  b.Clear();
  own.Clear();
  EXPECT_EQ(layer.GetDataBase()->GetStroke().GetCount(), 0);
}

TEST(QVVec4Sampling, StraightSegmentsAndPassThrough) {
  // minDistance 0: every sample is a vertex, at once when no taper holds samples back.
  QVVecTestLayer layer(100, 100);
  for (unsigned type : {QVV_SCALE_RADIUS, QVV_NO_LINESCALE}) {
    QVVec4Sampling s(1);
    Pen pen;
    pen.minDistance = 0;
    pen.type = type;
    pen.in = pen.out = type == QVV_NO_LINESCALE ? 50.0f : 0.0f;
    PEN_HEAD_STRUCT tip{1.0f, 0, 0, 0, {}};
    s.SetLayer(&layer, 0, 0);
    s.StartSampling(0, pen.in, pen.out, 0.01f, 25, type, &tip, 8, 0, 0, 0, 0);
    UCRect a, b;
    s.Sampling(0, 0, 1, 0, 1, 1, 0, a, b, nullptr);
    s.Sampling(10, 0, 1, 0, 1, 0, 1, a, b, nullptr);
    s.Sampling(20, 5, 1, 0, 1, 0, 2, a, b, nullptr);
    EXPECT_EQ(s.GetSampledStroke()->GetCurve().GetCount(), 2);
    EXPECT_FALSE(a.IsRectEmpty());
    s.Sampling(20, 5, 1, 0, 1, 0, 3, a, b, nullptr);  // the same place again adds nothing
    s.Sampling(30, 0, 1, 0, 1, 2, 4, a, b, nullptr);
    UCRect r;
    EXPECT_EQ(s.EndSampling(r), 1);
    EXPECT_EQ(Vertices(s.GetSampledStroke()),
              (std::vector<UCPoint>{{0, 0}, {10, 0}, {20, 5}, {30, 0}}));
    EXPECT_EQ(s.GetSampledStroke()->GetCurve().GetHead()->GetControlPoint(), UCPoint(5, 0));
    EXPECT_EQ(s.GetSampledStroke()->GetCurve().GetHead()->GetLineScale().GetCount(), type == QVV_NO_LINESCALE ? 0 : 2);
    s.ProtectSampledStroke();
  }
}

TEST(QVVec4Sampling, Tapers) {
  QVVecTestLayer layer(100, 100);
  Pen pen;
  pen.minDistance = 0;
  pen.step = 0.001f;
  pen.radius = 4;  // thin enough that no step between samples counts as a jump
  // 20 samples 10 apart, 190 long, both tapers asked for 300 and 100: split 3 : 1.
  pen.in = 300;
  pen.out = 100;
  QVVec4Sampling both(1);
  ASSERT_EQ(Draw(both, layer, pen, Straight(20, 10)), 1);
  const std::vector<float> w = Widths(both.GetSampledStroke());
  ASSERT_EQ(w.size(), 20u);
  EXPECT_EQ(w.front(), 0);
  EXPECT_NEAR(w.back(), 0, 1e-6);
  const float split = 190 * 0.75f;  // 142.5: the peak lies at the samples around it
  for (size_t i = 1; i < w.size(); ++i) {
    if (i * 10 <= split) {
      EXPECT_GE(w[i], w[i - 1]) << i;
    } else if ((i - 1) * 10 >= split) {
      EXPECT_LE(w[i], w[i - 1]) << i;
    }
  }
  EXPECT_GT(w[14], 0.999f);  // the last sample before the split ends the rise at nearly full pressure
  EXPECT_LT(w[15], w[14]);

  // Only an entry taper, longer than the stroke: a ramp from 0 to the pressure two samples back.
  std::vector<Packet> ramp = Straight(10, 10, 0.5f);
  ramp[7].pressure = 0.8f;
  pen.in = 500;
  pen.out = 0;
  pen.flicker = 2;
  QVVec4Sampling in(1);
  ASSERT_EQ(Draw(in, layer, pen, ramp), 1);
  const std::vector<float> r = Widths(in.GetSampledStroke());
  EXPECT_EQ(r.front(), 0);
  EXPECT_FLOAT_EQ(r.back(), 0.8f);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_GT(r[i], r[i - 1]);
}

TEST(QVVec4Sampling, ControlSamples) {
  QVVecTestLayer layer(200, 200);
  // Nothing deviates from the chord: the 200th sample is taken as a control sample.
  QVVec4Sampling s(1);
  Pen pen;
  pen.minDistance = 1000;
  ASSERT_EQ(Draw(s, layer, pen, Straight(201, 4)), 1);
  const QVVStroke *k = s.GetSampledStroke();
  ASSERT_EQ(k->GetCurve().GetCount(), 1);
  EXPECT_EQ(k->GetCurve().GetHead()->GetControlPoint(), UCPoint(100 + 199 * 4, 200));
  EXPECT_EQ(k->GetTailPoint(), UCPoint(100 + 200 * 4, 200));

  // First and last only: one straight curve, its control at the midpoint.
  QVVec4Sampling two(1);
  ASSERT_EQ(Draw(two, layer, Pen{}, {{0, 0, 1}, {100, 40, 1}}), 1);
  ASSERT_EQ(two.GetSampledStroke()->GetCurve().GetCount(), 1);
  EXPECT_EQ(two.GetSampledStroke()->GetCurve().GetHead()->GetControlPoint(), UCPoint(50, 20));

  // A turn above 90 degrees and a forced corner each become a joint with a corner record.
  for (bool forced : {false, true}) {
    QVVec4Sampling t(1);
    std::vector<Packet> v = forced ? std::vector<Packet>{{0, 0, 1}, {50, 0, 1, 5}, {100, 0, 1}}
                                   : std::vector<Packet>{{0, 0, 1}, {100, 0, 1}, {0, 20, 1}};
    ASSERT_EQ(Draw(t, layer, Pen{}, v), 1);
    const QVVStroke *c = t.GetSampledStroke();
    ASSERT_EQ(c->GetCurve().GetCount(), 2) << forced;
    EXPECT_EQ(c->GetCurve().GetTail()->GetVertexPoint(), UCPoint(v[1].x, v[1].y));
    ASSERT_NE(c->GetCurve().GetTail()->GetCorner(), nullptr);
    EXPECT_EQ(c->GetCurve().GetHead()->GetCorner(), nullptr);
  }
}

TEST(QVVec4Sampling, PressureJumpAndEndShape) {
  QVVecTestLayer layer(200, 200);
  // The width rises faster than the curve advances: split 4 units before the end, with a corner.
  QVVec4Sampling s(1);
  Pen pen;
  pen.minDistance = 0;
  pen.radius = 200;
  ASSERT_EQ(Draw(s, layer, pen, {{0, 0, 0.1f}, {100, 0, 1.0f}}), 1);
  const QVVStroke *k = s.GetSampledStroke();
  ASSERT_EQ(k->GetCurve().GetCount(), 2);
  // Split at t 0.96, four units before the end, the point rounded down.
  EXPECT_EQ(k->GetCurve().GetTail()->GetVertexPoint(), UCPoint(95, 0));
  EXPECT_NE(k->GetCurve().GetTail()->GetCorner(), nullptr);
  EXPECT_EQ(k->GetTailPoint(), UCPoint(100, 0));

  // A hook at the end: the curves after its corner go and the stroke ends at the corner.
  std::vector<Packet> hook = Straight(11, 100);
  hook.push_back({1090, 230, 1});
  pen = Pen{};
  pen.minDistance = 0;
  pen.endLength = 100;
  QVVec4Sampling h(1);
  ASSERT_EQ(Draw(h, layer, pen, hook), 1);
  EXPECT_EQ(h.GetSampledStroke()->GetCurve().GetCount(), 10);
  EXPECT_EQ(h.GetSampledStroke()->GetTailPoint(), UCPoint(1100, 200));
  // Without an end length nothing is cut.
  pen.endLength = 0;
  QVVec4Sampling keep(1);
  ASSERT_EQ(Draw(keep, layer, pen, hook), 1);
  EXPECT_EQ(keep.GetSampledStroke()->GetCurve().GetCount(), 11);
}

TEST(QVVec4Sampling, DirectAndStraightLines) {
  QVVecTestLayer layer(100, 100);
  QVVec4Sampling s(1);
  PEN_HEAD_STRUCT tip{1.0f, 0, 0, 0, {}};
  ASSERT_EQ(Open(s, layer, 8, 0), 1);
  UCRect r;
  EXPECT_EQ(s.AddDirect(0, 0, 0.5f, 0, 1, 1, r, 1), 0);
  EXPECT_EQ(s.AddDirect(0, 0, 0.5f, 0, 1, 0, r, 1), 0);  // no movement
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.AddDirect(i * 20, i * 10, 1.0f, 0, 1, 0, r, 1), 1);
  const QVVStroke *k = s.GetSampledStroke();
  ASSERT_EQ(k->GetCurve().GetCount(), 1);
  EXPECT_EQ(k->GetCurve().GetHead()->GetVertexPoint(), UCPoint(80, 40));
  EXPECT_EQ(k->GetTailPoint(), UCPoint(100, 50));
  EXPECT_EQ(r, k->GetBound());
  EXPECT_EQ(s.EndSampling(r), 1);

  UCRect line;
  EXPECT_EQ(s.DrawStraightLine(0, &tip, 8, 0, UCPoint(5, 5), 0, 1, UCPoint(5, 5), 0, 1, line), nullptr);
  QVVStroke *st = s.DrawStraightLine(0, &tip, 8, 0, UCPoint(0, 0), 0, 1, UCPoint(40, 0), 30, 2, line);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->GetCurve().GetHead()->GetLineScale().GetTail()->angle, 30);
  EXPECT_EQ(line, st->GetBound());
  s.Clear();
  EXPECT_EQ(layer.GetDataBase()->GetStroke().GetCount(), 0);
}

TEST(QVVec4Sampling, RestartAndFlicker) {
  QVVecTestLayer layer(100, 100);
  QVVec4Sampling s(1);
  ASSERT_EQ(Open(s, layer, 0, 1), 1);
  UCRect a, b;
  s.Sampling(0, 0, 1, 0, 1, 1, 0, a, b, nullptr);
  s.Sampling(100, 0, 1, 0, 1, 0, 1, a, b, nullptr);
  UCRect gone;
  s.RestartSampling(gone);
  EXPECT_FALSE(gone.IsRectEmpty());
  EXPECT_EQ(s.GetSampledStroke()->GetCurve().GetCount(), 0);
  s.Sampling(0, 50, 1, 0, 1, 1, 0, a, b, nullptr);
  s.Sampling(30, 50, 1, 0, 1, 2, 1, a, b, nullptr);
  UCRect r;
  EXPECT_EQ(s.EndSampling(r), 1);
  EXPECT_EQ(Vertices(s.GetSampledStroke()), (std::vector<UCPoint>{{0, 50}, {30, 50}}));
  EXPECT_EQ(s.GetSampledStroke()->GetCurve().GetHead()->GetLineScale().GetTail()->t, 1);

  // Fewer positions than the count: the oldest pads the average; a count of 0 passes through.
  s.InitFlicker(3);
  UCPoint p(0, 0);
  float pressure = 1;
  s.FlickerReduction(p, pressure);
  EXPECT_EQ(p, UCPoint(0, 0));
  p = UCPoint(30, -30);
  pressure = 0.4f;
  s.FlickerReduction(p, pressure);
  EXPECT_EQ(p, UCPoint(10, -10));
  EXPECT_FLOAT_EQ(pressure, 0.8f);
  s.InitFlicker(0);
  p = UCPoint(7, 8);
  s.FlickerReduction(p, pressure);
  EXPECT_EQ(p, UCPoint(7, 8));
}

// --- recorded drags ------------------------------------------------------------------------------

std::string DataDir() {
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  std::string base = dir ? dir : std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/'));
  return base + "/testdata/";
}

std::vector<Packet> ReadPackets(const std::string &path) {
  std::ifstream f(path);
  std::vector<Packet> v;
  std::string line;
  std::getline(f, line);
  while (std::getline(f, line)) {
    Packet p{};
    if (std::sscanf(line.c_str(), "%d,%d,%f", &p.x, &p.y, &p.pressure) == 3) v.push_back(p);
  }
  return v;
}

TEST(QVVec4Sampling, RecordedDrags) {
  for (const char *name : {"line", "circle", "hook", "swell"}) {
    SCOPED_TRACE(name);
    const std::vector<Packet> packets = ReadPackets(DataDir() + name + ".csv");
    ASSERT_GT(packets.size(), 200u);
    QVVecTestLayer layer(200, 200);
    QVVec4Sampling s(0);
    Pen pen;
    pen.in = pen.out = 64;
    pen.step = 0.05f;
    pen.type = QVV_SCALE_RADIUS | QVV_CORNER_BOUND;
    pen.feedback = 1;
    pen.shapeCorners = 1;
    pen.endLength = 64;
    ASSERT_EQ(Draw(s, layer, pen, packets), 1);
    s.ProtectSampledStroke();
    s.Clear();
    ASSERT_EQ(layer.GetDataBase()->GetStroke().GetCount(), 1);
    const QVVStroke *k = layer.GetDataBase()->GetStroke().GetHead();
    // Straight drags need one curve; the circle needs several.
    const std::string n = name;
    if (n == "line" || n == "swell") {
      EXPECT_EQ(k->GetCurve().GetCount(), 1);
    } else {
      EXPECT_GT(k->GetCurve().GetCount(), n == "circle" ? 4 : 1);
    }
    EXPECT_EQ(k->GetHeadPoint(), UCPoint(packets.front().x, packets.front().y));
    EXPECT_EQ(k->GetTailPoint(), UCPoint(packets.back().x, packets.back().y));
    int corners = 0;
    for (QVVCurve *c = k->GetCurve().GetHead(); c; c = c->next) corners += c->GetCorner() != nullptr;
    EXPECT_EQ(corners, n == "hook" ? 1 : 0);  // the hook turns back too far to be cut off
    for (QVVCurve *c = k->GetCurve().GetHead(); c; c = c->next) {
      // Smooth joints lie halfway between the control samples around them.
      if (c->prev && !c->GetCorner() && !c->prev->GetCorner()) {
        const UCPoint a = c->prev->GetControlPoint(), b = c->GetControlPoint();
        EXPECT_EQ(c->GetVertexPoint(), UCPoint((a.x + b.x) >> 1, (a.y + b.y) >> 1));
      }
      ASSERT_GE(c->GetLineScale().GetCount(), 2);
      EXPECT_EQ(c->GetLineScale().GetHead()->t, 0);
      EXPECT_EQ(c->GetLineScale().GetTail()->t, 1);
      for (QVVLineScale *w = c->GetLineScale().GetHead(); w->next; w = w->next) EXPECT_LT(w->t, w->next->t);
    }

    const Bytes got = layer.Write(4);
    const std::string golden = DataDir() + name + ".v4";
    if (std::getenv("QV_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary).write(
        reinterpret_cast<const char *>(got.data()), static_cast<std::streamsize>(got.size()));
    std::ifstream f(golden, std::ios::binary);
    const Bytes want((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want);
  }
}

}  // namespace

}  // namespace qvvec4sampling_test
