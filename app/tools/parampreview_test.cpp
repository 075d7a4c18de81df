#include "app/tools/parampreview.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/tools/brushparam.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/pentool.h"
#include "app/tools/rasterbrushtool.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/vector/qvvec4database.h"
#include "platform/win/testsupport/goldenimage.h"

namespace {

void ensureMemory() {
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
}

PARAMPREVIEWREQUEST request(int bits, int w, int h, double heightFactor, double sizeFactor) {
  PARAMPREVIEWREQUEST r;
  r.bits = bits;
  r.width = w;
  r.height = h;
  r.scale1 = heightFactor;
  r.scale2 = sizeFactor;
  return r;
}

struct Picture {
  UCVOffscreen *image;
  explicit Picture(UCVOffscreen *p) : image(p) { ensureMemory(); }
  ~Picture() { UCVOffscreen::DeleteOffscreen(image); }
  Picture(const Picture &) = delete;
  Picture &operator=(const Picture &) = delete;
  // 0 paper to 255 full black ink, on white (24 bits) or as alpha (32 bits).
  int Ink(int x, int y) const {
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    if (image->GetBitCount() == 32) return static_cast<int>(image->Get32BitColor() >> 24);
    return 255 - static_cast<int>(image->Get24BitColor() & 0xFF);
  }
  double Column(int x) const {
    double sum = 0;
    for (int y = 0; y < image->GetHeight(); ++y) sum += Ink(x, y) / 255.0;
    return sum;
  }
  double Row(int y) const {
    double sum = 0;
    for (int x = 0; x < image->GetWidth(); ++x) sum += Ink(x, y) / 255.0;
    return sum;
  }
  QImage ToImage() const {
    QImage out(image->GetWidth(), image->GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); ++x) out.setPixel(x, y, 0xFF000000u | (255u - Ink(x, y)) * 0x010101u);
    return out;
  }
};

TEST(ParamPreview, StrokeWidthIsTheSmallerOfHeightAndBrushSize) {
  ensureMemory();
  // W 100, H 40: at the S-curve's middle the stroke climbs 0.4 per pixel, so a column crosses it
  // sqrt(1.16) times its width; the straight line is level.
  const double slope = std::sqrt(1.16);
  struct Case {
    const char *name;
    int bits;
    double sizeMm;
    bool pen;
    double width;  // pixels
    double column;
  } cases[] = {
      {"2 mm pen: a quarter of 47.24 px", 24, 2.0, true, 11.81, slope},
      {"2 mm pen, 32 bits", 32, 2.0, true, 11.81, slope},
      {"10 mm pen: half the height", 24, 10.0, true, 20.0, slope},
      {"2 mm shape: the straight line", 24, 2.0, false, 11.81, 1.0},
  };
  for (const Case &c : cases) {
    CPenToolParam pen;
    CShapeToolParamBase shape;
    CShapeToolParamBase &block = c.pen ? static_cast<CShapeToolParamBase &>(pen) : shape;
    block.m_general.m_size = UCLength(c.sizeMm, 2);
    block.m_general.m_sizeControl.m_flags = 0;
    Picture p(MakeParamPreview(request(c.bits, 100, 40, 0.5, 0.25), &block, 1));
    ASSERT_NE(p.image, nullptr) << c.name;
    EXPECT_EQ(p.image->GetBitCount(), c.bits) << c.name;
    EXPECT_EQ(p.image->GetResolution(), 600.0) << c.name;
    EXPECT_NEAR(p.Column(50), c.width * c.column, 0.5) << c.name;
    EXPECT_EQ(p.Ink(50, 2), 0) << c.name << ": paper away from the stroke";
  }
}

TEST(ParamPreview, TapersGiveZeroThicknessEnds) {
  ensureMemory();
  // W 200, H 80: the S-curve runs from (12.5, 50) to (187.5, 30).
  struct Case {
    int in, out;
  } cases[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  for (const Case &c : cases) {
    CPenToolParam pen;
    pen.m_general.m_size = UCLength(2.0, 2);
    pen.m_general.m_sizeControl.m_flags = 0;
    pen.m_sampling.m_taperIn = c.in;
    pen.m_sampling.m_taperOut = c.out;
    Picture p(MakeParamPreview(request(24, 200, 80, 0.5, 0.25), &pen, 1));
    ASSERT_NE(p.image, nullptr);
    const double middle = p.Column(100);
    EXPECT_GT(middle, 11.0);
    const double head = p.Column(15), tail = p.Column(185);
    EXPECT_EQ(head < middle / 3, c.in != 0) << c.in << c.out << ": " << head << " of " << middle;
    EXPECT_EQ(tail < middle / 3, c.out != 0) << c.in << c.out << ": " << tail << " of " << middle;
    EXPECT_TRUE(c.in || head > middle * 0.8) << head;
    EXPECT_TRUE(c.out || tail > middle * 0.8) << tail;
  }
}

struct Scale {
  float size, t, angle, ratio;
};
std::vector<Scale> scalesOf(int randomSize, float start, float end, int randomAngle, int randomRate) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  QVVStroke *stroke = store.AddStroke(0, nullptr, 16, 0xFF000000u, nullptr);
  QVVCurve *curve = stroke->AddCurve(UCPoint(0, 0), UCPoint(160, 160));
  AddRandomLineScales(randomSize, curve, start, end, randomAngle, randomRate);
  std::vector<Scale> out;
  for (QVVLineScale *s = curve->GetLineScale().GetHead(); s; s = s->Next())
    out.push_back({s->scale, s->t, s->angle, s->ratio});
  return out;
}

