/*
 * Runs a small painting filter over a 300 x 300 layer behind a fake host and checks which pixels
 * changed, then tests the process's names and stored settings and the preset list. The filtering
 * tests set up the layer, frame and selection first, then create a Process and then a Paint,
 * because the area and the stored settings are taken while the Paint is constructed. Paint counts
 * the blocks it is given, which tells work that ran from work that was skipped. A Paint that is
 * not fixed puts the layer back when destroyed, so pixels are read while it lives or after
 * FixFiltering.
 */
#include "core/plugins/qvfpfiltering.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/plugins/testsupport/qvfpfakehost.h"

namespace {

using namespace qvfptest;

// Paints the filtered pixels 200 (8 bits), or sets them (1 bit), and counts the blocks; one integer
// setting, remembered in parameter blocks under the process's id.
class Paint : public QVFPFiltering {
 public:
  // FormerParam is called here and not from the base constructor because it ends in the virtual
  // SetParam: only now does that reach Paint's override, with value already initialised.
  Paint() : QVFPFiltering(75) { FormerParam(); }
  void DoFilterNoMask(QVFPBlockImage &d) override { Fill(d, nullptr); }
  void DoFilterHaveMask(QVFPBlockImage &d, QVFPBlockImage &m) override { Fill(d, &m); }
  void GetParam(QVFPParam &block) override { QVFPSetParam(block, GetPlugInID()).AddInt(1, value); }
  void SetParam(const QVFPParam &block, int fromFile) override {
    QVFPGetParam reader(block);
    // A block under another header id, or without integer 1, is ignored and leaves no entry in
    // from. The find must also come first because GetInt reads the parameter it found.
    if (reader.GetHeaderID() != GetPlugInID() || !reader.FindParam(1, QVFP_PARAM_INT)) return;
    value = reader.GetInt();
    // Records the order in which settings arrive: 1 for the parameter file, 0 for the host's
    // handle.
    from.push_back(fromFile);
  }
  // Keeps the raw 16.16 number, so SetIntParam(1, 3) would store 196608, whose low byte, the ink,
  // is 0. Tests that want visible ink keep the default or assign value directly.
  void SetFixedParam(int32_t, int32_t v) override {
    value = v;
    ChangeParam();
  }
  int32_t value = 200;
  int32_t blocks = 0;
  std::vector<int> from;

 private:
  // Walks the block's filter rectangle with cursors only. The mask's cursor takes the same steps
  // as the destination's, also over pixels that are not painted; skipping a step would shift the
  // mask against the image for the rest of the row.
  void Fill(QVFPBlockImage &d, QVFPBlockImage *m) {
    ++blocks;
    const RECT &r = d.GetFilterRect();
    const unsigned char ink = d.GetBlockBitCount() == 1 ? 1 : static_cast<unsigned char>(value);
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) {
        if (!m || m->GetBYTE()) d.SetBYTE(ink);
        d.NextX();
        if (m) m->NextX();
      }
      d.NextY();
      if (m) m->NextY();
    }
  }
};

struct QVFPFilteringTest : ::testing::Test {
  qvfptest::Host host;
  // Has to stay below host: members are initialised in declaration order and this one is built
  // from host.record.
  QVFPFilterRecord current{host.record};
  QVFPOffscreen image;
  QVFPOffscreen selectionImage;

  void SetUp() override { MakeLayer(8); }
  // The layer has 300 dots per inch and the page 600, so the 2 is page pixels per layer pixel:
  // page x 100 is layer x 50. Call it before constructing a Paint, which reads the layer's size
  // and depth once.
  void MakeLayer(int32_t bits) {
    image.CreateOffscreen(300, 300, bits, 300.0);
    host.layer = {&image, 2};
  }
  unsigned char At(int32_t x, int32_t y) {
    QVFPOffscreenLocker lock(&image, 0);
    image.MoveCursor(x, y);
    return image.GetBitCount() == 1 ? image.Get1BitColor() : image.Get8BitColor();
  }
  // Counts non-zero pixels, which equals the filtered ones only while the layer starts at zero and
  // the ink is not 0.
  int32_t Painted() {
    int32_t n = 0;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 300; ++x) n += At(x, y) != 0;
    return n;
  }
};

