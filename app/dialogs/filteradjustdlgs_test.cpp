/*
 * Runs the filter dialogs through their modal loops and, at the end, the brightness histogram
 * builder on small offscreen images. The fixture points the settings at a test folder, and its Run
 * helper registers a script that the window driver calls with the dialog's window once it is up. A
 * script plays the user by setting controls and sending their notifications by hand, checks the
 * dialog object directly and answers with the button that ends the loop. A recording receiver and
 * a step-counting filter show what the dialogs pass on. Settings root, scripts and test clock are
 * shared outside the fixture, so TearDown puts them back.
 */
#include "app/dialogs/filteradjustdlgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/dialogs/filtershddlg.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagewindow.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windriver.h"

namespace {

class FilterDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    root = folder.PathOf();
    CFilterDlgData::SetDefaultRoot(&root);
  }
  void TearDown() override {
    // The default root points at a member of this fixture, so it is withdrawn before the fixture
    // is destroyed.
    CFilterDlgData::SetDefaultRoot(nullptr);
    winDriverClearDialogScripts();
    winDriverUseTestClock(false);
  }
  // Runs the dialog with the script once it is up; the script answers with a button.
  template <class D>
  INT_PTR Run(D &dialog, const char *key, std::function<int(HWND)> script) {
    // The script is captured by value because the hook stays registered after Run has returned,
    // until TearDown clears it. The click is posted, not sent, so the modal loop handles it after
    // the script has finished; an answer of 0 posts nothing and leaves the dialog open.
    winDriverOnDialog(key, [&, script](HWND d) {
      const int button = script(d);
      if (button) PostMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    return dialog.DoModalLoop(0);
  }
  UCTestFolder folder;
  UCFilePath root;
};

// Copies each record, so a test can look at it after the call has returned. A null record is
// counted apart: it is how the dialog reports that the preview has gone off.
struct Receiver : IFilterRecordReceiver {
  void ApplyFilterRecord(const QVLayerFilterData *record, int preview) override {
    EXPECT_EQ(preview, 1);
    nulls += record ? 0 : 1;
    if (record) records.push_back(*record);
  }
  std::vector<QVLayerFilterData> records;
  int nulls = 0;
};

// A scripted filter kind of counted steps; each step takes 7 ms of the test clock.
struct SlowSteps : CFilterSmartDraw {
  int Start() override {
    // Unlike done, starts is not reset, so it counts how often a pass was begun over the whole
    // test.
    ++starts;
    done = 0;
    return FILTER_DONE;
  }
  int Step(int) override {
    winDriverAdvanceClock(7);
    ++done;
    // The rectangle grows with each step, so an empty dirtyRect after a tick means that the dialog
    // has shown and cleared it.
    AddDirtyRect(UCRect(0, 0, 10 * done, 10));
    return done < steps ? FILTER_MORE : FILTER_DONE;
  }
  int steps = 1, done = 0, starts = 0;
};

// The using declarations make these members public here, so a test can put its own filter in place
// and read the pending flag.
class ContrastUnderTest : public CWFilterContrastDlg {
 public:
  using CWFilterSmartDrawDlg::filter;
  using CWFilterSmartDrawDlg::initPending;
};

RECT windowRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// Sends the notification itself so the test chooses which one counts as the taking moment:
// EN_CHANGE for typing, EN_KILLFOCUS for leaving the edit. It is handled before the call returns,
// so results can be checked on the next line.
void typeInto(HWND dialog, int id, const char *text, int code) {
  SetDlgItemTextA(dialog, id, text);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST_F(FilterDialogs, ANewDialogIsCentredAndAClosedOneComesBackAtItsCornerInsideTheMonitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  POINT origin{0, 0};
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT work = info.rcWork;
  RECT first{};
  {
    CWFilterPosterizeDlg dialog;
    EXPECT_EQ(Run(dialog, "#1145", [&](HWND d) {
                // Read before the move, so it holds the place the dialog took by itself.
                first = windowRect(d);
                // Moved far off to the right and below before it closes.
                SetWindowPos(d, nullptr, work.right - 10, work.bottom - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                return IDCANCEL;
              }),
              IDCANCEL);
  }
  const int cx = (first.left + first.right) / 2, cy = (first.top + first.bottom) / 2;
  // The tolerance of 2 absorbs the halves lost in the integer divisions and in the centring.
  EXPECT_NEAR(cx, (work.left + work.right) / 2, 2);
  EXPECT_NEAR(cy, (work.top + work.bottom) / 2, 2);
  RECT second{};
  CWFilterPosterizeDlg again;
  // The stored corner is loaded by the constructor, before any window exists.
  EXPECT_EQ(again.data.rect.left, work.right - 10);
  Run(again, "#1145", [&](HWND d) {
    second = windowRect(d);
    return IDCANCEL;
  });
  EXPECT_EQ(second.right - second.left, first.right - first.left);
  // A left edge 10 pixels inside the work area would push the rest of the window out, so it is
  // shifted back until its right and bottom edges meet those of the work area.
  EXPECT_EQ(second.right, work.right);
  EXPECT_EQ(second.bottom, work.bottom);
}

TEST_F(FilterDialogs, CancelKeepsTheStoredParametersAndOkWithAPageWindowStoresThem) {
  struct Case {
    int button;
    bool page;
    int32_t storedAfter;
  };
  for (const Case c : {Case{IDCANCEL, true, 5}, Case{IDOK, false, 5}, Case{IDOK, true, 9}}) {
    SCOPED_TRACE(testing::Message() << c.button << " page " << c.page);
    {
      CFilterPosterizeDlgData seed;
      seed.levels = 5;
      // Stored as off, so a 1 found later can only come from the click on the check box.
      seed.preview = 0;
      ASSERT_TRUE(seed.Save(1));
    }
    CPageWindow page;
    CWFilterPosterizeDlg dialog;
    EXPECT_EQ(dialog.data.levels, 5);
    if (c.page) dialog.pageWindow = &page;
    Run(dialog, "#1145", [&](HWND d) {
      typeInto(d, 2188, "9", EN_CHANGE);
      if (c.page) {
        // CheckDlgButton changes the box without notifying the dialog, so the click is sent
        // separately.
        CheckDlgButton(d, 1359, BST_CHECKED);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1359, BN_CLICKED), 0);
      }
      return c.button;
    });
    // EN_CHANGE has already put 9 into the dialog's own data, even for Cancel; the button and the
    // page window decide only whether it reaches the stored settings.
    EXPECT_EQ(dialog.data.levels, 9);
    CFilterPosterizeDlgData stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.levels, c.storedAfter);
    // The switch and the place are kept either way.
    EXPECT_EQ(stored.preview, c.page ? 1 : 0);
    EXPECT_GT(stored.rect.right, stored.rect.left);
  }
}