TEST(ParamPreview, LineScalesOfACurve) {
  // On threads of their own: the random sequence of this one stays as other tests expect it.
  std::thread([] {
    const float at[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1};
    struct Case {
      int size, angle, rate;
      float start, end;
    } cases[] = {{0, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {1, 0, 0, 1, 1}, {0, 0, 1, 1, 0}};
    for (const Case &c : cases) {
      const std::vector<Scale> got = scalesOf(c.size, c.start, c.end, c.angle, c.rate);
      const bool random = c.size || c.angle || c.rate;
      ASSERT_EQ(got.size(), random ? 6u : 2u) << "only the two ends without a random switch";
      EXPECT_EQ(got.front().size, c.start);
      EXPECT_EQ(got.back().size, c.end);
      EXPECT_EQ(got.front().t, 0.0f);
      EXPECT_EQ(got.back().t, 1.0f);
      for (size_t i = 1; random && i + 1 < got.size(); ++i) {
        const Scale &s = got[i];
        EXPECT_FLOAT_EQ(s.t, at[i]);
        if (c.size) {
          EXPECT_GE(s.size, 0.0f);
          EXPECT_LE(s.size, 1.0f);
        } else {
          EXPECT_FLOAT_EQ(s.size, c.start + (c.end - c.start) * at[i]);
        }
        if (c.angle) {
          EXPECT_GE(s.angle, 0.0f);
          EXPECT_LE(s.angle, 360.0f);
        } else {
          EXPECT_EQ(s.angle, 0.0f);
        }
        if (!c.rate) {
          EXPECT_EQ(s.ratio, 1.0f);
        }
      }
    }
  }).join();
  // Every thread draws its own sequence from the same start: a worker's preview does not depend on
  // what another thread drew before.
  std::vector<Scale> first, again, fresh;
  std::thread([&] {
    first = scalesOf(1, 0, 1, 1, 1);
    again = scalesOf(1, 0, 1, 1, 1);
  }).join();
  std::thread([&] { fresh = scalesOf(1, 0, 1, 1, 1); }).join();
  ASSERT_EQ(first.size(), fresh.size());
  EXPECT_NE(first[1].size, again[1].size) << "the sequence moves on within a thread";
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].size, fresh[i].size);
    EXPECT_EQ(first[i].angle, fresh[i].angle);
    EXPECT_EQ(first[i].ratio, fresh[i].ratio);
  }
}

TEST(ParamPreview, StampIsOneCentredDabOn24BitsWhateverIsAsked) {
  ensureMemory();
  CPenToolParam pen;
  pen.m_general.m_size = UCLength(2.0, 2);  // 47.24 px at 600 dpi
  CRasterbrushToolParam raster;
  raster.m_general.m_size = UCLength(30, 0, 600);
  CCustombrushToolParam custom;
  custom.m_general.m_size = UCLength(30, 0, 600);
  struct Case {
    const char *name;
    CToolParam *block;
    double width;
  } cases[] = {
      {"pen: 0.85 of the height", &pen, 34}, {"raster brush: its size", &raster, 30}, {"custom brush", &custom, 30}};
  for (const Case &c : cases) {
    Picture p(MakeParamPreview(request(32, 80, 40, 0.85, 1.0), c.block, 0));
    ASSERT_NE(p.image, nullptr) << c.name;
    EXPECT_EQ(p.image->GetBitCount(), 24) << c.name;
    EXPECT_EQ(p.image->GetResolution(), 150.0) << c.name;
    EXPECT_EQ(p.Ink(40, 20), 255) << c.name;
    EXPECT_EQ(p.Ink(2, 2), 0) << c.name;
    EXPECT_NEAR(p.Row(20), c.width, 1.5) << c.name;
  }
}