TEST_F(QVFPFilteringTest, TheAreaComesFromTheFrameAndTheSelection) {
  // Frame close-up and a rectangular selection: (100, 100)-(580, 560) page pixels, at 600 ppi.
  host.page.frameCloseup = 1;
  // Frame and selection meet in x from 0 to 580 and y from 100 to 560, in page pixels. Halved for
  // the layer, that is (0, 50)-(290, 280), the values expected below.
  host.page.frame = {-50, 100, 580, 700};
  host.page.validSelection = 1;
  host.page.rectangleSelection = 1;
  host.page.selectRect = {0, 0, 600, 560};
  host.page.selection.scale = 1;
  Process process;
  Paint paint;
  const SFilterImageInfo &info = paint.GetImageInfo();
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.bitCount, 8);
  EXPECT_EQ(info.resolution, 300 * 65536);
  EXPECT_EQ(info.left, 0);
  EXPECT_EQ(info.top, 50);
  EXPECT_EQ(info.right, 290);
  EXPECT_EQ(info.bottom, 280);
  EXPECT_FALSE(paint.HasMask());  // the rectangle covers a rectangular selection
  // The blocks of 256 x 256 that the rectangle meets: all four.
  ASSERT_EQ(paint.GetFilterTotal(), 4);
  // A 300 x 300 image has two columns and two rows of blocks. Right 290 and bottom 280 both pass
  // 256, so the rectangle reaches block 3 at the lower right.
  EXPECT_EQ(paint.GetBlockList()[3], 3);
  ASSERT_EQ(paint.Filtering(), 1);
  EXPECT_EQ(paint.blocks, 4);
  // Right and bottom are exclusive, so the height is 280 - 50 = 230 rows; (289, 279) is the last
  // pixel painted.
  EXPECT_EQ(Painted(), 290 * 230);
  EXPECT_EQ(At(289, 279), 200);
  EXPECT_EQ(At(0, 49), 0);
  RECT startup{};
  // The startup rectangle is in page pixels again: layer top 50 gives 100 and right 290 gives 580.
  paint.GetStartupRect(startup);
  EXPECT_EQ(startup.top, 100);
  EXPECT_EQ(startup.right, 580);
  paint.FixFiltering();
}

TEST_F(QVFPFilteringTest, ARectangleOffTheImageListsNothingAndTouchesNothing) {
  host.page.frameCloseup = 1;
  host.page.frame = {-400, -400, -10, -10};
  Process process;
  Paint paint;
  const SFilterImageInfo &info = paint.GetImageInfo();
  // The OR is zero only if all four sides are zero, the form an empty rectangle must take.
  EXPECT_EQ(info.left | info.top | info.right | info.bottom, 0);
  EXPECT_EQ(paint.GetFilterTotal(), 0);
  EXPECT_FALSE(paint.HasMask());
  // An empty block list counts as a completed run; 0 is kept for a cancelled one.
  EXPECT_EQ(paint.Filtering(), 1);
  EXPECT_EQ(paint.blocks, 0);
  EXPECT_EQ(Painted(), 0);
}

TEST_F(QVFPFilteringTest, ARecordWithoutALayerIsFixedAtOnce) {
  // Must precede the Paint, which looks for the layer during construction. With no blocks, 0 steps
  // of 0 already counts as finished.
  host.record.GetRecord()->layer = nullptr;
  Process process;
  {
    Paint paint;
    EXPECT_TRUE(paint.IsFixed());
    EXPECT_EQ(paint.GetFilterTotal(), 0);
    EXPECT_TRUE(paint.IsFilterFinish());
    EXPECT_EQ(paint.Filtering(), 1);
  }
  EXPECT_EQ(Painted(), 0);
}