TEST_F(FilterDialogs, APreviewTickRunsStepsForAboutOneHundredMillisecondsAndShowsThemOnce) {
  winDriverUseTestClock(true);
  CPageWindow page;
  ContrastUnderTest dialog;
  SlowSteps slow;
  slow.steps = 40;
  // Replaced before the dialog runs, because initialisation already starts the first pass on
  // whatever filter is set.
  dialog.filter = &slow;
  dialog.data.preview = 1;
  dialog.pageWindow = &page;
  Run(dialog, "#639", [&](HWND) {
    // The first pass began at initialisation.
    EXPECT_EQ(dialog.initPending, 0);
    EXPECT_EQ(slow.starts, 1);
    EXPECT_TRUE(dialog.IsTimerRunning());
    // A timer id that is not the preview's runs no step.
    dialog.OnTimer(999);
    EXPECT_EQ(slow.done, 0);
    // The time is checked against the test clock, which only the steps move: 14 steps make 98 ms
    // and the slice goes on, the 15th makes 105 ms and ends it.
    dialog.OnTimer(FILTERDLG_PREVIEW_TIMER);
    // 15 steps of 7 ms pass 100 ms.
    EXPECT_EQ(slow.done, 15);
    EXPECT_TRUE(slow.dirtyRect.IsRectEmpty());
    EXPECT_TRUE(dialog.IsTimerRunning());
    dialog.OnTimer(FILTERDLG_PREVIEW_TIMER);
    EXPECT_EQ(slow.done, 30);
    // A parameter change starts the pass again.
    dialog.OnParametersChanged();
    EXPECT_EQ(slow.starts, 2);
    EXPECT_EQ(slow.done, 0);
    // The three ticks bring the new pass to 15, 30 and 40 steps. The last one takes only 10 steps,
    // 70 ms, and ends because the filter reports FILTER_DONE, not because the time is up.
    dialog.OnTimer(FILTERDLG_PREVIEW_TIMER);
    dialog.OnTimer(FILTERDLG_PREVIEW_TIMER);
    dialog.OnTimer(FILTERDLG_PREVIEW_TIMER);
    // The last slice finishes the pass and leaves the timer off.
    EXPECT_EQ(slow.done, 40);
    EXPECT_EQ(slow.state, 2);
    EXPECT_EQ(slow.result, FILTER_DONE);
    EXPECT_FALSE(dialog.IsTimerRunning());
    // Off gives the layer back; on starts over.
    dialog.SetPreview(0);
    EXPECT_EQ(slow.state, 0);
    EXPECT_EQ(slow.result, FILTER_ABORTED);
    dialog.SetPreview(1);
    EXPECT_EQ(slow.starts, 3);
    return IDCANCEL;
  });
  // The script left a third pass under way, so closing has to stop the timer as well.
  EXPECT_FALSE(dialog.IsTimerRunning());
}