// A pattern document of a square ring (ink 8 to 55, hole 20 to 43) in a folder of its own.
struct RingPattern {
  std::string dir = "/tmp/qv_parampreview_test_" + std::to_string(getpid());
  UCFilePath path;
  RingPattern() {
    UCFileOperation::CreateFolder2(dir.c_str());
    CBrushPattern ring;
    for (int y = 8; y < 56; ++y)
      for (int x = 8; x < 56; ++x)
        if (x < 20 || x >= 44 || y < 20 || y >= 44) ring.GetCoverage()[y * 64 + x] = 255;
    ring.Changed();
    path = UCFilePath((dir + "/ring.brp").c_str());
    ring.Save(path);
  }
  ~RingPattern() {
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
};

TEST(ParamPreview, CustomBrushStrokesMatchTheirGoldenPictures) {
  ensureMemory();
  RingPattern ring;
  struct Case {
    const char *golden;
    bool image;
  } cases[] = {{"parampreviewcustom.png", false}, {"parampreviewring.png", true}};
  for (const Case &c : cases) {
    CCustombrushToolParam custom;
    custom.m_general.m_size = UCLength(30, 0, 600);
    custom.m_general.m_hardness = 60;
    custom.m_general.m_sizeControl.m_flags = CBrushControlParam::kPressure;
    if (c.image) {
      custom.m_shape.m_headType = 3;
      ASSERT_EQ(custom.m_shape.GetPatternParam()->LoadPatterns({ring.path}, 1), 1);
      custom.m_interval.m_intervalPercent = 100;
    }
    Picture p(MakeParamPreview(request(24, 160, 48, 0.5, 1.0), &custom, 1));
    ASSERT_NE(p.image, nullptr) << c.golden;
    EXPECT_EQ(p.image->GetResolution(), 150.0);
    qvExpectGoldenImage(p.ToImage(), c.golden);
  }
}

// A disc that counts its dabs and, at the third, has another thread raise the stop counter.
class StoppingPattern : public UCCirclePattern {
 public:
  explicit StoppingPattern(std::atomic<int32_t> *counter) : m_counter(counter) {}
  int Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCFastPixelMixer *fast, UCVOffPixelMask *mask,
           const UCPointD &centre, float size) override {
    if (++dabs == 3 && m_counter) std::thread([this] { m_counter->fetch_add(1); }).join();
    return UCCirclePattern::Draw(out, dst, mixer, fast, mask, centre, size);
  }
  int dabs = 0;

 private:
  std::atomic<int32_t> *m_counter;
};

TEST(ParamPreview, StopCounterRaisedFromAnotherThreadEndsTheDrawing) {
  ensureMemory();
  for (const bool stop : {false, true}) {
    std::atomic<int32_t> counter{0};
    StoppingPattern tip(stop ? &counter : nullptr);
    UCPatternDrawParam draw;
    UCPatternDrawParam::PDPARAM_SIZE size;
    size.nSize = 8;
    draw.SetSizeParam(size);
    draw.SetDesignatedPattern(&tip);
    PARAMPREVIEWREQUEST r = request(24, 200, 60, 0.5, 1.0);
    r.abortCount = &counter;
    Picture p(MakeRasterStrokePreview(r, draw));
    if (stop) {
      EXPECT_EQ(p.image, nullptr) << "no half-drawn picture";
      EXPECT_LE(tip.dabs, 4);
    } else {
      ASSERT_NE(p.image, nullptr);
      EXPECT_GT(tip.dabs, 20);
      EXPECT_GT(p.Row(30), 0);
    }
  }
}

TEST(ParamPreview, BlocksWithoutAPictureGiveNull) {
  ensureMemory();
  const PARAMPREVIEWREQUEST r = request(24, 64, 32, 0.5, 0.25);
  CBrushShapeParam shape;
  CBrushColorParam color;
  EXPECT_EQ(MakeVectorStrokePreview(r, nullptr, &shape, &color, nullptr, 1), nullptr) << "no general group";
  CToolParam plain;
  EXPECT_EQ(MakeParamPreview(r, &plain, 1), nullptr) << "neither a brush nor a shape";
  EXPECT_EQ(MakeParamPreview(r, nullptr, 0), nullptr);
  CRasterbrushToolParam noTip;
  noTip.m_shape.m_headType = 3;  // an image tip without images
  EXPECT_EQ(MakeParamPreview(r, &noTip, 1), nullptr);
  EXPECT_EQ(MakeParamPreview(r, &noTip, 0), nullptr);
  EXPECT_EQ(MakeDabPreview(r, nullptr, 10, 255, 255), nullptr);
  CPenToolParam pen;
  EXPECT_EQ(MakeParamPreview(request(24, 0, 32, 0.5, 0.25), &pen, 1), nullptr) << "no area";
  std::atomic<int32_t> stopped{1};
  PARAMPREVIEWREQUEST asked = r;
  asked.abortCount = &stopped;
  EXPECT_EQ(MakeParamPreview(asked, &pen, 1), nullptr) << "stopped before it began";
}

}  // namespace