TEST_F(QVFPFilteringTest, AFreeFormSelectionAtAnotherResolutionIsResampledIntoTheMask) {
  // The selection at the page's 600 ppi: a disc of radius 200 page pixels about (300, 300).
  selectionImage.CreateOffscreen(600, 600, 1, 600.0);
  {
    QVFPOffscreenLocker lock(&selectionImage, 1);
    for (int32_t y = 0; y < 600; ++y)
      for (int32_t x = 0; x < 600; ++x)
        if ((x - 300) * (x - 300) + (y - 300) * (y - 300) < 200 * 200) {
          selectionImage.MoveCursor(x, y);
          selectionImage.Set1BitColor(1);
        }
  }
  // rectangleSelection is not set here, so the selection is treated as free-form and needs a mask.
  // Its rectangle still bounds the area: 100 to 500 on the page is 50 to 250 in the layer.
  host.page.validSelection = 1;
  host.page.selectRect = {100, 100, 500, 500};
  host.page.selection = {&selectionImage, 1};
  Process process;
  Paint paint;
  ASSERT_TRUE(paint.HasMask());
  EXPECT_EQ(paint.GetImageInfo().left, 50);
  EXPECT_EQ(paint.GetImageInfo().right, 250);
  EXPECT_EQ(paint.GetMask().GetBitCount(), 1);
  // The mask takes the layer's width, not the selection's 600.
  EXPECT_EQ(paint.GetMask().GetWidth(), 300);
  ASSERT_EQ(paint.Filtering(), 1);
  // Layer pixel (x, y) takes the selection at (2x, 2y).
  EXPECT_EQ(At(150, 150), 200);
  // Page (300, 100) is exactly 200 from the centre and the disc's test is a strict less-than;
  // (300, 102) is 198 away and so inside.
  EXPECT_EQ(At(150, 50), 0);    // page (300, 100): on the rim, outside
  EXPECT_EQ(At(150, 51), 200);  // page (300, 102)
  EXPECT_EQ(At(51, 51), 0);    // a corner of the rectangle, outside the disc
  // The same disc in layer pixels: with page x = 2x, (2x - 300) squared is 4 * (x - 150) squared,
  // hence the factor 4.
  int32_t inside = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 300; ++x) inside += (4 * ((x - 150) * (x - 150) + (y - 150) * (y - 150)) < 200 * 200);
  EXPECT_EQ(Painted(), inside);
}

TEST_F(QVFPFilteringTest, AFreeFormSelectionAtTheLayersResolutionIsCopiedIntoTheMask) {
  selectionImage.CreateOffscreen(300, 300, 1, 300.0);
  {
    QVFPOffscreenLocker lock(&selectionImage, 1);
    selectionImage.MoveCursor(10, 20);
    selectionImage.Set1BitColor(1);
    selectionImage.MoveCursor(270, 270);
    selectionImage.Set1BitColor(1);
  }
  host.page.validSelection = 1;
  // The rectangle just encloses the two selected pixels, its right and bottom 271 being exclusive.
  // Pixel (270, 270) lies in the last block, so mask and destination must also agree beyond the
  // first block.
  host.page.selectRect = {10, 20, 271, 271};
  host.page.selection = {&selectionImage, 2};
  Process process;
  Paint paint;
  ASSERT_TRUE(paint.HasMask());
  ASSERT_EQ(paint.Filtering(), 1);
  EXPECT_EQ(Painted(), 2);
  EXPECT_EQ(At(10, 20), 200);
  EXPECT_EQ(At(270, 270), 200);
}

