/*
 * Drives the stroke preview in a test host and checks worker state, notifications and the pixels
 * that reach the window. A test gives the control a tool, calls Update to render and Draw to take
 * over the finished canvas and show it; brush strokes need a wait for the worker's notice in
 * between, pen and shape strokes do not. StrokeHost swaps in hooks that record commands and
 * events, and puts the old ones back. The test brush renderer is static, so a test that sets it
 * has to clear it again.
 */
#include "app/controls/strokectrl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/testsupport/testhost.h"
#include "app/shell/appcolorset.h"
#include "app/shell/shellhooks.h"
#include "app/tools/brushparam.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/rasterbrushtool.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

namespace strokectrl_test {

namespace {

// The virtual memory is shared by the whole process, so the first caller creates it and later
// calls leave it alone. It has to exist before an offscreen is created in it.
void ensureMemory() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
}

// Reads from the window itself, so a change shows up here only after the control's Draw.
COLORREF pixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

// A 32-bit image of one opaque colour, the stroke a fake brush renderer gives.
UCVOffscreen *solid(const PREVIEWGEOMETRY &g, uint32_t colour) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
  image->Create(ucGetVirtualMemory(), g.width, g.height, 150.0);
  // The low byte of the colour is red, as in a COLORREF: 0xFF0000FF reads back as RGB(255, 0, 0),
  // while 0xFFFF0000 would be blue.
  image->RectFill(image->GetRect(), 0, colour);
  return image;
}

// Keeps what the control sends to the shell in order of arrival, so that tests can compare whole
// sequences and also see that nothing was sent.
class RecordingHooks : public CShellHooks {
 public:
  int DispatchCommand(int32_t id) override {
    commands.push_back(id);
    return 1;
  }
  void FireEvent(int32_t event) override { events.push_back(event); }
  CAppColorSet *GetColorSlots() override { return &slots; }
  std::vector<int> commands, events;
  CAppColorSet slots;
};