TEST_F(FilterDialogs, OkFinishesThePageLayerAndCancelRestoresIt) {
  for (int button : {IDOK, IDCANCEL}) {
    CPageWindow page;
    ContrastUnderTest dialog;
    SlowSteps scripted;
    scripted.steps = 10;
    dialog.filter = &scripted;
    dialog.pageWindow = &page;
    Run(dialog, "#639", [&](HWND) { return button; });
    // OK runs the pass to its end without waiting for ticks, hence all 10 steps; Cancel aborts it
    // before a step has run.
    EXPECT_EQ(scripted.result, button == IDOK ? FILTER_DONE : FILTER_ABORTED);
    EXPECT_EQ(scripted.done, button == IDOK ? 10 : 0);
  }
}

TEST_F(FilterDialogs, AReceiverGetsNullWhenThePreviewGoesOffAndTheParametersWhenItComesOn) {
  CPageWindow page;
  Receiver receiver;
  CWFilterContrastDlg dialog;
  dialog.pageWindow = &page;
  dialog.receiver = &receiver;
  dialog.data.preview = 0;
  dialog.data.brightness = 12;
  Run(dialog, "#639", [&](HWND d) {
    // No automatic analysis for a receiver.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1322)));
    EXPECT_TRUE(receiver.records.empty());
    dialog.SetPreview(1);
    EXPECT_EQ(receiver.records.size(), 1u);
    EXPECT_EQ(receiver.records.back().brightness, 12);
    // Typing waits for the edit to lose the focus.
    typeInto(d, 1066, "40", EN_CHANGE);
    EXPECT_EQ(receiver.records.size(), 1u);
    typeInto(d, 1066, "40", EN_KILLFOCUS);
    EXPECT_EQ(receiver.records.size(), 2u);
    // A failed EXPECT does not stop the script, and ASSERT cannot be used in a function that
    // returns a value, so this return keeps back() from being called on an unexpected list.
    if (receiver.records.size() != 2u) return IDCANCEL;
    EXPECT_EQ(receiver.records.back().contrast, 40);
    EXPECT_EQ(receiver.records.back().brightness, 12);
    // Out of range is not taken.
    typeInto(d, 1064, "101", EN_KILLFOCUS);
    EXPECT_EQ(receiver.records.size(), 2u);
    dialog.SetPreview(0);
    EXPECT_EQ(receiver.nulls, 1);
    // OK waits while an edit holds no valid value.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindow(d));
    SetDlgItemTextA(d, 1064, "12");
    return IDOK;
  });
  EXPECT_EQ(dialog.data.contrast, 40);
  MODALREQUEST request;
  ASSERT_TRUE(dialog.GetModalModeInfo(request));
  EXPECT_EQ(request.flags, 7u);
  EXPECT_EQ(request.keepDocument, &page);
}

