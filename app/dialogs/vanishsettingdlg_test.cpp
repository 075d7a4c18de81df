/*
 * Drives the vanishing-point dialog through scripted window messages and checks what it leaves in
 * the ruler, the raster layer's pixels and the page history. Each test builds its own VanishPage,
 * and all but the last call Run, which binds dialog and control, lets the script act once the
 * window shows, then posts the closing button. Values that cancel takes back are read inside the
 * script, while pixels and history are compared after the loop ends. RaysAlone supplies the
 * expected picture by running the layer's own filter again on a blank layer.
 */
#include "app/dialogs/vanishsettingdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/canvas/vanishcontrol.h"
#include "app/commands/rulercommands.h"
#include "app/commands/testsupport/layerpage.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/plugins/qvfiltervanishingpoint.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "platform/win/windriver.h"

namespace {

// As the first base of VanishPage it is constructed before LayerPage, so the virtual memory exists
// before the page is built. The check lets later pages in the same process share the one already
// created.
struct Memory {
  Memory() {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};

// A raster layer "ink" holding a ruler layer with a three-point perspective ruler.
struct VanishPage : Memory, LayerPage {
  QVLayer *rulerLayer = nullptr;
  QVBitmapLayer *ink = nullptr;
  QVRulerVanishV3 *ruler = nullptr;
  // Members are built in declaration order, and root takes its path from dir, so dir must stay
  // above it.
  UCTestFolder dir;
  UCFilePath root{dir.Path().c_str()};
  // The ruler starts with three points and is cut down to the wanted number. Deleting from the
  // highest index keeps the remaining indices valid: with points 0 the loop removes 2, 1 and 0.
  explicit VanishPage(int points = 3) {
    while (Layers().GetCount()) Layers().Delete(0, 1);
    rulerLayer = qvAddLayer(*page, QVKIND_RULER, 8, "ruler", 1);
    ink = dynamic_cast<QVBitmapLayer *>(qvAddLayer(*page, QVKIND_RASTER_V3, 8, "ink"));
    auto *fresh = new QVRulerVanishV3;
    fresh->ResetPosition(View(), 3);
    fresh->SetEyeLevelLock(0);
    for (int i = fresh->GetVanishCount() - 1; i >= points; --i) fresh->DeleteVanishPoint(i);
    ruler = dynamic_cast<QVRulerVanishV3 *>(Rulers()->AddRulerObject(fresh));
    Layers().SetCurrentLayer(ink, 1, 1);
  }
  // The scripts are registered outside this object and may refer to the test's locals, so they are
  // dropped together with the page.
  ~VanishPage() { winDriverClearDialogScripts(); }
  CPageEditView *View() { return window.GetPageView(); }
  QVRulerFunction *Rulers() { return RulersOf(rulerLayer); }
  CVanishControl *Control() { return dynamic_cast<CVanishControl *>(View()->GetControlLayer(PAGEVIEW_CONTROL_VANISH)); }
  // The whole stored form of the ruler layer's objects, so that one comparison covers each value
  // that is written.
  QVBytes RulerBytes() {
    auto ar = qvStoringArchive(4);
    Rulers()->WriteSelf(*ar);
    return qvStoredBytes(*ar);
  }
  // The argument's type picks the overload: 1 is written as an int32_t, 0.1 as a double. It has to
  // run before Run, whose SetTarget reads the settings. A failed ASSERT leaves only this function,
  // and the test goes on.
  void Store(const char *name, double value) {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\VanishInfo", UCRegKey::kWrite));
    reg.SetValue(value, name);
  }
  void Store(const char *name, int32_t value) {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\VanishInfo", UCRegKey::kWrite));
    reg.SetValue(value, name);
  }
  // The dialog bound as the command binds it; the script runs once it shows.
  INT_PTR Run(CWVanishSettingDlg &dialog, int newRuler, int button, std::function<void(HWND)> script) {
    // The root must be set before SetTarget, which reads the stored settings from it.
    dialog.m_settingsRoot = &root;
    dialog.SetSettingsRoot(&root);
    dialog.SetTarget(View(), rulerLayer, ruler, -1, newRuler);
    if (CVanishControl *c = Control()) c->SetVanishRuler(rulerLayer, ruler, -1, &dialog);
    winDriverOnDialog("#2546", [=](HWND d) {
      script(d);
      // Posted, not sent: the dialog's loop handles the button after the script has returned.
      PostMessageA(d, WM_COMMAND, button, 0);
    });
    const INT_PTR answer = dialog.DoModalLoop(1);
    // The control was given the address of a dialog that is local to the test, so it is unbound
    // before that dialog goes away.
    if (CVanishControl *c = Control()) c->SetVanishRuler(nullptr, nullptr, -1, nullptr);
    return answer;
  }
};

// CheckDlgButton changes the state without a notification, so the click is sent after it; with on
// at -1 the state stays as it is. SendMessage returns once the dialog has handled the click, and
// the caller can read the effect at once.
void Click(HWND d, int id, int on = -1) {
  if (on >= 0) CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// The edit gets the focus before its text changes, as it has when a user types. The sent EN_CHANGE
// is handled before this returns.
void TypeDegree(HWND d, const char *text) {
  HWND edit = GetDlgItem(d, 2401);
  SetFocus(edit);
  SetDlgItemTextA(d, 2401, text);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(2401, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
}

// Every third pixel's value; 0 where no block holds it.
std::vector<uint32_t> Pixels(UCVOffscreen *image) {
  // Samples run row by row, so for images of equal size the same index means the same pixel. A 300
  // by 300 image gives 100 * 100 = 10000 values.
  std::vector<uint32_t> out;
  for (int y = 0; y < image->GetHeight(); y += 3)
    for (int x = 0; x < image->GetWidth(); x += 3) out.push_back(qvTestPixel(image, x, y));
  return out;
}

// The rays of the ink layer's filter drawn again on a blank layer of its own; empty without the filter.
std::vector<uint32_t> RaysAlone(VanishPage &p) {
  // The filter must still be on the ink layer, so this belongs before any undo. The layer "alone"
  // stays on the page afterwards, yet adds no history step: the rendering test still counts one.
  auto *filter = dynamic_cast<QVFilterVanishingPoint *>(p.ink->GetFilter());
  auto *blank = dynamic_cast<QVBitmapLayer *>(qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "alone"));
  if (!filter || !blank) return {};
  QVFilterVanishingPoint rays;
  rays.m_vpData = filter->m_vpData;
  rays.Initialize(blank, nullptr, nullptr, UCRect(0, 0, p.page->GetWidthAsPixel(), p.page->GetHeightAsPixel()),
                  p.page->GetBaseResolution(), nullptr, 0);
  rays.DoFilter(0);
  rays.Finalize();
  return Pixels(blank->GetOffscreenImage());
}

// Runs once with each button, since both have to take the pointless ruler off its layer. The ruler
// pointer of the page is not used after Run.
TEST(VanishSettingDialog, ANewRulerLeftWithoutPointsGoesWithoutAStep) {
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    VanishPage p(0);
    CWVanishSettingDlg dialog(1);
    EXPECT_EQ(p.Run(dialog, 1, button, [](HWND) {}), button);
    EXPECT_EQ(p.Rulers()->GetRulerCount(), 0);
    EXPECT_EQ(p.History().GetCount(), 0);
    EXPECT_EQ(p.ink->GetFilter(), nullptr);
  }
}

TEST(VanishSettingDialog, ApplyToAllReachesEveryPointAndOffOnlyTheSelectedOne) {
  VanishPage p;
  CWVanishSettingDlg dialog(1);
  double steps[2][3] = {};
  // Starts at 1 so that the zeros expected below show that the dialog wrote every point.
  int applied[3] = {1, 1, 1};
  char shown[16] = {};
  EXPECT_EQ(p.Run(dialog, 0, IDCANCEL, [&](HWND d) {
    // No point is selected yet and the settings apply to all, so 12 reaches all three. After 1484
    // is switched off and point 1 selected, 20 changes that point only, giving 12, 20, 12.
    TypeDegree(d, "12");
    for (int i = 0; i < 3; ++i) steps[0][i] = p.ruler->GetVanishPointInfoDirect(i)->assistStep;
    Click(d, 1484, 0);
    p.Control()->SetSelected(1);
    TypeDegree(d, "20");
    for (int i = 0; i < 3; ++i) {
      steps[1][i] = p.ruler->GetVanishPointInfoDirect(i)->assistStep;
      applied[i] = p.ruler->GetVanishPointInfoDirect(i)->assistApplyAll;
    }
    // A point chosen on the page shows its own step.
    dialog.ShowPointInfo(0);
    GetDlgItemTextA(d, 2401, shown, sizeof shown);
  }), IDCANCEL);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(steps[0][i], 12) << i;
  EXPECT_EQ(steps[1][0], 12);
  EXPECT_EQ(steps[1][1], 20);
  EXPECT_EQ(steps[1][2], 12);
  for (int a : applied) EXPECT_EQ(a, 0);
  EXPECT_STREQ(shown, "12.00");
}

TEST(VanishSettingDialog, ClearFirstShowsTheLayerEmptyAndOkLeavesOnlyTheLines) {
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    VanishPage p;
    UCVOffscreen *image = p.ink->GetOffscreenImage();
    image->RectFill(UCRect(0, 300, 300, 400), 0, 0xFF000000u);
    const std::vector<uint32_t> before = Pixels(image);
    CWVanishSettingDlg dialog(1);
    int emptyWhileOpen = 0;
    EXPECT_EQ(p.Run(dialog, 0, button, [&](HWND d) {
      Click(d, 2555, 1);
      CheckDlgButton(d, 2554, BST_UNCHECKED);
      Click(d, 1274, 1);
      // Read while the dialog is open, because closing either draws the lines or brings the old
      // pixels back.
      emptyWhileOpen = image->IsExtentEmpty(image->GetRect());
    }), button);
    EXPECT_EQ(emptyWhileOpen, 1);
    const std::vector<uint32_t> after = Pixels(image);
    // Equality with the rays alone proves that nothing of the filled rectangle survives OK; cancel
    // must return every sampled pixel.
    EXPECT_EQ(after, button == IDOK ? RaysAlone(p) : before);
  }
}

TEST(VanishSettingDialog, RenderingKeepsTheDrawingsUnderAndBesideTheLinesInOneStep) {
  VanishPage p;
  UCVOffscreen *image = p.ink->GetOffscreenImage();
  image->RectFill(UCRect(0, 300, 300, 400), 0, 0xFF000000u);
  const std::vector<uint32_t> before = Pixels(image);
  const QVBytes rulerBefore = p.RulerBytes();
  // The stored value turns rendering on as the dialog opens, so the script has nothing to click.
  p.Store("VanishInfoSubLineRendering", 1);
  CWVanishSettingDlg dialog(1);
  EXPECT_EQ(p.Run(dialog, 0, IDOK, [&](HWND) {}), IDOK);
  // The filter's rays lie on top; the drawing stays beside them.
  const std::vector<uint32_t> after = Pixels(image), lines = RaysAlone(p);
  // RaysAlone answers an empty vector without a filter; stopping here keeps the loop from indexing
  // past its end.
  ASSERT_EQ(lines.size(), after.size());
  int onLines = 0, kept = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    // The top byte is alpha: any coverage counts as a line, and there the result must equal the
    // ray's own value.
    if (lines[i] >> 24) {
      ++onLines;
      EXPECT_EQ(after[i], lines[i]) << "the lines lie on top at " << i;
    } else {
      kept += before[i] != 0;
      EXPECT_EQ(after[i], before[i]) << "the drawing stays at " << i;
    }
  }
  // Both counts must be above zero, or the loop would pass without having met a line or a kept
  // piece of the drawing.
  EXPECT_GT(onLines, 0);
  EXPECT_GT(kept, 0);
  // The ruler keeps its points; their sub-lines are in the layer now.
  auto *ruler = dynamic_cast<QVRulerVanishV3 *>(p.Rulers()->GetRulerObject(0));
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->GetVanishCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ruler->GetVanishPointInfoDirect(i)->assistVisible, 0);
  ASSERT_NE(p.ink->GetFilter(), nullptr);
  EXPECT_EQ(p.ink->GetFilter()->GetType(), QVFILTER_VANISHING_POINT);
  ASSERT_EQ(p.History().GetCount(), 1);

  // The single undo has to bring back pixels, filter and ruler together.
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(Pixels(image), before);
  EXPECT_EQ(p.ink->GetFilter(), nullptr);
  EXPECT_TRUE(p.RulerBytes() == rulerBefore);
}