TEST_F(QVFPFilteringTest, ACancelledRunResumesWithTheBlocksNotYetDone) {
  Process process;
  Paint paint;
  ASSERT_EQ(paint.GetFilterTotal(), 4);
  // With this setting the run stops after three of the four blocks, which leaves the lower right
  // one, holding (299, 299), unpainted.
  g_abortAfter = 2;
  EXPECT_EQ(paint.Filtering(), 0);
  EXPECT_EQ(paint.blocks, 3);
  EXPECT_EQ(paint.GetFilterStep(), 3);
  EXPECT_FALSE(paint.IsFilterFinish());
  EXPECT_EQ(At(299, 299), 0);
  g_abortAfter = -1;
  // Cleared so that the count below belongs to the second run alone. That run reports the three
  // finished blocks as progress but filters only the fourth, which is why blocks goes from 3 to 4
  // and not to 7.
  g_progressSteps = 0;
  EXPECT_EQ(paint.Filtering(), 1);
  EXPECT_EQ(paint.blocks, 4);
  EXPECT_EQ(g_progressSteps, 4);  // three for the blocks done before, one for the last
  EXPECT_EQ(Painted(), 300 * 300);
  EXPECT_TRUE(paint.IsFilterFinish());
}

TEST_F(QVFPFilteringTest, IdleRunsOneBlockACallAndARestartPutsTheImageBack) {
  Process process;
  {
    Paint paint;
    paint.IdleFiltering();
    EXPECT_EQ(paint.GetFilterStep(), 1);
    // The first call filters block 0, columns 0 to 255, so (299, 0) in the next block is still
    // untouched.
    EXPECT_EQ(At(0, 0), 200);
    EXPECT_EQ(At(299, 0), 0);
    // Three of these calls do the remaining blocks; the other two find the filtering finished and
    // must do nothing.
    for (int i = 0; i < 5; ++i) paint.IdleFiltering();
    EXPECT_EQ(paint.blocks, 4);
    EXPECT_TRUE(paint.IsFilterFinish());
    EXPECT_EQ(At(299, 299), 200);

    paint.SetIntParam(1, 0);  // a change restarts: 16.16 of 0 paints nothing
    EXPECT_EQ(paint.GetFilterStep(), 0);
    paint.IdleFiltering();
    EXPECT_EQ(At(0, 0), 0);
    // Block 3 has not run again at this point, so its old 200 can only have gone because the whole
    // layer was restored, not just the block being filtered.
    EXPECT_EQ(At(299, 299), 0);  // the unfiltered image is back before the first block
  }
  EXPECT_EQ(Painted(), 0);  // not fixed: destruction restores
  {
    Paint fixed;
    // The return value is not needed; fixing after the run is what keeps the painted pixels past
    // the end of this scope.
    fixed.Filtering();
    fixed.FixFiltering();
  }
  EXPECT_EQ(Painted(), 300 * 300);
}

TEST_F(QVFPFilteringTest, LayerClearPaintsOnAClearedLayer) {
  {
    QVFPOffscreenLocker lock(&image, 1);
    image.MoveCursor(5, 5);
    image.Set8BitColor(9);
  }
  host.page.frameCloseup = 1;
  // 20 x 20 page pixels are 10 x 10 layer pixels, so the pixel marked at (5, 5) lies inside the
  // area.
  host.page.frame = {0, 0, 20, 20};
  Process process;
  Paint paint;
  paint.SetLayerClear(1);
  paint.SetIntParam(1, 0);
  paint.Filtering();
  EXPECT_EQ(At(5, 5), 0);
  paint.FixFiltering();
}