TEST_F(FilterDialogs, PosterizeOpensWithTwoLevelsAndTakesOnlyTwoToTwentyOnEveryChange) {
  CPageWindow page;
  Receiver receiver;
  CWFilterPosterizeDlg dialog;
  EXPECT_EQ(dialog.data.levels, 2);
  dialog.pageWindow = &page;
  dialog.receiver = &receiver;
  dialog.data.preview = 1;
  Run(dialog, "#1145", [&](HWND d) {
    EXPECT_EQ(GetDlgItemInt(d, 2188, nullptr, TRUE), 2u);
    // Opening with the preview on may already have delivered a record; dropping it lets the counts
    // below cover only the typed values.
    receiver.records.clear();
    // One below the range, one above it and one that is no number.
    for (const char *text : {"1", "21", "x"}) typeInto(d, 2188, text, EN_CHANGE);
    EXPECT_TRUE(receiver.records.empty());
    typeInto(d, 2188, "7", EN_CHANGE);
    EXPECT_EQ(receiver.records.size(), 1u);
    EXPECT_EQ(receiver.records.back().posterize, 7);
    return IDOK;
  });
  EXPECT_EQ(dialog.data.levels, 7);
}

TEST_F(FilterDialogs, TheLevelDialogOpensAtRestAsTheIdentityAndOutputHandlesMayCross) {
  CWFilterLevelDlg dialog;
  Run(dialog, "#642", [&](HWND) {
    CLevelSliderCtrl *in = dialog.GetInputSlider(), *out = dialog.GetOutputSlider();
    EXPECT_EQ(in->m_blackX, 6);
    const FILTER_LEVEL_BLOCK &b = dialog.data.level;
    EXPECT_EQ(b.inBlack, 0);
    EXPECT_EQ(b.inWhite, 255);
    // The middle handle rests halfway between the ends, (0 + 255) / 2, which a double holds
    // exactly.
    EXPECT_EQ(b.inMid, 127.5);
    EXPECT_EQ(b.outAtBlack, 255);
    EXPECT_EQ(b.outAtWhite, 0);
    EXPECT_EQ(b.inRightPos, in->m_whiteX);
    // Crossed: the output runs the other way.
    std::swap(out->m_blackX, out->m_whiteX);
    dialog.Recompute();
    EXPECT_EQ(dialog.data.level.outAtBlack, 0);
    EXPECT_EQ(dialog.data.level.outAtWhite, 255);
    QVLayerFilterData check;
    dialog.data.level.ToLayerFilter(check);
    EXPECT_EQ(check.levelValue[0], dialog.working.levelValue[0]);
    return IDOK;
  });
  // A set block puts the handles back.
  CWFilterLevelDlg again;
  again.data.level = dialog.data.level;
  // A position other than the resting 6 shows that the handle was placed from the block and not
  // left at its default.
  again.data.level.inLeftPos = 20;
  Run(again, "#642", [&](HWND) {
    EXPECT_EQ(again.GetInputSlider()->m_blackX, 20);
    EXPECT_EQ(again.GetOutputSlider()->m_blackX, dialog.data.level.outLeftPos);
    return IDCANCEL;
  });
}