TEST(VanishSettingDialog, RenderingShowsTheSubLinesOnThePageAtTheChosenWidth) {
  int inked[2] = {};
  const double widths[2] = {0.1, 1.0};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(widths[k]);
    VanishPage p;
    p.Store("VanishInfoSubLineWidth", widths[k]);
    CWVanishSettingDlg dialog(1);
    uint32_t mode = 0;
    double width = 0;
    EXPECT_EQ(p.Run(dialog, 0, IDCANCEL, [&](HWND d) {
      CheckDlgButton(d, 2554, BST_UNCHECKED);
      Click(d, 2555, 1);
      // Mode, width and pixels are taken in the script, since cancel restores the ruler.
      mode = p.ruler->GetDrawMode();
      width = p.ruler->GetLineWidth().GetAs(2);
      if (UCVOffscreen *lines = p.rulerLayer->GetOffscreenImage())
        for (uint32_t v : Pixels(lines)) inked[k] += (v >> 24) != 0;
    }), IDCANCEL);
    EXPECT_EQ(mode & 1u, 1u);
    EXPECT_NEAR(width, widths[k], 1e-9);
    EXPECT_EQ(p.ruler->GetDrawMode() & 1u, 0u) << "cancel takes the ruler back";
  }
  EXPECT_GT(inked[0], 0);
  // The width grows tenfold but the bound is only threefold: any non-zero alpha counts, so a thin
  // line also scores for pixels it covers in part.
  EXPECT_GT(inked[1], 3 * inked[0]) << "wider lines cover more of the page";
}

TEST(VanishSettingDialog, StoredSettingsAreBoundedWhenRead) {
  VanishPage p;
  {
    // The enclosing block ends the key's life before SetTarget reads the same path.
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(p.root, "Data\\VanishInfo", UCRegKey::kWrite));
    reg.SetValue(0.01, "VanishInfoSubLineDegree");
    reg.SetValue(int32_t{0}, "VanishInfoSubLineApplyAll");
    reg.SetValue(int32_t{0}, "VanishInfoSubLineVisible");
  }
  CWVanishSettingDlg dialog(1);
  dialog.m_settingsRoot = &p.root;
  dialog.SetTarget(p.View(), p.rulerLayer, p.ruler, -1, 0);
  // The stored 0.01 is below the lower bound and comes back as 0.05. The stored zeros for the
  // other two settings do not carry over either.
  EXPECT_EQ(dialog.m_subLineDegree, 0.05);
  EXPECT_EQ(dialog.m_applyAll, 1) << "every run starts with the settings for all points";
  EXPECT_EQ(dialog.m_subLineVisible, 1);
}

}  // namespace