TEST_F(QVFPFilteringTest, ColourCodesFollowTheLayerDepthAndEachOther) {
  struct Case {
    // The order matters because the colour set last wins a clash. In the first case back 1 moves
    // the fore from 1 to 0; then fore 2 is refused and becomes 1, not the 0 it had, and that in
    // turn moves the back to 0.
    int32_t bits, layerClear, fore, back;  // set in this order: layer clear, back, fore
    int32_t wantFore, wantBack;
  };
  const Case cases[] = {
      {8, 0, 2, 1, 1, 0},  // the second colour needs 2 bits: fore 1, which pushes back 1 to 0
      {2, 0, 2, 1, 2, 1},
      {8, 1, 1, 3, 1, 0},  // white needs an uncleared layer
      {8, 0, 3, 3, 3, 0},  // back 3 first, then fore 3 moves it to 0
      {8, 0, 7, 0, 1, 0},  // an unknown code is refused
      {1, 0, 2, 2, 1, 0},
  };
  for (const Case &c : cases) {
    // The depth decides which codes are allowed, so each case makes its layer before its Paint.
    MakeLayer(c.bits);
    Process process;
    Paint paint;
    paint.SetLayerClear(c.layerClear);
    paint.SetBackColor(c.back);
    paint.SetForeColor(c.fore);
    EXPECT_EQ(paint.GetForeColor(), c.wantFore) << c.bits << " " << c.fore << " " << c.back;
    EXPECT_EQ(paint.GetBackColor(), c.wantBack) << c.bits << " " << c.fore << " " << c.back;
    paint.FixFiltering();
  }
  // Turning layer clear on replaces a white that is no longer allowed.
  Process process;
  // The layer is still the 1-bit one made by the last case.
  Paint paint;
  paint.SetForeColor(3);
  paint.SetLayerClear(1);
  EXPECT_EQ(paint.GetForeColor(), 1);
  paint.SetBackColor(1);  // a back colour equal to fore 1 moves the fore to 0
  EXPECT_EQ(paint.GetForeColor(), 0);
  paint.SetBackColor(0);  // and equal to fore 0 moves it to 1
  EXPECT_EQ(paint.GetForeColor(), 1);
  paint.FixFiltering();
}

TEST_F(QVFPFilteringTest, TheHostsSettingsWinOverTheLastUsedFile) {
  Process process;
  QVFPParam file;
  // The header must be the process's plug-in id, 777, or Paint::SetParam ignores the block.
  QVFPSetParam(file, 777).AddInt(1, 11);
  process.WriteParamFile(file, "param.fpf");
  {
    Paint paint;
    EXPECT_EQ(paint.value, 11);
    EXPECT_EQ(paint.from, std::vector<int>{1});
    paint.SetIntParam(1, 0);
    // Assigned directly because SetIntParam(1, 42) would store 42 * 65536 = 2752512. No
    // ChangeParam follows, so it is Filtering that must save the 42.
    paint.value = 42;
    ASSERT_EQ(paint.Filtering(), 1);
    paint.FixFiltering();
  }
  // The run stored its settings in the file and in the host's handle.
  QVFPParam stored;
  ASSERT_TRUE(process.ReadParamFile(stored, "param.fpf"));
  EXPECT_EQ(QVFPGetParam(stored).GetHeaderID(), 777u);
  // Makes file and host differ, 5 against 42, to show which one wins. Both are applied, the file
  // first and the host second, so the later 42 stays and from reads 1, 0.
  QVFPSetParam(file, 777).AddInt(1, 5);
  process.WriteParamFile(file, "param.fpf");
  Paint again;
  EXPECT_EQ(again.value, 42);
  EXPECT_EQ(again.from, (std::vector<int>{1, 0}));
  again.FixFiltering();

  // A process of another filter type keeps no settings in the host.
  Process other(0);
  QVFPParam block;
  EXPECT_EQ(other.SetFilterParam(file), 0);
  EXPECT_EQ(other.GetFilterParam(block), 0);
}

