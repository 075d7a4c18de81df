/*
 * Runs CFilterSHD::Execute on small source layers and reads the results back as text, one
 * character per pixel, so expected pictures can be written as they look. ShdPage supplies the
 * page, builds the sources and keeps sources and results alive until the test ends, while Codes
 * and Picture make the strings. The progress test plugs counting functions in for the bar and
 * checks their global counters.
 */
#include "app/commands/standinshd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucprogressbar.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/testsupport/rendertestimage.h"

namespace standinshd_test {

namespace {

using rendertest::SetRaw;

// The layers are declared after the page they point to, so they are destroyed before it.
struct ShdPage {
  QVTestMain main;
  QVPageDocument page;
  std::vector<std::unique_ptr<QVLayer>> owned;

  ShdPage() {
    rendertest::EnsureMemory();
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetUnit(0);
    page.GetPageInfo()->SetPageSize(UCLength(64, 0, 600), UCLength(48, 0, 600));
  }
  // A raster layer of one row holding the pixel words.
  QVBitmapLayer *Row(int bits, const std::vector<uint32_t> &pixels, double resolution = 300) {
    QVBitmapLayer *l = Layer(bits, static_cast<int>(pixels.size()), 1, resolution);
    for (size_t x = 0; x < pixels.size(); ++x) SetRaw(l->GetOffscreenImage(), static_cast<int>(x), 0, pixels[x]);
    return l;
  }
  QVBitmapLayer *Layer(int bits, int width, int height, double resolution) {
    auto l = std::make_unique<QVBitmapLayer>();
    l->SetPageDocument(&page);
    l->Create(width, height, bits, resolution, "source");
    // Taken before the move and still valid afterwards: when owned grows, the smart pointers move
    // but the layers stay where they are.
    QVBitmapLayer *raw = l.get();
    owned.emplace_back(std::move(l));
    return raw;
  }
  // Takes ownership of the new layer, so a test can use the returned pointer until its page goes
  // out of scope.
  QVLayer *Run(QVLayer *source, double resolution, int depth, int thresholdSize) {
    QVLayer *made = CFilterSHD::Execute(source, resolution, depth, 0, thresholdSize);
    owned.emplace_back(made);
    return made;
  }
};

// The target's codes of one row: 1 bit as '#' and '.', 2 bits as 'B' black, 'w' white, '.' none.
std::string Codes(QVLayer *layer, int y) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 0);
  std::string out;
  for (int x = 0; x < image->GetWidth(); ++x) {
    image->MoveCursor(x, y);
    if (image->GetBitCount() == 1) {
      out += image->Get1BitColor() ? '#' : '.';
    } else {
      const unsigned char c = image->Get2BitColor();
      out += c == UCVOffscreen::cbBlack2Bit ? 'B' : c == UCVOffscreen::cbWhite2Bit ? 'w' : '.';
    }
  }
  return out;
}

std::string Picture(QVLayer *layer) {
  std::string out;
  for (int y = 0; y < layer->GetHeight(); ++y) out += Codes(layer, y) + "\n";
  return out;
}

TEST(CFilterSHD, ThresholdsEachSourceDepthIntoOneAndTwoBits) {
  // 8 bits hold ink amounts: lightness is 255 minus the value, and there is no white to keep.
  const std::vector<uint32_t> ink = {0, 1, 127, 128, 254, 255};
  // 32 bits (coverage in the top byte): none, white, black, gray 128, half-covered black, red.
  const std::vector<uint32_t> colours = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080, 0x80000000, 0xFFFF0000};
  // Source and target are both at 600, so these cases take the one-to-one route. The expected
  // strings follow the strict comparison: at threshold 128, ink 127 has lightness 128 and stays
  // clear, while ink 128 has 127 and is set. Half-covered black has lightness 127 and opacity 128,
  // so at threshold 1 it is no longer ink but still counts as white in 2 bits.
  struct Case {
    int bits;
    const std::vector<uint32_t> *pixels;
    int threshold;
    const char *oneBit;
    const char *twoBit;
  } cases[] = {
      {8, &ink, 128, "...###", "...BBB"},
      {8, &ink, 1, ".....#", ".....B"},
      {8, &ink, 255, ".#####", ".BBBBB"},
      {32, &colours, 128, "..#.##", ".wBwBB"},
      {32, &colours, 1, "..#...", ".wBwww"},
      {32, &colours, 255, "..####", ".wBBBB"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, threshold " << c.threshold);
    ShdPage p;
    QVBitmapLayer *source = p.Row(c.bits, *c.pixels, 600);
    EXPECT_EQ(Codes(p.Run(source, 600, 1, c.threshold), 0), c.oneBit);
    EXPECT_EQ(Codes(p.Run(source, 600, 2, c.threshold), 0), c.twoBit);
  }
}

TEST(CFilterSHD, ALowerResolutionSourceIsResampledWithRoundedEdges) {
  ShdPage p;
  QVBitmapLayer *source = p.Layer(8, 2, 2, 300);
  SetRaw(source->GetOffscreenImage(), 0, 0, 255);
  source->SetOffset(UCPoint(10, 20));
  // Doubling the resolution makes a 4 by 4 target. Its first row mixes to lightness 0, 64, 191 and
  // 255, so three pixels lie below 200; the second gives 64, 112, 207 and 255, so two do.
  QVLayer *made = p.Run(source, 600, 2, 200);
  EXPECT_EQ(made->GetLayerType(), QVKIND_RASTER_V3);
  EXPECT_EQ(made->GetBitCount(), 2);
  EXPECT_EQ(made->GetResolution(), 600);
  EXPECT_EQ(made->GetOffset(), UCPoint(10, 20));
  // Interpolated lightness cuts the corner that a plain enlargement would keep square.
  EXPECT_EQ(Picture(made),
            "BBB.\n"
            "BB..\n"
            "B...\n"
            "....\n");
}

