// A page window on a virtual X server: injected tablet strokes, one with the pen's tip and one with its
// eraser end, reach a tool that draws every sample as a feedback segment, and an injected right click
// opens the page's context menu, whose first row is chosen with the keys. Runs in its own process, as
// the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/tools/tooltable.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

void pump() {
  MSG m;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

QImage shot() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

std::vector<WPARAM> g_commands;
LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) g_commands.push_back(LOWORD(w));
  return DefFrameProcA(h, ucwGetClientWnd(), m, w, l);
}

// Draws each sample from the one before as a feedback segment, and notes the samples.
class SegmentTool : public CTool {
 public:
  explicit SegmentTool(const char *id) : CTool(ToolFourCC(*reinterpret_cast<const char(*)[5]>(id)), 0) {}
  std::vector<QVDPacket> samples;
  int releases = 0;
  int WantsAllPackets() override { return 1; }
  int Activate() override { return 1; }
  int Deactivate() override { return 1; }
  void OnLButtonDown(const TOOL_EVENT &e) override { m_last = e.window; }
  void OnLButtonDrag(const TOOL_EVENT &e) override {
    samples.push_back(e.packet);
    static_cast<CPageView *>(e.view)->DrawFeedbackSegment(m_last, e.window, 0);
    m_last = e.window;
  }
  void OnLButtonUp(const TOOL_EVENT &) override { ++releases; }

 private:
  UCPoint m_last;
};

CToolManager *g_tools = nullptr;
HWND g_frame = nullptr;

class ShotView : public CPageEditView {
 protected:
  CToolManager *GetToolManager() override { return g_tools; }
  HWND GetMenuOwner() override { return g_frame; }
};

class ShotWindow : public CPageWindowObject {
 public:
  CPageEditView *CreatePageView() override { return new ShotView; }
};

int Changed(const QImage &a, const QImage &b, const RECT &r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

QImage g_menuShot;
int g_ticks = 0;
// A shown popup menu of this thread (the menu goes without notifications to its owner).
bool menuShown() {
  bool shown = false;
  EnumThreadWindows(
      GetWindowThreadProcessId(g_frame, nullptr),
      [](HWND w, LPARAM found) -> BOOL {
        char name[16] = {};
        GetClassNameA(w, name, sizeof name);
        if (std::string(name) == "#32768" && IsWindowVisible(w)) *reinterpret_cast<bool *>(found) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

void menuTimer(HWND h, UINT, UINT_PTR id, DWORD) {
  // The popup has painted a few ticks after it opened (a loaded machine may open it late); its first row
  // is then chosen with the keys.
  if (!menuShown() || ++g_ticks < 4) return;
  KillTimer(h, id);
  g_menuShot = shot();
  PostMessageA(h, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(h, WM_KEYDOWN, VK_RETURN, 0);
}

TEST(EditViewOnScreen, TabletStrokesDrawAndTheRightClickOpensTheMenu) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  CToolManager tools;
  auto *pen = new SegmentTool("PEN ");
  auto *eraser = new SegmentTool("ERAS");
  tools.AddTool(pen);
  tools.AddTool(eraser);
  tools.SelectTool(pen);
  g_tools = &tools;
  CPageEditView::ResetShownTemporaryToolForTests();

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = frameProc;
  wc.lpszClassName = "QvEditShotFrame";
  RegisterClassExA(&wc);
  g_frame = CreateWindowExA(0, "QvEditShotFrame", "Sprig", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 720, 560,
                            nullptr, nullptr, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 61000};
  RECT inside;
  GetClientRect(g_frame, &inside);
  HWND client = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, inside.right,
                                inside.bottom, g_frame, nullptr, nullptr, &ccs);
  ucwSetMainWnd(g_frame, client);

  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(400, 0, 600), UCLength(400, 0, 600));
  auto *window = new ShotWindow;
  ASSERT_EQ(window->New(&info), 1);
  MoveWindow(*window, 0, 0, 600, 480, TRUE);
  CPageEditView *view = window->GetPageView();
  for (int i = 0; i < 100 && view->GetPendingBlocks().GetSize(); ++i) pump();
  pump();

  RECT area;
  GetClientRect(*view, &area);
  POINT origin{0, 0};
  ClientToScreen(*view, &origin);
  OffsetRect(&area, origin.x, origin.y);
  const QImage before = shot();

  auto stroke = [&](double y, bool eraserEnd) {
    std::vector<WinTabletSample> samples;
    for (int i = 0; i <= 20; ++i) {
      const double t = i / 20.0;
      samples.push_back(WinTabletSample{origin.x + 80.0 + 300.0 * t, origin.y + y + 40.0 * t, 0.2 + 0.8 * t, 0, 0,
                                        0, eraserEnd, false, false});
    }
    winInjectTabletDown(samples.front());
    pump();
    winInjectTabletMoves(samples.data() + 1, static_cast<int>(samples.size()) - 1);
    pump();
    winInjectTabletUp(samples.back());
    pump();
  };
  stroke(100, false);
  ASSERT_GE(pen->samples.size(), 10u);
  EXPECT_EQ(pen->releases, 1);
  EXPECT_LT(pen->samples.front().pressure, pen->samples.back().pressure);
  stroke(250, true);
  EXPECT_GE(eraser->samples.size(), 10u);
  EXPECT_EQ(eraser->releases, 1);
  EXPECT_EQ(tools.GetCurrentTool(), pen);
  EXPECT_EQ(view->GetGestureState(), GESTURE_IDLE);

  const QImage strokes = shot();
  // Feedback segments are a rubber band: the last one of the stroke stays on screen.
  EXPECT_GE(Changed(before, strokes, area), 10);
  EXPECT_TRUE(strokes.copy(area.left, area.top, area.right - area.left, area.bottom - area.top)
                  .save("edit_view_strokes.png"));

  const POINT at{origin.x + 200, origin.y + 200};
  SetTimer(g_frame, 1, 50, menuTimer);
  winInjectMouseMove(at);
  winInjectMouseButton(VK_RBUTTON, true, at);
  pump();
  winInjectMouseButton(VK_RBUTTON, false, at);
  for (int i = 0; i < 40 && g_commands.empty(); ++i) pump();
  ASSERT_FALSE(g_menuShot.isNull());
  const RECT menuArea{at.x, at.y, std::min(at.x + 120, g_menuShot.width()), std::min(at.y + 120, g_menuShot.height())};
  EXPECT_GT(Changed(strokes, g_menuShot, menuArea), 500);
  EXPECT_TRUE(g_menuShot.save("edit_view_context_menu.png"));
  EXPECT_EQ(g_commands, (std::vector<WPARAM>{40100}));

  g_tools = nullptr;
  window->DeleteWindow();  // as the program closes a document; the frame alone leaves the object behind
  DestroyWindow(g_frame);
  pump();
}

}  // namespace