TEST_F(FilterDialogs, AutomaticLevelsUseATenthOfTheLargestCountAndSkipBin255) {
  CPageWindow page;
  CWFilterLevelDlg dialog;
  dialog.pageWindow = &page;
  Run(dialog, "#642", [&](HWND d) {
    uint32_t counts[256] = {};
    // If bin 255 took part, the threshold would be 10000 and no other bin would pass it. Without
    // it the largest count is 100 and the threshold 10, so the bins above it run from 10 to 200.
    counts[255] = 100000;  // would be the largest and the rightmost
    counts[3] = 9;         // not above the tenth of 100
    counts[10] = 11;
    counts[128] = 100;
    counts[200] = 50;
    counts[250] = 10;  // equal to the tenth: not above it
    // Replaces the histogram computed at initialisation, so it has to be set once the dialog is up
    // and before the button is pressed.
    dialog.SetHistogram(counts);
    RECT panel{};
    GetWindowRect(GetDlgItem(d, 1327), &panel);
    const int width = panel.right - panel.left;
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1344, BN_CLICKED), 0);
    CLevelSliderCtrl *in = dialog.GetInputSlider();
    // A bin is scaled to the panel's width and moved by the handle's resting offset of 6: for a
    // width of 512, bin 10 would land at 6 + 20 = 26.
    EXPECT_EQ(in->m_blackX, 6 + 10 * width / 256);
    EXPECT_EQ(in->m_whiteX, 6 + 200 * width / 256);
    EXPECT_EQ(in->m_midRatio, 1.0);
    EXPECT_EQ(dialog.data.level.inLeftPos, in->m_blackX);
    return IDOK;
  });
}

TEST_F(FilterDialogs, TheCurveOpensStraightKeepsAtMost32PointsAndOkTakesItOnceMore) {
  Receiver receiver;
  CPageWindow page;
  CWFilterToneCurveDlg dialog;
  dialog.pageWindow = &page;
  dialog.receiver = &receiver;
  dialog.data.preview = 1;
  Run(dialog, "#1148", [&](HWND) {
    CCurveGraphCtrl *g = dialog.GetGraph();
    EXPECT_EQ(g->GetPointCount(), 2);
    EXPECT_EQ(g->m_maxPoints, 32);
    POINT many[40];
    // The points fall from (0, 255) to (234, 21), the reverse of the straight curve, so the
    // table's first entry must be high here and 0 again after Reset.
    for (int i = 0; i < 40; ++i) many[i] = POINT{i * 6, 255 - i * 6};
    g->SetPoints(many, 40);
    dialog.TakeCurve();
    EXPECT_LE(dialog.data.pointCount, 32);
    EXPECT_FALSE(receiver.records.empty());
    if (receiver.records.empty()) return IDCANCEL;
    EXPECT_EQ(receiver.records.back().pointCount, dialog.data.pointCount);
    EXPECT_GT(dialog.data.table.Get32BitTable()[0], 200);
    dialog.Reset();
    EXPECT_EQ(dialog.data.pointCount, 2);
    EXPECT_EQ(dialog.data.table.Get32BitTable()[0], 0);
    EXPECT_EQ(dialog.data.table.Get32BitTable()[255], 255);
    return IDOK;
  });
  // Reset, the drag and OK.
  EXPECT_EQ(dialog.GetTakeCount(), 3);
}