TEST_F(QVFPFilteringTest, DamagedHostSettingsReadOnlyWhatTheHandleHolds) {
  Process process;
  const QVHandleCallbacks &handle = *host.record.GetRecord()->handle;
  struct Case {
    uint32_t handleSize;
    int32_t storedSize;
    int result;
    int32_t blockSize;
  };
  // The handle holds a 4-byte size and then the data. Ten bytes leave room for 6, so a stored 1000
  // is cut to 6, -5 counts as 0 and 3 is taken as it is. Three bytes cannot even hold the size, so
  // that read fails.
  const Case cases[] = {{10, 1000, 1, 6}, {10, -5, 1, 0}, {10, 3, 1, 3}, {3, 0, 0, 0}};
  for (const Case &c : cases) {
    ASSERT_EQ(handle.Alloc(&host.settings, c.handleSize), 1);
    auto *bytes = static_cast<unsigned char *>(handle.Lock(&host.settings));
    std::memset(bytes, 0x5A, c.handleSize);
    // The size is written only if the handle has room for it; the 3-byte case keeps just the
    // filler.
    if (c.handleSize >= 4) std::memcpy(bytes, &c.storedSize, 4);
    handle.Unlock(&host.settings);
    QVFPParam block;
    // Filled beforehand so that an expected size of 0 shows the block was really emptied, also
    // when the read fails.
    QVFPSetParam(block, 1).AddInt(1, 1);  // emptied first
    EXPECT_EQ(process.GetFilterParam(block), c.result) << c.handleSize << " " << c.storedSize;
    EXPECT_EQ(block.GetSize(), c.blockSize) << c.handleSize << " " << c.storedSize;
  }
  // And a round trip.
  QVFPParam out, in;
  QVFPSetParam(out, 777).AddString(3, "kept");
  ASSERT_EQ(process.SetFilterParam(out), 1);
  ASSERT_EQ(process.GetFilterParam(in), 1);
  ASSERT_EQ(in.GetSize(), out.GetSize());
  EXPECT_EQ(std::memcmp(in.GetData(), out.GetData(), size_t(out.GetSize())), 0);
}

TEST(QVFPFilterProcess, NamesAndNesting) {
  EXPECT_FALSE(QVFPFilterProcess::IsExistFilterProcess());
  {
    Process outer;
    EXPECT_STREQ(outer.GetProcessName(), "TestFilter");
    {
      const std::string seventy(70, 'x');
      // The newest process becomes the current one and its destructor brings back the one before,
      // so nested processes must end in reverse order of creation, as scopes ensure.
      Process inner;
      inner.SetFilterName(seventy.c_str());
      char name[QVFP_NAME_SIZE];
      inner.GetFilterName(name);
      EXPECT_EQ(std::string(name), std::string(63, 'x'));
      inner.GetCategoryName(name);
      EXPECT_STREQ(name, "");
      EXPECT_EQ(QVFPFilterProcess::GetFilterProcess(), &inner);
    }
    EXPECT_EQ(QVFPFilterProcess::GetFilterProcess(), &outer);
  }
  EXPECT_FALSE(QVFPFilterProcess::IsExistFilterProcess());
  const std::string half(200, 'a');
  // Two long texts are joined within their bound and cut to the field.
  class Joined : public QVFPFilterProcess {
   public:
    Joined(const char *a, const char *b) : QVFPFilterProcess(a, b, 1, 1) {}
    int IsExistParamFile(const char *) override { return 0; }
    void DeleteParamFile(const char *) override {}
    void WriteParamFile(const QVFPParam &, const char *) override {}
    int ReadParamFile(QVFPParam &, const char *) override { return 0; }
    void ReadParamResource(QVFPParam &, const char *) override {}
  };
  // The two texts hold 400 characters together, but the field keeps 63 and a terminator, all taken
  // from the first text.
  Joined joined(half.c_str(), half.c_str());
  EXPECT_EQ(std::string(joined.GetProcessName()), std::string(63, 'a'));
}

QVFPParam Settings(int32_t value) {
  QVFPParam block;
  QVFPSetParam(block, 777).AddInt(1, value);
  return block;
}

std::vector<std::string> Names(const QVFPFilterPreset &presets) {
  QVFPTMemory<char[QVFP_NAME_SIZE]> names;
  presets.GetNameList(names);
  std::vector<std::string> out;
  for (int32_t i = 0; i < names.GetCount(); ++i) out.emplace_back(names[i]);
  return out;
}

// Gives -1 when the block has no integer 1, so stored test values should not be -1.
int32_t ValueOf(const QVFPParam &block) {
  QVFPGetParam reader(block);
  return reader.FindParam(1, QVFP_PARAM_INT) ? reader.GetInt() : -1;
}

