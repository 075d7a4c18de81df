// The stroke-correction dialog over a page of the running application: the page dimmed, the sampling
// layer, the curve kept or given back, and the samples cleared by the view's timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/brushtrackingdlg.h"
#include "app/shell/apppreference.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/tools/brushtrackingmng.h"
#include "app/tools/brushtrackingtool.h"
#include "app/tools/pentool.h"
#include "app/tools/pressurecurve.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windriver.h"

namespace {

// Run compares this with the current tool's kind id to tell that the dialog has switched tools.
constexpr uint32_t kTracking = 0x4252544Bu;  // 'BRTK'

// The page mode decides the depth of the sampling layer: the tests expect 2 bits for 0x10 and 0, 8
// for 0x20 and 32 for 0x40.
CPageWindowObject *openPage(const std::string &folder, uint32_t pageMode) {
  return OpenSavedTestPage(folder, [&](QVPageInfo &geometry) { geometry.SetPageMode(pageMode); });
}

// One sample stroke rising from 0.2 to 0.8.
void sampleStroke(CBrushTrackingMng &m) {
  m.BeginSampleStroke();
  for (double p : {0.2, 0.2, 0.5, 0.5, 0.8, 0.8}) {
    // Value initialisation zeroes the other packet fields, so the six packets differ only in
    // pressure.
    QVDPacket packet{};
    packet.pressure = p;
    m.AddSamplePacket(packet);
  }
  m.EndSampleStroke();
}

// The application with the pen and the stroke-correction tool.
class TrackingApp : public HostApp {
 protected:
  // Both tools are added before FinishSetup, whose result becomes the result of the whole step.
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(new CPenTool);
    manager->AddTool(new CBrushTrackingTool);
    return manager->FinishSetup();
  }
};

