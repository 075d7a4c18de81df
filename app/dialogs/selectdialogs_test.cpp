/*
 * Drives the real dialogs through scripts that run once a dialog with the given template id is
 * open, then checks what the engine or m_data holds afterwards. The scripts use control ids as
 * plain numbers, so a changed id in the dialogs must be changed here too. Commands under test are
 * mostly sent, which handles them at once, while the one that closes the dialog is posted, so that
 * the script can finish first.
 */
#include "app/dialogs/selectdialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "app/commands/testsupport/layerpage.h"
#include "app/tools/selectcolor.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windriver.h"
#include "platform/win/winuser.h"

namespace {

// Creates the 64 MiB virtual memory once per process and leaves an existing one alone. InkPage
// names it as its first base so that it is there before LayerPage is built.
struct Memory {
  Memory() {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};

// One 8-bit layer with a black square and a white one.
struct InkPage : Memory, LayerPage {
  QVLayer *ink = nullptr;
  // The layers that the page came with are deleted first, so that the ink layer is the one at
  // index 0.
  InkPage() {
    while (Layers().GetCount()) Layers().Delete(0, 1);
    ink = qvAddLayer(*page, QVKIND_RASTER_V3, 8, "ink");
    ink->Select(1);
    Layers().SetCurrentIndex(0, 1, 1);
    handler->GetSelectArea()->CreateMaskLayers(1);
    ink->GetOffscreenImage()->RectFill(UCRect(10, 10, 30, 30), 0, 0xFF000000u);
    ink->GetOffscreenImage()->RectFill(UCRect(50, 10, 70, 30), 0, 0xFFFFFFFFu);
  }
  // Clears the scripts even when a failed ASSERT leaves the test early, so that none reaches the
  // next test.
  ~InkPage() { winDriverClearDialogScripts(); }
};

// Sends the notification a control would send to its parent. The control itself is not touched, so
// its check state or text stays as it was.
void Click(HWND dialog, int id, int code = BN_CLICKED) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

INT_PTR RunColour(CWSelectColorDlg &dialog, std::function<void(HWND)> script) {
  winDriverOnDialog("#1189", script);
  const INT_PTR answer = dialog.DoModalLoop(1);
  winDriverClearDialogScripts();
  return answer;
}

TEST(SelectColorDialog, OpensCentredOrOnTheMonitor) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // The first place stands for none kept, the second is far off the screen, and the third would
  // leave only a 5 pixel corner in view.
  for (POINT kept : {POINT{0, 0}, POINT{-4000, 9000}, POINT{cx - 5, cy - 5}}) {
    SCOPED_TRACE(testing::Message() << kept.x << "," << kept.y);
    CSelectColor engine;
    engine.dialogPos = kept;
    CWSelectColorDlg dialog(engine);
    RECT r{};
    RunColour(dialog, [&](HWND d) {
      GetWindowRect(d, &r);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    if (kept.x == 0) {
      RECT work{0, 0, cx, cy};
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      // Halving odd sizes in whole numbers can shift a centre by one pixel, hence the tolerance.
      EXPECT_LE(std::abs((r.left + r.right) / 2 - (work.left + work.right) / 2), 1);
      EXPECT_LE(std::abs((r.top + r.bottom) / 2 - (work.top + work.bottom) / 2), 1);
    } else {
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right, cx);
      EXPECT_LE(r.bottom, cy);
    }
    EXPECT_EQ(engine.dialogPos.x, r.left) << "cancel keeps where it stood";
  }
}

// Black is added before white: type 0 ends with white alone, the other types with both in the
// order of the clicks.
TEST(SelectColorDialog, TypeZeroReplacesTheColoursAndTheOthersAddThem) {
  for (int type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    InkPage p;
    CSelectColor engine;
    ASSERT_TRUE(engine.Begin(p.window.GetPageView()));
    engine.createType = type;
    CWSelectColorDlg dialog(engine);
    EXPECT_EQ(RunColour(dialog, [](HWND d) {
      Click(d, 2112);
      Click(d, 2089);
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    }), IDOK);
    const std::vector<uint32_t> want =
        type == 0 ? std::vector<uint32_t>{0xFFFFFFFFu} : std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu};
    std::vector<uint32_t> got;
    for (int i = 0; i < engine.colours.GetSize(); ++i) got.push_back(engine.colours[i]);
    EXPECT_EQ(got, want);
    engine.End(1);
  }
}

TEST(SelectColorDialog, AMarginOutOfRangeChangesNothingAndHoldsOk) {
  InkPage p;
  CSelectColor engine;
  ASSERT_TRUE(engine.Begin(p.window.GetPageView()));
  engine.colourMargin = 10;
  {
    // The inner scope ends the first dialog before a second one is opened on the same engine.
    CWSelectColorDlg dialog(engine);
    EXPECT_EQ(RunColour(dialog, [](HWND d) {
      SetDlgItemTextA(d, 1229, "150");
      Click(d, 1229, EN_CHANGE);
      // Sent rather than posted, so OK is dealt with before the cancel is queued. If OK were
      // accepted, the loop would answer IDOK instead of IDCANCEL.
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    }), IDCANCEL) << "OK stayed refused";
    EXPECT_EQ(engine.colourMargin, 10);
  }
  CWSelectColorDlg dialog(engine);
  EXPECT_EQ(RunColour(dialog, [](HWND d) {
    SetDlgItemTextA(d, 1229, "20");
    Click(d, 1229, EN_CHANGE);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  }), IDOK);
  EXPECT_EQ(engine.colourMargin, 20);
  engine.End(0);
}

TEST(SelectColorDialog, WithoutALayerTheColourButtonsAreOff) {
  for (int bound : {1, 0}) {
    SCOPED_TRACE(bound);
    InkPage p;
    // An engine that never had Begin called has no reference layer, which is the case for bound 0.
    CSelectColor engine;
    if (bound) {
      ASSERT_TRUE(engine.Begin(p.window.GetPageView()));
    }
    CWSelectColorDlg dialog(engine);
    std::vector<int> enabled;
    RunColour(dialog, [&](HWND d) {
      for (int id : {2112, 2089, 2090, 1522, 2550, 2075, 2459, 1229})
        enabled.push_back(IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    // The first five ids follow bound; the type button, all layers and the margin stay on in both
    // rounds.
    EXPECT_EQ(enabled, (std::vector<int>{bound, bound, bound, bound, bound, 1, 1, 1}));
    if (bound) engine.End(0);
  }
}

// Millimetres switched to pixels show the same width at the page's resolution; pixels keep 0 to 118.
TEST(SelectExpandDialog, UnitsConvertAtThePageResolution) {
  // The pixels are 1 mm at each resolution, rounded: 300 / 25.4 = 11.8 gives 12, 1200 / 25.4 =
  // 47.2 gives 47, and 600 / 25.4 = 23.6 gives 24.
  struct Case {
    double resolution;
    int pixels;
  } cases[] = {{300, 12}, {1200, 47}, {600, 24}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.resolution);
    CWSelectExpandDlg dialog;
    // Set before DoModal, so that DataToControls does not look for an active page window.
    dialog.m_pageResolution = c.resolution;
    dialog.m_data.width = UCLength(1, 2, 600);
    double bounds[4] = {};
    winDriverOnDialog("#1134", [&](HWND d) {
      bounds[0] = dialog.m_width.GetMinimum();
      bounds[1] = dialog.m_width.GetMaximum();
      // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the next line sends it by hand.
      SendDlgItemMessageA(d, 1165, CB_SETCURSEL, 1, 0);
      Click(d, 1165, CBN_SELCHANGE);
      bounds[2] = dialog.m_width.GetMinimum();
      bounds[3] = dialog.m_width.GetMaximum();
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
    winDriverClearDialogScripts();
    EXPECT_EQ(bounds[0], 0.01);
    EXPECT_EQ(bounds[1], 5);
    EXPECT_EQ(bounds[2], 0);
    EXPECT_EQ(bounds[3], 118);
    EXPECT_EQ(dialog.m_data.width.GetUnit(), 0);
    EXPECT_EQ(dialog.m_data.width.GetData(), c.pixels);
  }
}

TEST(SelectExpandDialog, OkWithNoShapeCheckedKeepsTheShape) {
  CWSelectReduceDlg dialog;
  dialog.m_data.shape = 2;
  winDriverOnDialog("#1135", [](HWND d) {
    // Unchecks the buttons directly, without a click, so CheckShape does not run and
    // ControlsToData finds no shape checked.
    for (int id : {2226, 2227, 2228}) SendDlgItemMessageA(d, id, BM_SETCHECK, BST_UNCHECKED, 0);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
  winDriverClearDialogScripts();
  EXPECT_EQ(dialog.m_data.shape, 2);
}

}  // namespace