TEST(QVFPFilterPreset, AddGetRemoveAndSave) {
  QVFilterRecord host;
  QVFPFilterRecord current(host);
  // Must outlive the presets below: they load through the current process when constructed and
  // save through it when destroyed.
  Process process;
  {
    QVFPFilterPreset presets;  // no file, no built-in list
    EXPECT_TRUE(Names(presets).empty());
    presets.AddParam("soft", Settings(1));
    presets.AddParam(std::string(70, 'n').c_str(), Settings(2));
    presets.AddParam("hard", Settings(3));
    EXPECT_EQ(Names(presets), (std::vector<std::string>{"soft", std::string(63, 'n'), "hard"}));
    // Starts with a value no preset has, so the 3 must come from GetParam.
    QVFPParam got = Settings(-7);
    presets.GetParam(2, got);
    EXPECT_EQ(ValueOf(got), 3);
    presets.GetParam(3, got);  // no such preset: untouched
    EXPECT_EQ(ValueOf(got), 3);
    presets.RemoveParam(1);
    EXPECT_EQ(Names(presets), (std::vector<std::string>{"soft", "hard"}));
    // Removing index 1 closes the gap, so "hard" has moved from index 2 to 1.
    presets.GetParam(1, got);
    EXPECT_EQ(ValueOf(got), 3);
  }
  ASSERT_TRUE(process.IsExistParamFile("preset.fpf"));
  {
    QVFPFilterPreset reread;
    EXPECT_EQ(Names(reread), (std::vector<std::string>{"soft", "hard"}));
    // Loading from the file is no change, so nothing would be written back; a built-in list, in
    // contrast, counts as changed until it is saved.
    EXPECT_FALSE(reread.IsChanged());
    reread.InitPreset();
    EXPECT_FALSE(process.IsExistParamFile("preset.fpf"));
    EXPECT_TRUE(Names(reread).empty());
  }
  // Checked again after the destructor: a list emptied by InitPreset must not write the file back.
  EXPECT_FALSE(process.IsExistParamFile("preset.fpf"));
}

TEST(QVFPFilterPreset, BuiltInListsForeignListsAndDamagedFiles) {
  QVFilterRecord host;
  QVFPFilterRecord current(host);
  Process process;
  {
    QVFPFilterPreset source;
    source.AddParam("one", Settings(1));
    source.AddParam("two", Settings(2));
    // Uses a list's own bytes as the "pst" resource; they have to be copied before InitPreset
    // empties the list.
    process.resource.assign(source.GetList().GetData(), source.GetList().GetData() + source.GetList().GetSize());
    // Without this the destructor would save "preset.fpf", and the next list would load that file
    // and not the built-in one.
    source.InitPreset();
  }
  {
    QVFPFilterPreset builtIn;  // "pst" without a file, written out later
    EXPECT_EQ(Names(builtIn), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(builtIn.IsChanged());
  }
  ASSERT_TRUE(process.IsExistParamFile("preset.fpf"));

  // Cut inside the second preset: the first is still listed.
  std::vector<unsigned char> &bytes = process.files["preset.fpf"];
  bytes.resize(bytes.size() - 10);
  {
    QVFPFilterPreset damaged;
    EXPECT_EQ(Names(damaged), std::vector<std::string>{"one"});
    QVFPParam got;
    damaged.GetParam(0, got);
    EXPECT_EQ(ValueOf(got), 1);
  }

  // A list under another header lists nothing; adding starts it anew.
  QVFPParam foreign;
  // Header 5 is not kListId, so the entry must not be taken for a preset.
  QVFPSetParam(foreign, 5).AddBinary(1, "xx", 2);
  process.WriteParamFile(foreign, "preset.fpf");
  QVFPFilterPreset presets;
  EXPECT_TRUE(Names(presets).empty());
  presets.AddParam("new", Settings(9));
  EXPECT_EQ(Names(presets), std::vector<std::string>{"new"});
  // The new preset is not appended to the foreign block: the list now carries its own header and
  // can be read back.
  EXPECT_EQ(QVFPGetParam(presets.GetList()).GetHeaderID(), QVFPFilterPreset::kListId);
}

}  // namespace