// The destructor body puts the previous hooks back before the members go. The host is declared
// first and so destroyed last, together with the control; by then the shell no longer points at
// the hooks of this object.
struct StrokeHost {
  QvTestHost host;
  RecordingHooks hooks;
  CShellHooks *previous;
  explicit StrokeHost(CStrokeCtrl *control) : previous(SetShellHooks(&hooks)) {
    ensureMemory();
    hooks.slots.UpdateForCurrentLayer();  // no page: every slot is allowed
    const RECT r{30, 30, 330, 130};
    host.Create(nullptr, &r);
    control->Create(&host, 9, RECT{0, 0, 200, 60});
    host.AddControl(control);  // the host deletes its controls
  }
  ~StrokeHost() { SetShellHooks(previous); }
  // Until the worker reported a finished render (or a second went by).
  bool WaitForRender() {
    // 200 rounds of 5 ms make up the second. Notices pile up in the host, so one left from an
    // earlier render ends the wait at once; clear them before waiting for a second render.
    for (int i = 0; i < 200; ++i) {
      host.Pump();
      for (const QvNotice &n : host.notices)
        if (n.code == STROKE_RENDERED) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST(StrokeCtrl, ANewToolStopsABrushRenderAndOnlyTheNextResultIsShown) {
  std::atomic<int> calls{0}, entered{0};
  std::atomic<bool> sawAbort{false};
  CStrokeControlThread::SetBrushRendererForTests([&](const PREVIEWGEOMETRY &g, const CBrushPreviewEngine &) {
    // fetch_add returns the old count, so just the first call gets 0 and takes the waiting branch.
    if (calls.fetch_add(1) == 0) {
      // The first render waits for its stop and hands back a half-done stroke anyway.
      entered.store(1);
      while (g.abortCount->load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sawAbort.store(true);
      return solid(g, 0xFFFF0000u);
    }
    return solid(g, 0xFF0000FFu);
  });
  // Allocated with new because the host deletes it.
  CStrokeCtrl &stroke = *new CStrokeCtrl;
  stroke.m_flags = 0;
  StrokeHost h(&stroke);
  CRasterbrushToolParam first, second;
  stroke.SetToolParam(&first);
  ASSERT_TRUE(stroke.GetWorker().HasBrushEngine());
  // The wait that follows makes sure the worker is inside the renderer; otherwise the new tool
  // could arrive before there is a render to stop.
  stroke.Update();
  while (!entered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stroke.SetToolParam(&second);  // stops and joins the first render
  // No wait is needed here: SetToolParam has joined the thread, so the renderer has already
  // returned.
  EXPECT_TRUE(sawAbort.load());
  EXPECT_FALSE(stroke.GetWorker().IsReady());
  // Pumping delivers a notice that the stopped render might have queued, so the empty list means
  // that none was sent.
  h.host.Pump();
  EXPECT_TRUE(h.host.notices.empty()) << "a stopped render reports nothing";
  stroke.Draw(nullptr, nullptr);
  EXPECT_FALSE(stroke.GetPreview().IsValid()) << "no partial result";

  stroke.Update();
  ASSERT_TRUE(h.WaitForRender());
  // Joins the thread after its notice; the finished canvas stays ready for Draw.
  stroke.GetWorker().Stop();
  EXPECT_EQ(calls.load(), 2);
  stroke.Draw(nullptr, nullptr);
  ASSERT_TRUE(stroke.GetPreview().IsValid());
  EXPECT_FALSE(stroke.GetWorker().IsReady()) << "taken over";
  EXPECT_EQ(pixel(h.host, 100, 30), RGB(255, 0, 0)) << "the second stroke, red";
  // The renderer refers to local variables of this test, so it must not outlive them.
  CStrokeControlThread::SetBrushRendererForTests(nullptr);
}

TEST(StrokeCtrl, PenStrokesRenderAtOnce) {
  CStrokeCtrl &stroke = *new CStrokeCtrl;
  StrokeHost h(&stroke);
  CPenToolParamBase pen;
  pen.m_general.m_size = UCLength(1.0, 2);
  stroke.SetToolParam(&pen);
  EXPECT_TRUE(stroke.GetWorker().HasPenEngine());
  stroke.Update();
  // Ready straight after Update, without pumping or waiting.
  EXPECT_TRUE(stroke.GetWorker().IsReady());
  stroke.Draw(nullptr, nullptr);
  int inked = 0;
  // Samples 80 columns by 25 rows, 2000 points; a thin line meets few of them, hence the low limit
  // of 10.
  for (int x = 20; x < 180; x += 2)
    for (int y = 5; y < 55; y += 2) inked += pixel(h.host, x, y) == RGB(0, 0, 0);
  EXPECT_GT(inked, 10) << "the sample stroke";
  EXPECT_EQ(pixel(h.host, 0, 0), GetSysColor(COLOR_3DDKSHADOW)) << "the frame";

  // A tool without an engine shows only the background.
  CToolParam other;
  // The pen stroke drawn before must disappear as well: the point checked is the middle of the 200
  // by 60 control.
  stroke.SetToolParam(&other);
  stroke.Update();
  stroke.Draw(nullptr, nullptr);
  EXPECT_EQ(pixel(h.host, 100, 30), RGB(255, 255, 255));
}

// The worker draws the brush's own stroke, and a shape tool gets the straight line across the middle.
TEST(StrokeCtrl, BrushesInkOnTheWorkerAndShapesDrawTheStraightLine) {
  CStrokeCtrl &stroke = *new CStrokeCtrl;
  stroke.m_flags = 0;
  StrokeHost h(&stroke);
  CRasterbrushToolParam brush;
  brush.m_general.m_size = UCLength(20, 0, 600);
  stroke.SetToolParam(&brush);
  stroke.Update();
  ASSERT_TRUE(h.WaitForRender());
  stroke.GetWorker().Stop();
  stroke.Draw(nullptr, nullptr);
  // Counts pixels darker than mid grey rather than pure black, so soft brush edges do not decide
  // the result.
  int inked = 0;
  for (int x = 20; x < 180; x += 2)
    for (int y = 5; y < 55; y += 2) inked += GetRValue(pixel(h.host, x, y)) < 128;
  EXPECT_GT(inked, 20) << "the brush's sample stroke";

  // An image tip: the worker loads the images of its own copy of the shape.
  const std::string dir = "/tmp/qv_strokectrl_test_" + std::to_string(getpid());
  UCFileOperation::CreateFolder2(dir.c_str());
  CBrushPattern square;
  // Fills columns and rows 8 to 55 of the 64 by 64 coverage, a square of 48 by 48; its first byte
  // is at 8 * 64 + 8 = 520.
  for (int y = 8; y < 56; ++y)
    for (int x = 8; x < 56; ++x) square.GetCoverage()[y * 64 + x] = 255;
  square.Changed();
  const UCFilePath path((dir + "/square.brp").c_str());
  square.Save(path);
  CCustombrushToolParam custom;
  custom.m_general.m_size = UCLength(20, 0, 600);
  custom.m_shape.m_headType = 3;
  ASSERT_EQ(custom.m_shape.GetPatternParam()->LoadPatterns({path}, 0), 1);
  stroke.SetToolParam(&custom);
  // The notice of the first brush would otherwise end the next wait before the image tip is
  // rendered.
  h.host.notices.clear();
  // The block lets its images go while the worker waits for the control's lock.
  stroke.GetLock().EnterSection();
  stroke.Update();
  // If the worker relied on the images of this object, they would be gone by the time it gets the
  // lock and draws.
  custom.m_shape.ReleasePatternImages();
  stroke.GetLock().LeaveSection();
  ASSERT_TRUE(h.WaitForRender());
  stroke.GetWorker().Stop();
  ASSERT_TRUE(stroke.GetWorker().IsReady());
  // The folder goes only after the worker has been joined, since the worker loads the pattern file
  // from it.
  std::system(("rm -rf '" + dir + "'").c_str());
  stroke.Draw(nullptr, nullptr);
  inked = 0;
  for (int x = 20; x < 180; x += 2)
    for (int y = 5; y < 55; y += 2) inked += GetRValue(pixel(h.host, x, y)) < 128;
  EXPECT_GT(inked, 20) << "the image tip's stroke";

  CShapeToolParamBase shape;
  shape.m_general.m_size = UCLength(1.0, 2);
  stroke.SetToolParam(&shape);
  stroke.Update();
  stroke.Draw(nullptr, nullptr);
  // Row 30 is the middle of the 60 pixel height; row 10 has to stay white, so the line is also
  // known to be thin.
  for (int x : {30, 100, 170}) {
    EXPECT_EQ(pixel(h.host, x, 30), RGB(0, 0, 0)) << x;
    EXPECT_EQ(pixel(h.host, x, 10), RGB(255, 255, 255)) << x;
  }
}

TEST(StrokeCtrl, SamplePicturesBelow64PixelsAreScaledUp) {
  ensureMemory();
  // 32 by 16 is doubled to bring the longer side to 64. 16 by 40 grows by 1.6, and its width of
  // 25.6 is cut to 25. 100 by 40 is large enough and keeps its size.
  struct Case {
    int w, h, outW, outH;
  } cases[] = {{32, 16, 64, 32}, {100, 40, 100, 40}, {16, 40, 25, 64}};
  for (const Case &c : cases) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, c.w, c.h);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, c.w, c.h};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    // A bitmap can be selected into one DC at a time, so it is taken out here before MakeSample
    // reads it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    UCVOffscreen *sample = CStrokeCtrl::MakeSample(bitmap);
    // The sample is a copy, so the bitmap can go before the sample is examined.
    DeleteObject(bitmap);
    ASSERT_NE(sample, nullptr) << c.w;
    EXPECT_EQ(sample->GetWidth(), c.outW) << c.w;
    EXPECT_EQ(sample->GetHeight(), c.outH) << c.w;
    {
      // The inner block releases the lock before the offscreen is deleted.
      UCVOffscreenAutoLock lock(sample, 0);
      sample->MoveCursor(1, 1);
      EXPECT_EQ(sample->Get24BitColor() & 0xFFFFFF, 0xFFFFFFu) << "the mask colour turns white";
    }
    UCVOffscreen::DeleteOffscreen(sample);
  }
  EXPECT_EQ(CStrokeCtrl::MakeSample(nullptr), nullptr);
}

TEST(StrokeCtrl, TheInToggleReleasedAnywhereRunsItsCommand) {
  CStrokeCtrl &stroke = *new CStrokeCtrl;
  stroke.m_flags = STROKE_TOGGLES;
  StrokeHost h(&stroke);
  CPenToolParamBase pen;
  stroke.SetToolParam(&pen);
  ASSERT_EQ(stroke.HitTest(POINT{10, 20}), STROKE_PART_IN);
  ASSERT_EQ(stroke.HitTest(POINT{190, 40}), STROKE_PART_OUT);
  stroke.OnLButtonDown(POINT{10, 20}, 0);
  EXPECT_TRUE(stroke.HasCapture());
  // This point is far from the toggle on the left edge: the part that was pressed decides the
  // command, not the place of the release.
  stroke.OnLButtonUp(POINT{150, 58});
  EXPECT_FALSE(stroke.HasCapture());
  stroke.OnLButtonDown(POINT{190, 40}, 0);
  stroke.OnLButtonUp(POINT{190, 40});
  EXPECT_EQ(h.hooks.commands, (std::vector<int>{CMD_CHECK_SMOOTH_IN, CMD_CHECK_SMOOTH_OUT}));
  EXPECT_EQ(stroke.GetPressedPart(), STROKE_PART_NONE);

  // Tools without taper toggles offer none.
  CRasterbrushToolParam brush;
  stroke.SetToolParam(&brush);
  EXPECT_EQ(stroke.HitTest(POINT{10, 20}), STROKE_PART_NONE);
}

// Hides one slot on top of the base rule; the initial -1 matches no slot and hides none.
class SlotFilter : public CStrokeCtrl {
 public:
  int IsSlotAllowed(int slot) override { return slot != hidden && CStrokeCtrl::IsSlotAllowed(slot); }
  int hidden = -1;
};

TEST(StrokeCtrl, ChipsSelectTheirSlotOnASinglePressAndHiddenSlotsTakeNoRoom) {
  SlotFilter &stroke = *new SlotFilter;
  stroke.m_flags = STROKE_CHIP0 | STROKE_CHIP1 | STROKE_CHIP2;
  StrokeHost h(&stroke);
  CPenToolParamBase pen;
  stroke.SetToolParam(&pen);
  EXPECT_EQ(stroke.HitTest(POINT{10, 50}), STROKE_PART_CHIP + 0);
  EXPECT_EQ(stroke.HitTest(POINT{30, 50}), STROKE_PART_CHIP + 1);
  stroke.SetLabelText(0, "Main");
  const int afterLabel = stroke.HitTest(POINT{30, 50});
  EXPECT_EQ(afterLabel, STROKE_PART_CHIP + 0) << "the label widens the chip's hit area";

  stroke.OnLButtonDown(POINT{10, 50}, 0);
  stroke.OnLButtonUp(POINT{10, 50});
  EXPECT_EQ(h.hooks.slots.GetCurrentSlot(), 0);
  // Moves the selection away and empties the event list, so that a double click that selected slot
  // 0 would be noticed.
  h.hooks.slots.SetCurrentSlot(2);
  h.hooks.events.clear();
  stroke.OnLButtonDown(POINT{10, 50}, 1);
  stroke.OnLButtonUp(POINT{10, 50});
  EXPECT_EQ(h.hooks.slots.GetCurrentSlot(), 2) << "a double click keeps the slot";
  EXPECT_TRUE(h.hooks.events.empty());
  // The event is checked before the button goes up: the press itself selects the slot.
  stroke.OnLButtonDown(POINT{10, 50}, 0);
  EXPECT_EQ(h.hooks.events, (std::vector<int>{3}));
  stroke.OnLButtonUp(POINT{10, 50});

  stroke.SetLabelText(0, "");
  stroke.Update();
  stroke.Draw(nullptr, nullptr);
  EXPECT_LE(GetGValue(pixel(h.host, 11, 49)), 1) << "slot 0 is black";
  // The control does not know that this field changed, so Update has to render the chips again
  // before Draw.
  stroke.hidden = 0;
  stroke.Update();
  stroke.Draw(nullptr, nullptr);
  EXPECT_GE(GetGValue(pixel(h.host, 11, 49)), 254) << "slot 1's white chip takes the first place";
  EXPECT_EQ(stroke.HitTest(POINT{10, 50}), STROKE_PART_CHIP + 1);
}

}  // namespace

}  // namespace strokectrl_test