TEST_F(FilterDialogs, TheThresholdDialogChecksTheValueOnlyForTheFirstChoiceAndCancelKeepsTheValues) {
  struct Case {
    int choice;
    const char *text;
    bool closes;
  };
  // The text is checked only for choice 0: "abc" stops OK there but not under choice 1, and "0"
  // passes under choice 2.
  for (const Case c : {Case{0, "abc", false}, Case{1, "abc", true}, Case{2, "0", true}, Case{0, "200", true}}) {
    SCOPED_TRACE(testing::Message() << c.choice << " " << c.text);
    CWFilterSHDDlg dialog;
    dialog.data.thresholdSize = 90;
    int stillOpen = -1;
    winDriverOnDialog("#1166", [&](HWND d) {
      EXPECT_EQ(GetDlgItemInt(d, 1333, nullptr, TRUE), 90u);
      SendDlgItemMessageA(d, 1367, CB_SETCURSEL, static_cast<WPARAM>(c.choice), 0);
      // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog would not learn of the choice without
      // this message.
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(1367, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1367)));
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, 1333)) != FALSE, c.choice == 0);
      SetDlgItemTextA(d, 1333, c.text);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      stillOpen = IsWindow(d) ? 1 : 0;
      // When OK was refused, Cancel is needed to end the modal loop; DoModal would not return
      // otherwise.
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    const INT_PTR answer = dialog.DoModal();
    EXPECT_EQ(answer, c.closes ? IDOK : IDCANCEL);
    EXPECT_EQ(dialog.data.thresholdMode, c.choice);
    EXPECT_EQ(dialog.data.resolution, 600.0);
    if (c.closes && c.choice == 0) {
      EXPECT_EQ(dialog.data.thresholdSize, 200);
    }
  }
}

TEST(BuildBrightnessHistogram, CountsInkAndOnlyOpaquePixelsAtSixteenAndThirtyTwoBitsInEitherOrientation) {
  // The virtual memory is shared by the process, so it is created only if no earlier code has done
  // so.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(6u << 20, static_cast<const char *>(nullptr), 0);
  struct Case {
    int bits;
    uint32_t inRow;  // pixels of the row that count in bin 255 - 0x20 (or 40 at 8 bits)
  };
  // In row 5: 100 opaque dark gray pixels, then 100 transparent ones, then 100 more at 8 bits.
  for (const Case c : {Case{8, 200}, Case{16, 100}, Case{24, 200}, Case{32, 100}}) {
    SCOPED_TRACE(c.bits);
    UCVOffscreen *image = UCVOffscreen::CreateOffscreen(c.bits);
    image->Create(ucGetVirtualMemory(), 300, 20, 600);
    image->Lock(0, 0, 1);
    for (int x = 0; x < 200; ++x) {
      image->MoveCursor(x, 5);
      if (c.bits == 8)
        image->Set8BitColor(40);
      else
        image->SetColor(x < 100 ? 0xFF202020u : 0x00202020u);
    }
    image->Unlock();
    // At 8 bits the stored value 40 is the density itself. In colour, gray 0x20 is brightness 32
    // and so density 255 - 32 = 223; the brightness histogram mirrors the bin, back to 32.
    const int bin = c.bits == 8 ? 40 : 255 - 0x20;
    // Left unset and reused by the three calls: each must clear the bins first, or the last check
    // would find more than 50.
    uint32_t counts[256];
    // The level dialog's bins are densities; the automatic contrast's are brightnesses.
    BuildBrightnessHistogram(image, counts, 0, 0, 300, 20, HISTOGRAM_BRIGHTNESS);
    EXPECT_EQ(counts[255 - bin], c.inRow);
    BuildBrightnessHistogram(image, counts, 0, 0, 300, 20, HISTOGRAM_DENSITY);
    EXPECT_EQ(counts[bin], c.inRow);
    uint64_t total = 0;
    for (uint32_t n : counts) total += n;
    // Transparent pixels never count; at 8 and 24 bits every pixel of an existing block does.
    if (c.bits == 16 || c.bits == 32) {
      EXPECT_EQ(total, 100u);
    }
    // The last two numbers are width and height. A width of 60 from x = -10 ends at x = 50, and
    // the part left of the image is cut off, which leaves 50 dark pixels, opaque at every depth
    // that stores opacity.
    BuildBrightnessHistogram(image, counts, -10, 0, 60, 20, HISTOGRAM_DENSITY);
    EXPECT_EQ(counts[bin], 50u);
    UCVOffscreen::DeleteOffscreen(image);
  }
}

}  // namespace