// Moving the clock alone runs no handler: a due timer acts only once its message is dispatched, so
// the queue is drained before returning.
void advance(DWORD ms) {
  winDriverAdvanceClock(ms);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// Filled by the dialog script while the dialog is open, because the dimming, the tool switch and
// the extra layer are undone by the time RunDialog returns. The defaults are values that fail the
// checks if the script never gets there.
struct Seen {
  std::vector<int> opacities;
  int modalDepth = 0;
  bool trackingCurrent = false;
  int samplingBits = 0;
  bool samplingCurrent = false;
  int layers = 0;
  // The drawn samples: before the timer, just before it fires, after.
  int blocks[3] = {-1, -1, -1};
};

class StrokeCorrectionRun : public ::testing::Test {
 protected:
  // The driver keeps the script beyond Run, and the script refers to Run's locals, so it must not
  // survive into another test.
  void TearDown() override { winDriverClearDialogScripts(); }
  // Runs the dialog over a fresh page; inside it the script looks, draws a sample and ends with the button.
  void Run(uint32_t pageMode, int button, Seen &seen, int &answer, std::vector<int> &before, std::vector<int> &after,
           CURVE_POINTS &stored, int &layersAfter, int &currentKept) {
    TrackingApp app;
    app.body = [&](HostApp &a) {
      while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
      CPageWindowObject *w = openPage(home.Tmp() + "/run", pageMode);
      QVPageDocument *page = w->GetPageDocument();
      // Each layer gets its own opacity, 200, 201 and so on, so values restored to the wrong layer
      // would be noticed.
      for (int i = 0; i < page->GetLayerCount(); ++i) page->GetLayer(i)->SetTransparency(200 + i);
      for (int i = 0; i < page->GetLayerCount(); ++i) before.push_back(page->GetLayer(i)->GetTransparency());
      QVLayer *earlier = page->GetCurrentLayer();
      const int layersBefore = page->GetLayerCount();
      CBrushTrackingMng *m = a.GetToolManager()->GetBrushTrackingMng();
      // Registered before RunDialog, which does not return until the dialog has ended; everything
      // seen during the dialog has to be gathered in here.
      winDriverOnDialog("#1234", [&, m, page, w](HWND d) {
        for (int i = 0; i < page->GetLayerCount(); ++i) seen.opacities.push_back(page->GetLayer(i)->GetTransparency());
        seen.modalDepth = a.GetModalDepth();
        CTool *current = a.GetToolManager()->GetCurrentTool();
        seen.trackingCurrent = current && current->GetKindId() == kTracking;
        // If another tool is current the cast gives null, and the fields below stay 0 or false, so
        // the test fails on its expectations instead of crashing.
        auto *tool = dynamic_cast<CBrushTrackingTool *>(current);
        QVLayer *sampling = tool ? tool->GetSamplingLayer() : nullptr;
        seen.samplingBits = sampling && sampling->GetOffscreenImage() ? sampling->GetOffscreenImage()->GetBitCount() : 0;
        seen.samplingCurrent = sampling && page->GetCurrentLayer() == sampling;
        seen.layers = page->GetLayerCount();
        if (UCVOffscreen *image = sampling ? sampling->GetOffscreenImage() : nullptr) {
          // Filling a small area gives the image a block, so there is something for the timer to
          // remove.
          image->RectFill(UCRect(0, 0, 40, 40), 0, 0);
          seen.blocks[0] = image->IsBlockExist();
          HWND view = *w->GetPageView();
          // From here time moves only through advance, which makes the three-second limit exact
          // and the test quick.
          winDriverUseTestClock(true);
          ::SetTimer(view, 16009, 3000, nullptr);
          // One millisecond short of the 3000 set above: the block must still exist here and be
          // gone after the single millisecond that follows.
          advance(2999);
          seen.blocks[1] = image->IsBlockExist();
          advance(1);
          seen.blocks[2] = image->IsBlockExist();
          winDriverUseTestClock(false);
        }
        // Fed straight to the manager without pen input. It has to come before the button, since
        // OK stores the curve made from these samples.
        sampleStroke(*m);
        // Posted, not sent, so that the script returns before the dialog handles the button and
        // closes.
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      });
      answer = m->RunDialog();
      for (int i = 0; i < page->GetLayerCount(); ++i) after.push_back(page->GetLayer(i)->GetTransparency());
      const CAppPreference *p = a.GetPreferences();
      // Copied out because the application, and its preferences with it, ends with Run while the
      // caller checks afterwards.
      for (int i = 0; i < BRUSH_CURVE_CAPACITY; ++i) stored.points[i] = p->m_pressurePoints[i];
      stored.count = p->m_pressurePointCount;
      // Stored as a difference, so 0 means that the sampling layer was taken out again.
      layersAfter = page->GetLayerCount() - layersBefore;
      currentKept = page->GetCurrentLayer() == earlier;
      EXPECT_EQ(a.GetModalDepth(), 0);
      while (CDocWindow *dw = a.FindDocWindow(0)) dw->DeleteWindow();
    };
    // A failed assertion here leaves only Run; the caller goes on, and its -1 start values then
    // fail its own checks.
    ASSERT_EQ(RunApplication(app), 0);
  }
  ShellHome home;
};

TEST_F(StrokeCorrectionRun, OkKeepsTheSampledCurveCancelGivesTheStoredOneBack) {
  struct Case {
    int button;
    int answer;
    int storedCount;  // the six-packet stroke gives seven points; the default curve has two
  };
  // With OK the answer is 1 and the sampled seven points are stored; with Cancel it is 0 and two
  // points remain.
  for (const Case c : {Case{IDOK, 1, 7}, Case{IDCANCEL, 0, 2}}) {
    SCOPED_TRACE(c.button);
    Seen seen;
    int answer = -1, layersAfter = -1, currentKept = 0;
    std::vector<int> before, after;
    CURVE_POINTS stored{};
    Run(0x20, c.button, seen, answer, before, after, stored, layersAfter, currentKept);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(stored.count, c.storedCount);
    // Dimmed while open (the sampling layer added in front at full opacity), restored after.
    ASSERT_EQ(seen.layers, static_cast<int>(before.size()) + 1);
    // The shift drops the lowest bit: 200 and 201 both become 100. Doubling on close would turn
    // 201 into 200, so the comparison of after with before holds only if the original opacities
    // were remembered.
    std::vector<int> dimmed;
    for (int v : before) dimmed.push_back(v >> 1);
    // Leaves out the sampling layer, recognised by its opacity of 256. A page layer that was not
    // dimmed would still be at 200 or more and would show up in the comparison.
    std::vector<int> seenOld;
    for (int v : seen.opacities)
      if (v != 256) seenOld.push_back(v);
    EXPECT_EQ(seenOld, dimmed);
    EXPECT_EQ(after, before);
    EXPECT_EQ(seen.modalDepth, 1);
    EXPECT_TRUE(seen.trackingCurrent);
    EXPECT_EQ(seen.samplingBits, 8);
    EXPECT_TRUE(seen.samplingCurrent);
    EXPECT_EQ(layersAfter, 0);
    EXPECT_EQ(currentKept, 1);
    // The samples stay three seconds after the last stroke.
    EXPECT_EQ(seen.blocks[0], 1);
    EXPECT_EQ(seen.blocks[1], 1);
    EXPECT_EQ(seen.blocks[2], 0);
  }
}

TEST_F(StrokeCorrectionRun, TheSamplingLayerTakesThePagesDepth) {
  struct Case {
    uint32_t mode;
    int bits;
  };
  // Mode 0 falls to the same 2 bits as 0x10. The 8-bit case, 0x20, is checked by the test above.
  for (const Case c : {Case{0x10, 2}, Case{0x40, 32}, Case{0, 2}}) {
    SCOPED_TRACE(c.mode);
    Seen seen;
    int answer = -1, layersAfter = -1, currentKept = 0;
    std::vector<int> before, after;
    CURVE_POINTS stored{};
    Run(c.mode, IDCANCEL, seen, answer, before, after, stored, layersAfter, currentKept);
    EXPECT_EQ(seen.samplingBits, c.bits);
    EXPECT_EQ(layersAfter, 0);
  }
}

TEST(StrokeCorrectionRefusal, NoDialogInModalStateOrWithoutAPage) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
    // RunDialog returns 0 both for a refusal and for Cancel, so the script counts dialogs to show
    // that none was opened.
    int shown = 0;
    winDriverOnDialog("#1234", [&](HWND d) {
      ++shown;
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    CBrushTrackingMng *m = a.GetToolManager()->GetBrushTrackingMng();
    // All windows are closed at this point, so the missing page is the reason for the refusal.
    EXPECT_EQ(m->RunDialog(), 0);
    CPageWindowObject *w = openPage(home.Tmp() + "/refused", 0x20);
    // A page is open now, which leaves the modal state as the only cause of the second refusal.
    MODALREQUEST request;
    request.flags = 7;
    request.keepDocument = w;
    a.SetModalMode(1, &request);
    EXPECT_EQ(m->RunDialog(), 0);
    // The modal state must be released before the menu command below, or that would be refused as
    // well.
    a.SetModalMode(0, nullptr);
    EXPECT_EQ(shown, 0);
    // The menu command runs it once the page is free.
    a.DoCommand(40090);
    EXPECT_EQ(shown, 1);
    winDriverClearDialogScripts();
    while (CDocWindow *dw = a.FindDocWindow(0)) dw->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// The dialog's own controls over a running page: a straight line, the graph's eight points, the samples
// dropped or kept by the sampling and mode buttons, Cancel that keeps the application-wide curve, and the
// place it reopens at.
TEST(StrokeCorrectionDialog, ButtonsGraphCancelAndThePlaceItReopensAt) {
  ShellHome home;
  TrackingApp app;
  app.body = [&](HostApp &a) {
    while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
    openPage(home.Tmp() + "/controls", 0x20);
    CBrushTrackingMng *m = a.GetToolManager()->GetBrushTrackingMng();
    CAppPreference *p = a.GetPreferences();
    // An application-wide curve that is not the straight line.
    p->m_pressurePointCount = 3;
    // Only the preferences are written and no restore is called, so finding three points inside
    // the dialog shows that opening it loads them.
    p->m_pressurePoints[0] = POINT{0, 0};
    p->m_pressurePoints[1] = POINT{2000, 3000};
    p->m_pressurePoints[2] = POINT{4096, 4096};
    auto strokes = [m] { return static_cast<size_t>(m->GetTracking().GetCollector().GetSummaryStrokes()); };
    // Sent, so the click is fully handled when the call returns and the next line can check its
    // effect. The closing buttons are posted instead.
    auto click = [](HWND d, int id) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    RECT first{};
    winDriverOnDialog("#1234", [&](HWND d) {
      EXPECT_EQ(m->GetTracking().GetCurve().count, 3) << "the test starts from the application-wide curve";
      // This is the mode the dialog opens with; the test leaves it through 2737, which sets m_mode
      // to 1, and comes back to it before using the graph.
      EXPECT_EQ(IsDlgButtonChecked(d, 2738), UINT{BST_CHECKED});
      sampleStroke(*m);
      click(d, 2620);
      EXPECT_EQ(strokes(), 1u) << "pausing keeps the samples";
      EXPECT_EQ(m->m_sampling, 0);
      click(d, 2323);
      EXPECT_EQ(strokes(), 0u) << "sampling again drops them";
      sampleStroke(*m);
      click(d, 2737);
      EXPECT_EQ(strokes(), 0u) << "another mode drops them";
      EXPECT_EQ(m->m_mode, 1);
      click(d, 2738);

      // Replaces the three loaded points with the two end points, the known start for counting the
      // presses below.
      click(d, 2740);
      const CURVE_POINTS &straight = m->GetTracking().GetCurve();
      ASSERT_EQ(straight.count, 2);
      EXPECT_EQ(straight.points[0].x, 0);
      EXPECT_EQ(straight.points[0].y, 0);
      EXPECT_EQ(straight.points[1].x, 4096);
      EXPECT_EQ(straight.points[1].y, 4096);

      // Presses on empty places of the graph add points up to eight; the curve follows the graph.
      HWND graph = GetDlgItem(d, 100);
      ASSERT_TRUE(graph);
      RECT r;
      GetClientRect(graph, &r);
      // Nine presses at elevenths of the width, alternating six pixels below and above the middle.
      // With the two end points already there, six of them bring the curve to eight and the other
      // three must add nothing.
      for (int i = 1; i <= 9; ++i)
        SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM(r.right * i / 11, r.bottom / 2 + (i % 2 ? 6 : -6)));
      EXPECT_EQ(m->GetTracking().GetCurve().count, 8);
      GetWindowRect(d, &first);
      // The first rectangle supplies only the size, which the move keeps; it is then read again so
      // that the place compared later is the one the window really took.
      MoveWindow(d, 40, 50, first.right - first.left, first.bottom - first.top, FALSE);
      GetWindowRect(d, &first);
      // Ending with Cancel also shows that the place is remembered although the curve is dropped.
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(m->RunDialog(), 0);
    EXPECT_EQ(p->m_pressurePointCount, 3) << "Cancel keeps the application-wide curve";
    EXPECT_EQ(p->m_pressurePoints[1].x, 2000);
    EXPECT_EQ(m->GetTracking().GetCurve().count, 3) << "and puts it back into the test";

    RECT again{};
    winDriverOnDialog("#1234", [&](HWND d) {
      GetWindowRect(d, &again);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(m->RunDialog(), 1);
    EXPECT_EQ(again.left, first.left);
    EXPECT_EQ(again.top, first.top);
    winDriverClearDialogScripts();
    while (CDocWindow *dw = a.FindDocWindow(0)) dw->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// The start-up story of a user who never stored a pressure curve asks to adjust it; Yes runs the dialog,
// and OK there is confirmed.
TEST(StrokeCorrectionAtStartUp, AskedOnlyWithoutAStoredCurveAndYesRunsTheDialog) {
  struct Case {
    bool stored;  // "PrsPt2" in the settings, the default two points
    int answer;   // to the question
    int button;   // of the dialog
    int asked, dialogs, confirmed;
  };
  // Without a stored curve the question comes once; No ends it there, Yes opens the dialog, and
  // only OK in it adds the confirmation. With a stored curve none of the three appears, even
  // though Yes is prepared.
  for (const Case c : {Case{false, IDNO, IDOK, 1, 0, 0}, Case{false, IDYES, IDOK, 1, 1, 1},
                       Case{false, IDYES, IDCANCEL, 1, 1, 0}, Case{true, IDYES, IDOK, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.answer << " " << c.button);
    ShellHome home;
    if (c.stored) {
      // The settings are written before the application starts, and the block closes the key and
      // the environment first.
      CUserEnvironment env;
      env.Init(7);
      UCRegKey key;
      ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), "PrefInfo", UCRegKey::kWrite));
      // This is the same straight line as the default, so the question depends on whether a curve
      // is stored and not on its shape.
      const POINT line[2] = {{0, 0}, {PRESSURE_CURVE_RANGE, PRESSURE_CURVE_RANGE}};
      WritePressureCurve(key, line, 2, PRESSURE_CURVE_RANGE, PRESSURE_CURVE_RANGE, "PrsPt2", "PrsCnt2", "PrsSmpIn",
                         "PrsSmpOut");
    }
    winDriverClearMessageBoxes();
    winDriverAnswerMessageBox("Adjust the pen pressure now", c.answer);
    int dialogs = 0, pageShown = 0;
    winDriverOnDialog("#1234", [&](HWND d) {
      ++dialogs;
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    });
    TrackingApp app;
    app.startupStory = 1;
    app.body = [&](HostApp &a) {
      pageShown = a.CountDocWindows(DOC_KIND_PAGE);
      while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
    };
    ASSERT_EQ(RunApplication(app), 0);
    // The script refers to counters of this loop pass, so it is removed before they go out of
    // scope.
    winDriverClearDialogScripts();
    int asked = 0, confirmed = 0;
    for (const WinDriverMessageBox &box : winDriverMessageBoxes()) {
      // Each comparison adds 0 or 1, so a question shown twice would count as 2 and fail, and
      // unrelated message boxes are ignored.
      asked += box.text.find("Adjust the pen pressure now") != std::string::npos;
      confirmed += box.text.find("pen pressure settings were saved") != std::string::npos;
    }
    winDriverClearMessageBoxes();
    EXPECT_EQ(pageShown, 1);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(confirmed, c.confirmed);
  }
}

}  // namespace