TEST(CFilterSHD, InkAcrossBlockEdgesLandsInPlaceAndEmptyBlocksStayUnallocated) {
  ShdPage p;
  QVBitmapLayer *source = p.Layer(8, 600, 300, 600);
  // The rectangle crosses x = 256 and y = 256 and so touches four blocks. Its right and bottom
  // edges are exclusive, which makes 261 the last inked column and 259 the last inked row. Value
  // 200 has lightness 55, well below the threshold of 127.
  rendertest::FillRaw(source->GetOffscreenImage(), UCRect(250, 3, 262, 260), 200);
  for (int depth : {1, 2}) {
    SCOPED_TRACE(depth);
    QVLayer *made = p.Run(source, 600, depth, 127);
    UCVOffscreen *image = made->GetOffscreenImage();
    EXPECT_EQ(made->GetWidth(), 600);
    EXPECT_EQ(made->GetHeight(), 300);
    // Rows on both sides of the top edge, the block boundary and the bottom edge.
    for (int y : {2, 3, 255, 256, 259, 260}) {
      const std::string row = Codes(made, y);
      const bool inked = y >= 3 && y < 260;
      // In a blank row, which holds nothing but dots, both searches answer npos.
      EXPECT_EQ(row.find_first_not_of('.'), inked ? 250u : std::string::npos) << y;
      EXPECT_EQ(row.find_last_not_of('.'), inked ? 261u : std::string::npos) << y;
    }
    // Only the four blocks around the ink hold memory.
    EXPECT_TRUE(image->GetBlockExist(0, 0));
    EXPECT_TRUE(image->GetBlockExist(256, 256));
    EXPECT_FALSE(image->GetBlockExist(512, 0));
    EXPECT_FALSE(image->GetBlockExist(512, 256));
  }
  // A source without any ink must leave the target with no block at all.
  QVBitmapLayer *empty = p.Layer(8, 300, 300, 600);
  EXPECT_FALSE(p.Run(empty, 600, 1, 127)->GetOffscreenImage()->IsBlockExist());
}

TEST(CFilterSHD, ALayerItDoesNotReadDirectlyIsDrawnFlatFirst) {
  ShdPage p;
  // 16 bits is not among the depths Execute reads itself, so this source goes through the merge
  // into a 32-bit layer.
  QVBitmapLayer *drawn = p.Layer(16, 64, 48, 600);
  drawn->GetOffscreenImage()->RectFill(UCRect(8, 8, 24, 24), 0, 0xFF000000u);
  QVLayer *made = p.Run(drawn, 600, 1, 128);
  EXPECT_EQ(made->GetLayerType(), QVKIND_RASTER_V3);
  // Counted apart, so a failure tells missing ink from stray ink.
  int inside = 0, outside = 0;
  for (int y = 0; y < made->GetHeight(); ++y) {
    const std::string row = Codes(made, y);
    for (int x = 0; x < static_cast<int>(row.size()); ++x)
      if (row[static_cast<size_t>(x)] == '#') ++(x >= 8 && x < 24 && y >= 8 && y < 24 ? inside : outside);
  }
  EXPECT_EQ(inside, 16 * 16);
  EXPECT_EQ(outside, 0);
}

// The callbacks carry no context argument, so their counts have to live in globals.
int g_created = 0, g_total = 0, g_steps = 0, g_destroyed = 0;
int RecordCreate(int total, const char *) {
  ++g_created;
  g_total = total;
  return 1;
}
void NoPos(int) {}
void RecordStep() { ++g_steps; }
void RecordDestroy() { ++g_destroyed; }

TEST(CFilterSHD, StepsTheProgressItWasGivenAndRefusesOtherDepths) {
  ShdPage p;
  UCProgressBarRecover bars(RecordCreate, NoPos, RecordStep, RecordDestroy);
  // Cleared here so that a repeated run of the test starts from zero again.
  g_created = g_total = g_steps = g_destroyed = 0;
  // Seven rows fit in one band of blocks, so progress is reported once, after the last row, and
  // all 7 * 10 / 7 = 10 steps come together.
  QVBitmapLayer *source = p.Layer(8, 16, 7, 600);
  CFilterSHD::BeginProgress(10);
  p.Run(source, 600, 1, 127);
  // Destructions so far are noted first, so the later check credits exactly one to EndProgress.
  const int shown = g_destroyed;
  CFilterSHD::EndProgress();
  EXPECT_EQ(g_created, 1);
  EXPECT_EQ(g_total, 10);
  EXPECT_EQ(g_steps, 10);
  EXPECT_EQ(g_destroyed, shown + 1);
  for (int depth : {0, 8, 32}) {
    try {
      CFilterSHD::Execute(source, 600, depth, 0, 127);
      // Reached only when Execute accepts the depth instead of throwing.
      ADD_FAILURE() << depth;
    } catch (const UCException &e) {
      EXPECT_EQ(e.GetErrorCode(), 87);
    }
  }
}

}  // namespace

}  // namespace standinshd_test
