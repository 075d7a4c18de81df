/*
 * Drives the bucket tool with synthetic mouse events on a small test page, then checks raw pixel
 * values and the undo history. Most cases draw a closed ring, click inside it and look at one
 * pixel inside and one outside. Others call FillColour directly, pass parameters through a file,
 * or swap the key-state and message-box hooks to force a failure.
 */
#include "app/tools/buckettool.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/tools/testsupport/filltest.h"
#include "app/tools/testsupport/paramfile.h"
#include "app/tools/testsupport/selectpage.h"
#include "common/base/ucmessagebox.h"
#include "platform/win/winmsg.h"

namespace buckettool_test {

using filltest::Count;
using filltest::Native;
using filltest::SetNative;

// Members are initialised in declaration order, so tool must stand before param, whose initialiser
// calls it. The unique_ptr owns the parameters; the tool is only given the plain pointer.
struct Bucket {
  CBucketTool tool;
  std::unique_ptr<CToolParam> param{tool.CreateParam()};
  Bucket() { tool.SetParam(param.get()); }
  CBucketToolParam &P() { return *tool.GetBucketParam(); }
};

// A square ring of line art (value 255 on 8 bits, opaque black on 32) from 50 to 150, 4 pixels thick.
void DrawRing(UCVOffscreen *image, int x = 50, int y = 50) {
  const uint32_t line = image->GetBitCount() == 32 ? 0xFF000000u : 255u;
  const uint32_t clear = image->GetBitCount() == 32 ? 0u : 0u;
  // A solid square is drawn and its inside cleared again, so anything already there is lost. At 50
  // the square spans 50 to 150 and the cleared part 54 to 146.
  SetNative(image, UCRect(x, y, x + 100, y + 100), line);
  SetNative(image, UCRect(x + 4, y + 4, x + 96, y + 96), clear);
}

void Click(SelectPage &page, CTool &tool, int x, int y) {
  tool.OnLButtonDown(page.At(x, y));
  tool.OnLButtonUp(page.At(x, y));
}

TEST(BucketTool, FillsTheClosedAreaOfLineArtAsOneUndoStep) {
  SelectPage page;
  Bucket bucket;
  UCVOffscreen *image = page.ink->GetOffscreenImage();
  DrawRing(image);
  ASSERT_EQ(bucket.tool.CanStart(&page.view), 1);
  Click(page, bucket.tool, 100, 100);
  // The inside is 146 - 54 = 92 pixels each way, so the count also proves that no pixel in it was
  // missed.
  EXPECT_EQ(Count(image, UCRect(54, 54, 146, 146), 255), 92 * 92) << "the inside is filled";
  EXPECT_EQ(Native(image, 20, 20), 0) << "the outside is not";
  ASSERT_EQ(page.History().GetCount(), 1);
  UCString name;
  name.LoadStringA(6019);
  EXPECT_STREQ(page.History().GetItem(0)->GetName(), name);
  page.History().Undo(&page.view, 0);
  EXPECT_EQ(Native(image, 100, 100), 0);
}

TEST(BucketTool, HalfOpacityGivesHalfAlphaOnEightAndThirtyTwoBits) {
  uint32_t colour = 0;
  int alpha = 0;
  // The expected 127 is 50 * 255 / 100 rounded down by integer division.
  CBucketTool::FillColour(0xFF000000u, 50, 8, 0, colour, alpha);
  EXPECT_EQ(colour >> 24, 127u);
  EXPECT_EQ(alpha, 255);
  CBucketTool::FillColour(0xFF102030u, 50, 32, 0, colour, alpha);
  EXPECT_EQ(colour, 0x7F102030u);
  // Below 8 bits a pixel is on or off: dithering takes the density as the engine's alpha.
  CBucketTool::FillColour(0xFF000000u, 50, 1, 1, colour, alpha);
  EXPECT_EQ(colour >> 24, 0xFFu);
  EXPECT_EQ(alpha, 127);
  CBucketTool::FillColour(0xFF000000u, 50, 1, 0, colour, alpha);
  EXPECT_EQ(colour >> 24, 0xFFu);
  EXPECT_EQ(alpha, 255);

  // The same opacity is now checked through a real click: at 8 bits the pixel value itself is the
  // density, at 32 bits it is the top byte.
  for (int bits : {8, 32}) {
    SelectPage page(bits);
    Bucket bucket;
    bucket.P().m_color.m_opacity = 50;
    UCVOffscreen *image = page.ink->GetOffscreenImage();
    DrawRing(image);
    Click(page, bucket.tool, 100, 100);
    const int64_t v = Native(image, 100, 100);
    // The value is narrowed to 32 bits before the shift, so that only the top byte remains.
    EXPECT_EQ(bits == 32 ? static_cast<uint32_t>(v) >> 24 : static_cast<uint32_t>(v), 127u) << bits;
  }
}

TEST(BucketTool, KeepingAlphaLeavesTransparentPixelsTransparent) {
  SelectPage page(32);
  Bucket bucket;
  bucket.P().m_keepAlpha = 1;
  UCVOffscreen *image = page.ink->GetOffscreenImage();
  DrawRing(image);
  SetNative(image, UCRect(60, 60, 80, 80), 0xFFFFFFFFu);
  TOOL_EVENT e = page.At(100, 100);
  // The drawing colour is opaque while the pixel checked starts with alpha 0, so a fill that wrote
  // alpha would show.
  e.color = 0xFFFF0000u;
  bucket.tool.OnLButtonDown(e);
  bucket.tool.OnLButtonUp(e);
  EXPECT_EQ(static_cast<uint32_t>(Native(image, 100, 100)) >> 24, 0u) << "alpha kept";
}

TEST(BucketTool, ADragFillGoesOnOnlyOverTheSeedColourAsOneStep) {
  SelectPage page;
  Bucket bucket;
  bucket.P().m_dragFill = 1;
  UCVOffscreen *image = page.ink->GetOffscreenImage();
  DrawRing(image, 20, 20);
  DrawRing(image, 160, 20);
  DrawRing(image, 20, 200);
  // The third ring's inside has another colour than the first one's.
  SetNative(image, UCRect(24, 204, 116, 296), 100);
  // This press picks 0 as the seed. The second ring's inside also holds 0, but the third one's
  // holds 100, so Fill refuses it.
  bucket.tool.OnLButtonDown(page.At(70, 70));
  EXPECT_TRUE(page.view.IsCaptured(nullptr));
  // x 140 lies in the gap between the first ring, which ends at 120, and the second, which starts
  // at 160. The gap holds the seed value 0 too.
  bucket.tool.OnLButtonDrag(page.At(140, 70));  // on the line between
  bucket.tool.OnLButtonDrag(page.At(210, 70));
  bucket.tool.OnLButtonDrag(page.At(70, 250));
  bucket.tool.OnLButtonUp(page.At(70, 250));
  EXPECT_EQ(Native(image, 70, 70), 255);
  EXPECT_EQ(Native(image, 210, 70), 255) << "a second region of the seed colour";
  EXPECT_EQ(Native(image, 70, 250), 100) << "a region of another colour";
  // Several regions were filled, yet the history holds one item, because with drag fill only the
  // release records.
  EXPECT_EQ(page.History().GetCount(), 1);
  EXPECT_FALSE(page.view.IsCaptured(nullptr));

  // A drag fill that wrote nothing records nothing.
  bucket.tool.OnLButtonDown(page.At(-10, -10));
  // A press refused for lying off the layer never sets m_press, so this move stops at the view
  // check and m_dirty stays empty.
  bucket.tool.OnLButtonDrag(page.At(-20, -10));
  bucket.tool.OnLButtonUp(page.At(-20, -10));
  EXPECT_EQ(page.History().GetCount(), 1);
}

TEST(BucketTool, CtrlTurnsTheMultiLayerChoiceRound) {
  // The line art lies on a layer of its own; the fill goes into an empty layer above it, bounded by the
  // ring only while the layers below are referred to.
  struct Case {
    // Bounded is expected when exactly one of multi and ctrl is 1, as Ctrl inverts the stored
    // choice.
    int multi, ctrl, bounded;
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  for (const Case &c : cases) {
    SelectPage page;
    QVLayer *paint = page.Add(QVKIND_RASTER_V3, 8, "paint");
    page.MakeCurrent(paint);
    DrawRing(page.ink->GetOffscreenImage());
    UCVOffscreen *image = paint->GetOffscreenImage();
    Bucket bucket;
    bucket.P().m_flood.m_referMultiLayer = c.multi;
    if (c.ctrl) HeldKeys() = {VK_CONTROL};
    Click(page, bucket.tool, 100, 100);
    EXPECT_EQ(Native(image, 100, 100), 255) << c.multi << c.ctrl;
    // The paint layer is empty, so if the ring below is not referred to, the fill runs over the
    // whole layer and reaches (20, 20).
    EXPECT_EQ(Native(image, 20, 20) == 255, !c.bounded) << c.multi << c.ctrl;
  }
}

TEST(BucketTool, OutsideAShapedSelectionNothingIsFilled) {
  SelectPage page;
  Bucket bucket;
  UCVOffscreen *image = page.ink->GetOffscreenImage();
  // The selection covers 0 to 40, so the click at (100, 100) is refused and the one at (20, 20) is
  // accepted.
  page.Area()->SelectRect(&page.view, UCRect(0, 0, 40, 40), 0, 0, 0, nullptr);
  Click(page, bucket.tool, 100, 100);
  EXPECT_NE(Native(image, 100, 100), 255);
  EXPECT_EQ(page.History().GetCount(), 0);
  Click(page, bucket.tool, 20, 20);
  EXPECT_EQ(Native(image, 20, 20), 255);
  // No line art separates the two points; only the selection's edge can have stopped the fill.
  EXPECT_NE(Native(image, 100, 100), 255) << "the fill stays inside the selection";
}

int g_alerts = 0;
std::string g_alertText;
// Takes the place of the message box, so the test counts the alert and goes on without waiting for
// an answer.
int CountAlert(HWND, const char *text, const char *, UINT) {
  ++g_alerts;
  g_alertText = text ? text : "";
  return IDOK;
}
// Fill asks for the Ctrl key inside its try block, so throwing here reaches its catch without
// needing a real engine failure.
int ThrowingKeys(int key) {
  if (key == VK_CONTROL) throw std::runtime_error("engine");
  return 0;
}

TEST(BucketTool, AnEngineFailureShowsItsAlert) {
  SelectPage page;
  Bucket bucket;
  UCMessageBoxProc previous = ucSetMessageBoxProc(CountAlert);
  g_alerts = 0;
  ulSetKeyStateProc(ThrowingKeys);
  Click(page, bucket.tool, 100, 100);
  // Both hooks are put back before the checks, so that later tests do not meet the throwing one.
  ulSetKeyStateProc(HeldKeyState);
  ucSetMessageBoxProc(previous);
  EXPECT_EQ(g_alerts, 1);
  // The catch path returns 1 but leaves the rectangle empty, and the press records only a
  // rectangle with something in it.
  EXPECT_EQ(page.History().GetCount(), 0);
}

TEST(BucketTool, ParameterFilesRoundTripAndAMissingDragFillReadsOff) {
  ParamFolder folder;
  Bucket a, b;
  a.P().m_keepAlpha = 1;
  a.P().m_dragFill = 1;
  a.P().m_color.m_opacity = 40;
  a.P().m_flood.m_colorMargin = 25;
  folder.Read(folder.Write(a.P()), b.P());
  EXPECT_EQ(b.P().m_keepAlpha, 1);
  EXPECT_EQ(b.P().m_dragFill, 1);
  EXPECT_EQ(b.P().m_color.m_opacity, 40);
  EXPECT_DOUBLE_EQ(b.P().m_flood.m_colorMargin, 25);
  // This file holds a single key, while b still has drag fill on from the first read; the load
  // must switch it off.
  const UCFilePath older = folder.Write([](UCPreferenceFile &f) { f.SetPreferenceFile("BucketnoChangeAlpha", int32_t{1}); });
  folder.Read(older, b.P());
  EXPECT_EQ(b.P().m_dragFill, 0);
  EXPECT_EQ(b.P().m_dragFillRead, 0);
  EXPECT_EQ(b.P().m_keepAlpha, 1);
  // A flag outside 0 and 1 counts as wrong: 4 is turned into 1 and the correction is reported.
  b.P().m_antiAlias = 4;
  EXPECT_EQ(b.P().CorrectWrongValue(), 1);
  EXPECT_EQ(b.P().m_antiAlias, 1);
  EXPECT_EQ(b.P().GetPaneCount(), 3);
}

}  // namespace buckettool_test
