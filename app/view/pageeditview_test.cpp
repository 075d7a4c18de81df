/*
 * Feeds a page edit view with mouse, pen, key, wheel, menu and drop input and checks what reaches
 * its tools, its controls and its document. A fixture builds the page, its handler, the view and a
 * tool manager; the view subclass answers questions about keys, capture and cursor from plain
 * fields, and the recording tools write each noted call to one shared log, which a test empties
 * between steps. Most input goes straight to the view's handlers, while drops and timers go
 * through the message queue. The shown temporary tool, the inline text window, the menu chooser,
 * the test clock and the tracking manager are shared by the whole process, so whatever a test sets
 * there has to be put back before the next one runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/assistant/easyfavoritetoneview.h"
#include "app/history/doitembitmap.h"
#include "app/history/domanager.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/tools/qvfpimanager.h"
#include "app/shell/accelerator.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/tools/tooltable.h"
#include "app/view/brushtracking.h"
#include "app/view/pageeditview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/testsupport/controlrecorder.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/menu/winmenu.h"
#include "platform/win/windriver.h"
#include "platform/win/winshell.h"

namespace {

using Log = std::vector<std::string>;

// Unpacks the id from its highest byte down, shifting by 24, 16, 8 and 0. 0x50454E20 gives "PEN "
// with its blank kept, which is why the expected log lines read "PEN  down" with two blanks.
std::string Id(uint32_t id) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(id >> (24 - 8 * i));
  return s;
}

// A tool that notes every call the view makes of it, with set answers.
class RecTool : public CTool {
 public:
  // The cast reads four characters and the terminator, so id has to point at five bytes or more,
  // as a four-letter literal does. Pad shorter names with blanks.
  RecTool(const char *id, Log *log) : CTool(ToolFourCC(*reinterpret_cast<const char(*)[5]>(id)), 0), m_log(log) {}
  // The answers start as those of a plain drawing tool: it wants every packet, may start, is idle,
  // and declines colour picking, brush resizing, the context menu and double clicks. A test
  // changes a field before the gesture that asks for it.
  int packets = 1, canStart = 1, idle = 1, colorPick = 0, brushResize = 0, contextMenu = 0, doubleClick = 0;

  int WantsAllPackets() override { return packets; }
  int CanStart(CPageView *) override { return canStart; }
  int IsIdle() override { return idle; }
  int AllowsColorPick() override { return colorPick; }
  int AllowsBrushResize() override { return brushResize; }
  int HasDoubleClick() override { return doubleClick; }
  void OnLButtonDown(const TOOL_EVENT &e) override { Note("down", e); }
  void OnLButtonDrag(const TOOL_EVENT &e) override { Note("drag", e); }
  void OnLButtonUp(const TOOL_EVENT &e) override { Note("up", e); }
  void OnDoubleClick(const TOOL_EVENT &e) override { Note("click", e); }
  void OnRButtonDown(const TOOL_EVENT &e) override { Note("rdown", e); }
  void OnRButtonDrag(const TOOL_EVENT &e) override { Note("rdrag", e); }
  void OnRButtonUp(const TOOL_EVENT &e) override { Note("rup", e); }
  // Plain pointer moves are left out of the log, so that hovering does not get in among the
  // expected strokes.
  void OnPointerMove(const TOOL_EVENT &) override {}
  void OnPointerLeave(const TOOL_EVENT &) override { m_log->push_back(Id(GetKindId()) + " leave"); }
  void OnKeyDown(const TOOL_EVENT &e) override { m_log->push_back(Id(GetKindId()) + " key " + std::to_string(e.key)); }
  void OnKeyUp(const TOOL_EVENT &e) override { m_log->push_back(Id(GetKindId()) + " keyup " + std::to_string(e.key)); }
  // The question is logged whatever the answer. An answer of 1 keeps the view from showing its own
  // menu, as the last case of the right-click test expects.
  int OnContextMenu(const TOOL_EVENT &) override {
    m_log->push_back(Id(GetKindId()) + " context");
    return contextMenu;
  }
  void OnWheel(const TOOL_EVENT &e) override {
    // The turn travels in the event's color field. Read back as a signed number, a turn of -2 logs
    // as "wheel -2" and not as a huge positive value.
    m_log->push_back(Id(GetKindId()) + " wheel " + std::to_string(static_cast<int32_t>(e.color)));
  }
  void OnViewChanged(const TOOL_EVENT &) override { m_log->push_back(Id(GetKindId()) + " view changed"); }
  int Activate() override {
    m_log->push_back(Id(GetKindId()) + " act");
    return 1;
  }
  int Deactivate() override {
    m_log->push_back(Id(GetKindId()) + " deact");
    return 1;
  }

 private:
  // Logs window coordinates rather than page ones, so the expected strings do not depend on how
  // the page is fitted or scrolled.
  void Note(const char *what, const TOOL_EVENT &e) {
    m_log->push_back(Id(GetKindId()) + " " + what + " " + std::to_string(e.window.x) + "," +
                     std::to_string(e.window.y));
  }
  // Borrowed, and written to even by Deactivate, so the log has to live longer than the tool.
  Log *m_log;
};

// Replaces the view's questions about its surroundings with fields that a test sets, and notes
// imports, openings and ruler commands instead of carrying them out. The using declarations make
// the input handlers public, so a test can call them without sending messages.
class EditView : public CPageEditView {
 public:
  std::map<int, int> keys;
  int capture = 0, selection = 0;
  uint32_t padmote = 0;
  // Differs from the points the gesture tests pass in, so a logged "5,6" shows that the position
  // came from the cursor and not from the message.
  UCPoint cursor{5, 6};
  CToolManager *tools = nullptr;
  CAccelerator *shortcuts = nullptr;
  HWND owner = nullptr;
  int modal = 0;
  // Codes and keys in the order the view routed them. An arrow is noted even when the base class
  // then handles it.
  std::vector<int> rulerCodes, arrows;
  std::vector<std::string> opened, imported;

  using CPageEditView::controlDrag;
  using CPageEditView::DefProc;
  using CPageEditView::OnKeyDown;
  using CPageEditView::OnKeyUp;
  using CPageEditView::OnLButtonDown;
  using CPageEditView::OnLButtonUp;
  using CPageEditView::OnMouseLeave;
  using CPageEditView::OnMouseMove;
  using CPageEditView::OnMouseWheel;
  using CPageEditView::OnRButtonDown;
  using CPageEditView::OnRButtonUp;

  void GetWndClassName(UCString &name) override { name = "QvTestEditView"; }
  // A key missing from the map counts as up. The count check comes first because operator[] would
  // add an entry for every key the view asks about.
  int IsKeyDown(int vk) override { return keys.count(vk) ? keys[vk] : 0; }
  int HoldsCapture() override { return capture; }
  CToolManager *GetToolManager() override { return tools; }
  void GetCursorClient(UCPoint &out) override { out = cursor; }
  uint32_t GetPadmoteButtonWord() override { return padmote; }
  int HasSelection() override { return selection; }
  CAccelerator *GetShortcutSet() override { return shortcuts; }
  HWND GetMenuOwner() override { return owner; }
  int IsInModalMode() override { return modal; }
  int handlerArrows = 0;  // the view's own arrow routing runs
  // Answers 1 without doing anything unless handlerArrows is set. The tests of routing use that
  // answer, while the test of what the controls receive lets the base class run.
  int ArrowKey(int key, int pressed, uint32_t *flags) override {
    arrows.push_back(key);
    return handlerArrows ? CPageEditView::ArrowKey(key, pressed, flags) : 1;
  }
  int RulerOperation(int, int code, uint32_t *) override {
    rulerCodes.push_back(code);
    return 1;
  }
  // Keeps the bare file name, so that expectations hold whatever temporary folder the file lies
  // in.
  int ImportImage(QVLayer *, const UCFilePath &path, int, const UCPoint &) override {
    UCString name;
    path.GetFileName(name);
    imported.push_back(static_cast<const char *>(name));
    return 1;
  }
  int SwapTone(CBrowseItem *) override {
    imported.push_back("swap");
    return 1;
  }
  // Returns null as no layer is made; the palette test still expects the drop to answer 1.
  QVLayer *AddToneLayer(QVLayer *, CBrowseItem *) override {
    imported.push_back("tone layer");
    return nullptr;
  }
  int OpenDroppedDocument(const UCFilePath &path) override {
    UCString name;
    path.GetFileName(name);
    opened.push_back(static_cast<const char *>(name));
    return 1;
  }

 protected:
  // Ignores the parent and makes a popup of its own, so no frame window is needed. The rectangle
  // holds edges while Create takes a position and a size, hence the subtractions.
  int CreateWindowHandle(HWND, const RECT *rect) override {
    return UCWWindowImplT<UCWindow>::Create(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, "edit", rect->left, rect->top,
                                            rect->right - rect->left, rect->bottom - rect->top);
  }
};

// Sets the whole and the fractional position alike and leaves the other readings at zero. A zero
// button counts as the left press: the pen message test sets it to 1 and expects a refusal. The
// pressure of 0.5 differs from the 1.00 that the mouse gives.
QVDPacket Packet(int x, int y, uint8_t pointer = QVD_POINTER_PEN) {
  QVDPacket p{};
  p.x = x;
  p.y = y;
  p.fx = x;
  p.fy = y;
  p.pressure = 0.5;
  p.pointerKind = pointer;
  return p;
}

// A page in a handler, an edit view in a popup bound to it, and a tool manager with recording tools.
struct Fixture {
  QVTestMain main;
  // The manager ends its tools, which write to the log, so both outlive the view and the log the manager.
  Log log;
  // Declared after the log and before the view, since members are destroyed in reverse order.
  // Moving any of the three breaks what the tools rely on as they end.
  CToolManager tools;
  CPageDocHandler *handler = new CPageDocHandler;
  // Handed to the handler in the constructor and not deleted here; the fixture releases just the
  // handler.
  QVPageDocument *page = new QVPageDocument;
  EditView view;
  // Borrowed pointers, keyed by the padded name. Looking up "PEN" without its blank would add a
  // null entry instead of finding the tool.
  std::map<std::string, RecTool *> tool;

  explicit Fixture(const char *current = "PEN ") {
    // The shown temporary tool belongs to the class and not to a view, so a value left by an
    // earlier view would reach this one. The destructor clears it again.
    CPageEditView::ResetShownTemporaryToolForTests();
    // Gives a page of 300 by 400 pixels at a base resolution of 600. Later tests use those numbers
    // directly as page coordinates.
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    const RECT r{0, 0, 400, 300};
    view.Create(nullptr, &r);
    view.AttachDocHandler(handler);
    for (const char *id : {"PEN ", "ERAS", "HAND", "ROT ", "ZOOM", "SLOB", "SLLY", "LYMV", "SPUI", "BRTS"}) {
      auto *t = new RecTool(id, &log);
      tool[id] = t;
      tools.AddTool(t);
    }
    tools.SelectTool(tool[current]);
    // Until this line the view gets a null tool manager, also while its window is created and the
    // handler is attached.
    view.tools = &tools;
    // The view is its own menu owner, so a chosen command arrives at the view's window, where the
    // right-click test looks for it.
    view.owner = view;
  }
  // The view lets go of the handler and closes before the handler is released. The tools are still
  // there at that point, because the manager is destroyed with the members after this body.
  ~Fixture() {
    view.DetachDocHandler();
    view.Close();
    handler->Release();
    CPageEditView::ResetShownTemporaryToolForTests();
    CPageEditView::SetInlineTextWindow(nullptr);
  }
  Fixture(const Fixture &) = delete;
  Fixture &operator=(const Fixture &) = delete;

  // Takes the packets by value because the view wants a writable pointer; the caller's packets
  // stay as they were.
  void Batch(std::vector<QVDPacket> packets) {
    view.DispatchPackets(packets.data(), static_cast<unsigned>(packets.size()));
  }
  // Hands over the log and leaves it empty, so each expectation covers just the calls made since
  // the last Take.
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }
};

// The press is held until the first packet. That packet, at 11,21, yields the down and a drag,
// both at the press point 10,20; the second yields a drag at its own 12,22. The release at 13,23
// is told to the tool as 12,22. The state goes from press to drag with the batch and to idle with
// the release.
TEST(PageEditGesture, LeftStrokeBeginsAtThePressAndEndsWithTheRelease) {
  Fixture f;
  f.Batch({Packet(1, 1)});  // idle: ignored
  EXPECT_TRUE(f.Take().empty());
  f.view.OnLButtonDown(POINT{10, 20}, 0);
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_LEFT_PRESS);
  f.Batch({Packet(11, 21), Packet(12, 22)});
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_LEFT_DRAG);
  f.view.OnLButtonUp(POINT{13, 23});
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_IDLE);
  // The release repeats the last packet the tool saw.
  EXPECT_EQ(f.Take(), (Log{"PEN  down 10,20", "PEN  drag 10,20", "PEN  drag 12,22", "PEN  up 12,22"}));
}

// Follows the same two packets along two paths. The first one, 0.4, is used up by the press, so
// the sampler gets just the raw 0.8, while the tool gets two drags, the second with 0.8 / 2 = 0.4.
TEST(PageEditGesture, SamplesKeepTheRawPressureAndToolsSeeItCorrected) {
  Fixture f;
  struct PressureTool : RecTool {
    using RecTool::RecTool;
    std::vector<double> seen;
    void OnLButtonDrag(const TOOL_EVENT &e) override { seen.push_back(e.packet.pressure); }
  } sample("BRTS", &f.log);
  struct Tracking : CBrushTrackingMng {
    CTool *input = nullptr;
    std::vector<double> samples;
    int begun = 0, ended = 0;
    int IsTrackingToolCurrent() override { return 1; }
    CTool *GetInputTool() override { return input; }
    void BeginSampleStroke() override { ++begun; }
    void AddSamplePacket(const QVDPacket &p) override { samples.push_back(p.pressure); }
    void EndSampleStroke() override { ++ended; }
    // Halving makes a corrected pressure easy to tell from a raw one.
    void ApplyCorrection(QVDPacket &p) override { p.pressure /= 2; }
  } tracking;
  // The sample tool is not in the manager; the view reaches it through GetInputTool of the
  // tracking manager.
  tracking.input = &sample;
  CBrushTrackingMng::SetForTests(&tracking);
  f.view.OnLButtonDown(POINT{10, 20}, 0);
  QVDPacket a = Packet(11, 21), b = Packet(12, 22);
  a.pressure = 0.4;
  b.pressure = 0.8;
  f.Batch({a, b});
  f.view.OnLButtonUp(POINT{13, 23});
  // Taken out before the first ASSERT, which can leave the test early. The tracking object is on
  // the stack, and the process-wide pointer must not outlive it.
  CBrushTrackingMng::SetForTests(nullptr);
  EXPECT_EQ(tracking.begun, 1);
  EXPECT_EQ(tracking.ended, 1);
  EXPECT_EQ(tracking.samples, (std::vector<double>{0.8})) << "the drag packet after the press, uncorrected";
  ASSERT_EQ(sample.seen.size(), 2u);
  EXPECT_DOUBLE_EQ(sample.seen[1], 0.4);
}

// The batch of two gives a down and one drag at the press point, and the packet at 12,22 is
// dropped. The release then uses the cursor, which the view subclass holds at 5,6.
TEST(PageEditGesture, OnlyOneSampleReachesAToolWithoutPenPackets) {
  Fixture f;
  f.tool["PEN "]->packets = 0;
  f.view.OnLButtonDown(POINT{10, 20}, 0);
  f.Batch({Packet(11, 21), Packet(12, 22)});
  f.view.OnLButtonUp(POINT{13, 23});
  // Without packets the release comes at the cursor.
  EXPECT_EQ(f.Take(), (Log{"PEN  down 10,20", "PEN  drag 10,20", "PEN  up 5,6"}));
}

// In the first case a packet comes between press and release, and the view is idle again even
// before the button goes up. In the second the release follows the press directly. Each case has
// its own block, so that the first fixture is gone before the next one starts.
TEST(PageEditGesture, RefusedStartsAndClicksEndWithoutARelease) {
  {
    Fixture f;
    f.tool["PEN "]->canStart = 0;
    f.view.OnLButtonDown(POINT{10, 20}, 0);
    f.Batch({Packet(11, 21)});
    EXPECT_EQ(f.view.GetGestureState(), GESTURE_IDLE);
    f.view.OnLButtonUp(POINT{13, 23});
    EXPECT_TRUE(f.Take().empty());
  }
  {
    // A mouse click that the tool refuses ends at its press, with no release either.
    Fixture f;
    f.tool["PEN "]->canStart = 0;
    f.view.OnLButtonDown(POINT{10, 20}, 0);
    f.view.OnLButtonUp(POINT{10, 20});
    EXPECT_EQ(f.view.GetGestureState(), GESTURE_IDLE);
    EXPECT_TRUE(f.Take().empty());
  }
}

// A right drag needs no packet to start: the press gives the rdown and the first rdrag at once.
// Its position is the cursor's, so a press at 30,40 logs 5,6, and the test has to move the cursor
// before it sends the move.
TEST(PageEditGesture, RightDragRunsOnMovesAndLeavingEndsItWithoutARelease) {
  Fixture f;
  f.view.OnRButtonDown(POINT{30, 40}, 0);
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_RIGHT_DRAG);
  f.view.cursor = UCPoint(31, 41);
  f.view.OnMouseMove(POINT{31, 41});
  f.view.OnMouseLeave();
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_IDLE);
  EXPECT_EQ(f.Take(), (Log{"PEN  rdown 5,6", "PEN  rdrag 5,6", "PEN  rdrag 31,41", "PEN  leave"}));

  // A right release while a left stroke runs does nothing.
  winDriverSetMenuChooser([](HMENU, POINT, UINT) -> UINT {
    ADD_FAILURE() << "no menu during a left stroke";
    return 0;
  });
  f.view.OnLButtonDown(POINT{10, 20}, 0);
  f.Batch({Packet(11, 21)});
  // Drops the calls of the left press, so that the next Take shows only what the right release
  // causes.
  f.Take();
  f.view.OnRButtonUp(POINT{1, 1});
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_LEFT_DRAG);
  EXPECT_TRUE(f.Take().empty());
  winDriverSetMenuChooser(nullptr);
}

// A drag owns the pointer from its press to its release. When it goes elsewhere (another window takes
// it, Escape, a press whose release never came) the stroke ends there as its release would; a tool that
// asked for the pointer itself keeps it after the release.
TEST(PageEditGesture, ADragHoldsThePointerAndLosingItEndsTheStrokeAsItsRelease) {
  Fixture f;
  const HWND view = f.view;
  f.view.OnLButtonDown(POINT{10, 20}, 0);
  EXPECT_EQ(GetCapture(), view);
  f.view.OnMouseMove(POINT{11, 21});
  f.view.OnLButtonUp(POINT{12, 22});
  EXPECT_EQ(GetCapture(), nullptr) << "the release kept the pointer";
  EXPECT_EQ(f.Take(), (Log{"PEN  down 10,20", "PEN  drag 10,20", "PEN  drag 11,21", "PEN  up 11,21"}));

  // Stands at x 500, clear of the view's 400 pixels, and is there to take the capture away.
  const HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 500, 0, 50, 50, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_TRUE(other);
  // Each row names a way to lose the pointer, a captureless lambda that does it, and what the tool
  // hears afterwards. The list is empty where the stroke is over for good; the third row starts a
  // new stroke at 40,50, so the next move and release belong to that one.
  const struct {
    const char *what;
    void (*lose)(EditView &, HWND other);
    Log next;  // what the tool hears of the next move and release
  } losses[] = {
      {"another window takes the pointer", [](EditView &, HWND o) { SetCapture(o); }, {}},
      {"Escape", [](EditView &v, HWND) { v.OnKeyDown(VK_ESCAPE, 0); }, {}},
      {"a press whose release never came", [](EditView &v, HWND) { v.OnLButtonDown(POINT{40, 50}, 0); },
       {"PEN  down 40,50", "PEN  drag 40,50", "PEN  drag 41,51", "PEN  up 41,51"}},
  };
  for (const auto &loss : losses) {
    SCOPED_TRACE(loss.what);
    f.view.OnLButtonDown(POINT{10, 20}, 0);
    f.view.OnMouseMove(POINT{11, 21});
    f.Take();
    loss.lose(f.view, other);
    // The up comes with the loss itself, at 11,21, the last point the tool was told, before any
    // further move or release.
    EXPECT_EQ(f.Take(), (Log{"PEN  up 11,21"}));
    f.view.OnMouseMove(POINT{41, 51});
    f.view.OnLButtonUp(POINT{42, 52});
    EXPECT_EQ(f.Take(), loss.next);
    EXPECT_EQ(f.view.GetGestureState(), GESTURE_IDLE);
    // In the first row the other window still holds the capture here, which would carry over into
    // the next row.
    ReleaseCapture();
  }

  // A tool that took the pointer for what comes after its release (a shape it turns) keeps it.
  struct Holding : RecTool {
    using RecTool::RecTool;
    // Asks for the capture during its own press. The view has to tell this request from the
    // capture it takes for each drag, and gives back only its own at the release.
    void OnLButtonDown(const TOOL_EVENT &e) override {
      RecTool::OnLButtonDown(e);
      e.view->SetCapture(nullptr);
    }
  };
  auto *holding = new Holding("RECT", &f.log);
  f.tools.AddTool(holding);
  f.tools.SelectTool(holding);
  f.view.OnLButtonDown(POINT{10, 20}, 0);
  f.view.OnMouseMove(POINT{11, 21});
  f.view.OnLButtonUp(POINT{12, 22});
  EXPECT_EQ(GetCapture(), view) << "the view took the tool's pointer away";
  ReleaseCapture();
  DestroyWindow(other);
}

// The pen-down carries its packet, so down and drag follow at once and the state goes straight to
// dragging. The batch of two adds a drag for each packet. The pen-up at 53,63 is reported at
// 52,62, the last point dragged to.
TEST(PageEditGesture, PenMessagesDeliverPressAndReleaseAndTheMouseReleaseIsIgnored) {
  Fixture f;
  QVDPacket down = Packet(50, 60);
  LRESULT result = 0;
  // wParam holds the address of the packets and lParam their number. A result of 0 means that the
  // press was taken, and -1 that it was refused.
  f.view.DefProc(WM_QVD_PENDOWN, reinterpret_cast<WPARAM>(&down), 1, result);
  EXPECT_EQ(result, 0);
  f.view.OnLButtonUp(POINT{50, 60});  // the mouse's own release while the pen is down
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_LEFT_DRAG);
  QVDPacket batch[2] = {Packet(51, 61), Packet(52, 62)};
  f.view.DefProc(WM_QVD_PACKETS, reinterpret_cast<WPARAM>(batch), 2, result);
  QVDPacket up = Packet(53, 63);
  f.view.DefProc(WM_QVD_PENUP, reinterpret_cast<WPARAM>(&up), 1, result);
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_IDLE);
  EXPECT_EQ(f.Take(), (Log{"PEN  down 50,60", "PEN  drag 50,60", "PEN  drag 51,61", "PEN  drag 52,62",
                           "PEN  up 52,62"}));

  // A pen-down that is not a left press starts nothing.
  down.button = 1;
  f.view.DefProc(WM_QVD_PENDOWN, reinterpret_cast<WPARAM>(&down), 1, result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_IDLE);
}

// What a tool saw of each packet: the call, where, and the pen's readings.
struct PacketTool : RecTool {
  using RecTool::RecTool;
  std::vector<std::string> seen;
  // These three replace the logging of the base class, so strokes go to seen and not to the shared
  // log.
  void OnLButtonDown(const TOOL_EVENT &e) override { Keep("down", e); }
  void OnLButtonDrag(const TOOL_EVENT &e) override { Keep("drag", e); }
  void OnLButtonUp(const TOOL_EVENT &e) override { Keep("up", e); }
  // Pressure is kept to two decimals and the tilt to whole numbers, so tiny rounding differences
  // do not show in the comparison. A text longer than the buffer is cut.
  void Keep(const char *what, const TOOL_EVENT &e) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %d,%d p%.2f t%.0f/%.0f k%d/%d", what, e.window.x, e.window.y,
                  e.packet.pressure, e.packet.tiltDirection, e.packet.tiltAngle, e.packet.pointerKind,
                  e.packet.penKind);
    seen.push_back(text);
  }
};

// Without packets the mouse drives the stroke itself: the press gives down and drag at once, and
// each move one more drag. All of them carry pressure 1.00 and no tilt, and the click below gets
// the same three calls without a move.
TEST(PageEditGesture, AMouseDragGivesThePacketsOfAPenAtFullPressure) {
  Fixture f;
  auto *tool = new PacketTool("PNCL", &f.log);
  PacketTool &pen = *tool;
  f.tools.AddTool(tool);
  f.tools.SelectTool(tool);
  f.view.OnLButtonDown(POINT{10, 20}, 0);
  f.view.OnMouseMove(POINT{11, 21});
  f.view.OnMouseMove(POINT{14, 25});
  f.view.OnLButtonUp(POINT{14, 25});
  f.view.OnMouseMove(POINT{30, 30});  // after the release: no stroke
  EXPECT_EQ(pen.seen, (std::vector<std::string>{"down 10,20 p1.00 t0/0 k1/0", "drag 10,20 p1.00 t0/0 k1/0",
                                                "drag 11,21 p1.00 t0/0 k1/0", "drag 14,25 p1.00 t0/0 k1/0",
                                                "up 14,25 p1.00 t0/0 k1/0"}));
  // A click draws as a pen's tap does.
  pen.seen.clear();
  f.view.OnLButtonDown(POINT{40, 41}, 0);
  f.view.OnLButtonUp(POINT{40, 41});
  EXPECT_EQ(pen.seen, (std::vector<std::string>{"down 40,41 p1.00 t0/0 k1/0", "drag 40,41 p1.00 t0/0 k1/0",
                                                "up 40,41 p1.00 t0/0 k1/0"}));
}

// A tool that inks squares straight into the current layer and records the stroke's area as it ends.
struct InkTool : RecTool {
  using RecTool::RecTool;
  // Grows with each square to cover the whole stroke; the release uses it as the area to redraw
  // and to record.
  UCRect inked;
  void Ink(const TOOL_EVENT &e) {
    QVLayer *layer = e.view->GetPageDocument()->GetCurrentLayer();
    // A square 12 pixels wide about the point in page coordinates, since the layer's image is
    // drawn to and not the window.
    const UCRect r(e.page.x - 6, e.page.y - 6, e.page.x + 6, e.page.y + 6);
    UCVOffscreen *image = layer->GetOffscreenImage();
    // Held to the end of this method, so the image is unlocked again before the release refreshes
    // the view and records the stroke.
    UCVOffscreenAutoLock lock(image, 1);
    image->RectFill(r, 0, 0xFF000000u);
    inked.UnionRect(&r);
  }
  void OnLButtonDown(const TOOL_EVENT &e) override { Ink(e); }
  void OnLButtonDrag(const TOOL_EVENT &e) override { Ink(e); }
  // The last square goes in first, so that the area is complete when it is refreshed and recorded.
  // Recording once, at the release, makes the stroke a single step in the history, which the test
  // checks as position 1.
  void OnLButtonUp(const TOOL_EVENT &e) override {
    Ink(e);
    CPageViewRefresh refresh(e.view);
    refresh.Begin();
    refresh.AddRect(inked);
    refresh.Flush();
    CDoItemBitmapLayer::Record(e.view, e.view->GetPageDocument()->GetCurrentLayer(), inked, 0);
  }
};

// The page's first raster layer, shown first in a new view and never made current through it, takes a
// stroke that undo removes from the screen and redo puts back.
TEST(PageEditGesture, AStrokeOnTheFirstShownLayerLeavesTheScreenWithUndoAndComesBackWithRedo) {
  // An 8-bit layer is a gray tone as it is made.
  for (int bits : {1, 2, 8, 32}) {
    Fixture f;
    QVLayer *layer = f.page->CreateNewLayer(300, 400, bits, 600, "ink", QVKIND_RASTER_V3, 1);
    // Made current through the page and not through the view, which is the situation this test is
    // about.
    f.page->InsertLayer(layer, -1, 0);
    f.page->SetCurrentLayer(layer);
    auto *tool = new InkTool("PNCL", &f.log);
    f.tools.AddTool(tool);
    f.tools.SelectTool(tool);
    f.view.SetProgressiveRender(0);
    f.view.Update(0, nullptr);  // fitted to the page
    UCRect w;
    // The band of the page where the stroke will run, 100 by 20 page pixels, turned into window
    // pixels. The 12-pixel squares fit within its height.
    f.view.PageToWindowRect(w, UCRect(100, 190, 200, 210));
    // Handles the waiting messages first so that pending paints reach the surface, then counts the
    // dark pixels in the band and 4 pixels around it. Returns -1 if the window has no surface.
    auto dark = [&] {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      WinSurfacePixels s{};
      if (!winDriverSurface(f.view, &s)) return -1;
      int n = 0;
      for (int y = w.top - 4; y <= w.bottom + 4; ++y)
        for (int x = w.left - 4; x <= w.right + 4; ++x) {
          const uint32_t c = s.pixels[y * s.stride + x];
          // Compares the sum of the three channels with 330, which is a mean of 110: black counts
          // with 0, while a middle gray of 128 sums to 384 and does not.
          n += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 110;
        }
      return n;
    };
    const int before = dark();
    const int y = (w.top + w.bottom) / 2;
    f.view.OnLButtonDown(POINT{w.left, y}, 0);
    // Each move goes a tenth of the band, about 10 page pixels, which is less than the 12-pixel
    // square, so the squares join into one line. Multiplying before dividing keeps rounding from
    // adding up and ends the last move at the band's right edge.
    for (int i = 1; i <= 10; ++i) f.view.OnMouseMove(POINT{w.left + w.Width() * i / 10, y});
    f.view.OnLButtonUp(POINT{w.right, y});
    const int drawn = dark();
    // Checked with ASSERT because the comparisons after undo and redo prove nothing if no stroke
    // was visible to begin with.
    ASSERT_GT(drawn, before + 100) << bits << " bits: the stroke did not show";
    CDoManager *history = f.handler->GetDoManager();
    ASSERT_EQ(history->GetPosition(), 1) << bits;
    history->Undo(&f.view, 1);
    // Compared with the exact count from before the stroke, so even a few pixels left behind fail
    // the test.
    EXPECT_EQ(dark(), before) << bits << " bits: the stroke stayed after undo";
    history->Redo(&f.view, 1);
    EXPECT_EQ(dark(), drawn) << bits << " bits: the stroke did not come back with redo";
    // Saved as a file after the undo and redo, the page reads back with the stroke.
    UCTestFolder out;
    UCFilePath file = out.PathOf("saved.qpg");
    ASSERT_TRUE(f.page->OnSaveDocument(&file)) << bits;
    QVPageDocument back;
    ASSERT_TRUE(back.OnOpenDocument(file)) << bits;
    // Stays -1 if no layer named "ink" is read back, and becomes 0 if the layer is there without
    // an image, so the failure message tells the two apart.
    int ink = -1;
    for (int i = 0; i < back.GetLayerCount(); ++i) {
      QVLayer *l = back.GetLayer(i);
      if (std::strcmp(l->GetName().GetStr(), "ink") != 0) continue;
      // The stored image has to be decoded before the layer is asked for its pixels.
      l->DecodeStoredImage();
      UCVOffscreen *im = l->GetOffscreenImage();
      ink = 0;
      if (!im) continue;
      UCVOffscreenAutoLock lock(im, 0);
      for (int yy = 0; yy < im->GetHeight(); ++yy)
        for (int xx = 0; xx < im->GetWidth();) {
          int count = 0;
          const unsigned char *p = im->GetSpan(xx, yy, count);
          // Ends the row on an empty span; without it xx would not advance and the loop would not
          // end.
          if (count <= 0) break;
          // Turns a pixel count into bytes: 10 pixels of 32 bits are 40 bytes. A short span of
          // 1-bit pixels, say 5, would come to 0 bytes and is raised to 1.
          const int bytes = std::max(1, count * im->GetBitCount() / 8);
          // Counts the bytes that differ from the first one of their span, so an even background
          // adds nothing whatever its value. At 32 bits each nonzero fourth byte counts as well. A
          // null span adds nothing, but its pixels are still stepped over.
          if (p)
            for (int k = 0; k < bytes; ++k) ink += p[k] != p[0] || (bits == 32 && k % 4 == 3 && p[k]);
          xx += count;
        }
    }
    EXPECT_GT(ink, 20) << bits << " bits: the saved page lost the stroke";
  }
}

// The page's centre, in window pixels, less the view's centre.
POINT OffCentre(EditView &view) {
  // The rectangle 0,0,300,400 is the whole page as the fixture makes it.
  UCRect page, v;
  view.PageToWindowRect(page, UCRect(0, 0, 300, 400));
  view.GetViewRect(v, 1);
  // Each integer division can drop half a pixel, which the tolerance of 2 in the test leaves room
  // for.
  return POINT{(page.left + page.right) / 2 - (v.left + v.right) / 2, (page.top + page.bottom) / 2 - (v.top + v.bottom) / 2};
}

// A page opened from a file is fitted and then laid out again as its window settles: the layout keeps
// the fitted centre, not the page's corner kept before the fit.
TEST(PageEditView, AFittedPageStaysCentredWhenItsLayoutIsAppliedAgain) {
  Fixture f;
  f.view.Update(0, nullptr);
  POINT off = OffCentre(f.view);
  EXPECT_LE(std::abs(off.x), 2);
  EXPECT_LE(std::abs(off.y), 2);
  // Nothing changes between the fit and this call, so the page has to come out centred within the
  // same 2 pixels.
  f.view.ApplyLayout();
  off = OffCentre(f.view);
  EXPECT_LE(std::abs(off.x), 2) << "the layout moved the fitted page sideways";
  EXPECT_LE(std::abs(off.y), 2) << "the layout moved the fitted page up or down";
}

// The packet at 30,31 takes over the mouse drag, so the move to 50,50 is dropped and the release
// is reported at 30,31. In the second half the pen has the stroke from the start, and the mouse's
// press, move and late release add no calls.
TEST(PageEditGesture, TheTabletsPacketsWinOverTheMouse) {
  Fixture f;
  LRESULT result = 0;
  // Packets that come during a mouse drag take it over; the mouse's moves are then left out.
  f.view.OnLButtonDown(POINT{10, 20}, 0);
  f.view.OnMouseMove(POINT{11, 21});
  QVDPacket batch = Packet(30, 31);
  f.view.DefProc(WM_QVD_PACKETS, reinterpret_cast<WPARAM>(&batch), 1, result);
  f.view.OnMouseMove(POINT{50, 50});
  f.view.OnLButtonUp(POINT{50, 50});
  EXPECT_EQ(f.Take(), (Log{"PEN  down 10,20", "PEN  drag 10,20", "PEN  drag 11,21", "PEN  drag 30,31",
                           "PEN  up 30,31"}));
  // A pen brings its packets before the mouse messages made of it: those change nothing.
  QVDPacket down = Packet(60, 61), up = Packet(62, 63);
  f.view.DefProc(WM_QVD_PENDOWN, reinterpret_cast<WPARAM>(&down), 1, result);
  f.view.OnLButtonDown(POINT{60, 61}, 0);
  f.view.OnMouseMove(POINT{70, 70});
  batch = Packet(62, 63);
  f.view.DefProc(WM_QVD_PACKETS, reinterpret_cast<WPARAM>(&batch), 1, result);
  f.view.DefProc(WM_QVD_PENUP, reinterpret_cast<WPARAM>(&up), 1, result);
  f.view.OnLButtonUp(POINT{62, 63});
  EXPECT_EQ(f.Take(), (Log{"PEN  down 60,61", "PEN  drag 60,61", "PEN  drag 62,63", "PEN  up 62,63"}));
}

TEST(PageEditGesture, TheEraserEndDrawsWithTheEraserUntilTheStrokeEnds) {
  struct RecParam : CToolParam {
    Log *log = nullptr;
    int Suspend() override {
      log->push_back("PEN  suspend");
      return 1;
    }
    int Resume() override {
      log->push_back("PEN  resume");
      return 1;
    }
  } param;
  // Declared after param, so the fixture and the tool that holds its address are gone before param
  // is destroyed.
  Fixture f;
  param.log = &f.log;
  f.tool["PEN "]->SetParam(&param);
  f.view.OnLButtonDown(POINT{10, 10}, 0);
  // Only the packet tells which end of the pen is in use. As the press waits for it, the tools are
  // swapped before the down goes out, and the eraser gets the stroke from its first point, 10,10.
  f.Batch({Packet(11, 11, QVD_POINTER_ERASER)});
  f.view.OnLButtonUp(POINT{12, 12});
  // The current tool is only suspended meanwhile, never deactivated.
  EXPECT_EQ(f.Take(), (Log{"PEN  suspend", "ERAS act", "ERAS down 10,10", "ERAS drag 10,10", "ERAS up 10,10",
                           "ERAS deact", "PEN  resume"}));
  EXPECT_EQ(f.tools.GetCurrentTool(), f.tool["PEN "]);
  // Zero means that no temporary tool is shown any more; the eraser's display ends with the
  // stroke.
  EXPECT_EQ(CPageEditView::GetShownTemporaryTool(), 0u);
}

// Of the first batch one sample, 11,11, goes to the control, and 12,12 is dropped. The next batch
// brings 13,13, which the control answers with 1. The release is given at the cursor's 5,6 and not
// at 14,14, and the tool hears nothing of the whole drag.
TEST(PageEditGesture, AControlDragTakesTheSamplesUntilItsMoveAnswersAndItsReleaseRestartsTheOutline) {
  // Timers now follow the clock the test moves, so the outline timer can be made due without
  // waiting.
  winDriverUseTestClock(true);
  Fixture f;
  ControlLog controls;
  auto *c = new RecordingControl(&controls, "c");
  c->takesPress = 1;
  f.view.SetControlLayer(PAGEVIEW_CONTROL_RULER_MANIPULATOR, c);
  // With a selection there is an outline whose timer can run again after the drag.
  f.view.selection = 1;
  f.view.OnLButtonDown(POINT{10, 10}, 0);
  EXPECT_EQ(f.view.IsControlDrag(), 1);
  controls.calls.clear();
  f.Batch({Packet(11, 11), Packet(12, 12)});  // one sample only, the control's move does not answer 1
  c->takesDrag = 1;
  f.Batch({Packet(13, 13)});
  f.view.OnLButtonUp(POINT{14, 14});
  EXPECT_EQ(f.view.IsControlDrag(), 0);
  EXPECT_EQ(f.view.GetGestureState(), GESTURE_IDLE);
  std::vector<std::string> moves;
  // Keeps the calls that start with "c drag"; rfind from position 0 matches at the beginning only.
  for (const auto &call : controls.calls)
    if (call.rfind("c drag", 0) == 0) moves.push_back(call);
  // Converts through the view's own ControlPoint, so the expected text follows however the view
  // maps window points for its controls.
  auto at = [&](int x, int y) {
    const UCPoint p = f.view.ControlPoint(UCPoint(x, y));
    return std::to_string(p.x) + "," + std::to_string(p.y);
  };
  EXPECT_EQ(moves, (std::vector<std::string>{"c drag " + at(11, 11), "c drag " + at(13, 13)}));
  EXPECT_EQ(controls.calls.back(), "c release " + at(5, 6));
  EXPECT_TRUE(f.Take().empty());
  // The selection outline timer runs again.
  winDriverAdvanceClock(400);
  // Takes the timer messages off the queue without dispatching them and looks for the outline's id
  // among them, since other timers may be due too.
  MSG m;
  bool outline = false;
  while (PeekMessageA(&m, f.view, WM_TIMER, WM_TIMER, PM_REMOVE)) outline |= m.wParam == PAGEVIEW_TIMER_SELECTION;
  EXPECT_TRUE(outline);
  winDriverUseTestClock(false);
}

// Two zoom steps and a scroll bring a single notice, sent from a timer. Nothing is logged until
// the clock has moved by 20 and the timer messages are dispatched. The Take at the start drops
// whatever the setup logged.
TEST(PageEditGesture, TheToolHearsOnceOfAZoomAndAScrollAfterTheyEnd) {
  winDriverUseTestClock(true);
  Fixture f;
  f.Take();
  f.view.ZoomStep(1, nullptr);
  f.view.ZoomStep(1, nullptr);
  f.view.ScrollBy(20, 10, 1, 1);
  EXPECT_TRUE(f.Take().empty()) << "not while it changes";
  winDriverAdvanceClock(20);
  MSG m;
  while (PeekMessageA(&m, f.view, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(f.Take(), (std::vector<std::string>{"PEN  view changed"}));
  winDriverUseTestClock(false);
}

TEST(PageEditKeys, ArrowKeysReachTheControlsOnlyWhereTheViewPassesThemOn) {
  Fixture f;
  // Lets the base class route the arrows, which is what takes them on to the controls.
  f.view.handlerArrows = 1;
  ControlLog controls;
  auto *c = new RecordingControl(&controls, "c");
  c->takesKey = 1;
  f.view.SetControlLayer(PAGEVIEW_CONTROL_FILTER, c);
  f.view.OnKeyDown(VK_LEFT, 0);
  f.view.OnKeyUp(VK_LEFT, 0);
  f.view.keys = {{VK_CONTROL, 1}};
  f.view.OnKeyDown(VK_RIGHT, 0);
  f.view.keys.clear();
  f.tools.SelectTool(f.tool["LYMV"]);
  f.view.OnKeyDown(VK_DOWN, 0);
  f.tools.SelectTool(f.tool["PEN "]);
  f.view.OnKeyDown('W', 0);
  std::vector<std::string> keys;
  for (const std::string &call : controls.calls)
    if (call.rfind("c key", 0) == 0) keys.push_back(call);
  // 37 is VK_LEFT, followed by 1 for the press and 0 for the release. The arrow with Ctrl, the
  // arrow under LYMV and the letter W do not get to the control.
  EXPECT_EQ(keys, (std::vector<std::string>{"c key 37,1", "c key 37,0"}));
}

TEST(PageEditTool, TheEffectiveToolFollowsKeysAndButtons) {
  // A row gives the current tool, the keys held, the button word and whether the tool allows
  // colour picking, then the tool expected in effect. The temporary flag is 1 in the rows where
  // that tool is not the current one. Ctrl alone turns PEN into SLOB, but with Z, Y or Alt also
  // down PEN stays. Bits 2 and 7 of the button word give SPUI, bit 3 does not, and bit 2 does
  // nothing if colour picking is off.
  struct Case {
    const char *current;
    std::map<int, int> keys;
    uint32_t padmote;
    int colorPick;
    const char *expected;
    int temporary;
  } cases[] = {
      {"PEN ", {{VK_SPACE, 1}, {VK_SHIFT, 1}}, 0, 0, "ROT ", 1},
      {"PEN ", {{VK_SPACE, 1}, {VK_CONTROL, 1}}, 0, 0, "ZOOM", 1},
      {"PEN ", {{VK_SPACE, 1}}, 0, 0, "HAND", 1},
      {"PEN ", {{VK_CONTROL, 1}}, 0, 0, "SLOB", 1},
      {"ERAS", {{VK_CONTROL, 1}}, 0, 0, "SLOB", 1},
      {"PEN ", {{VK_CONTROL, 1}, {'Z', 1}}, 0, 0, "PEN ", 0},
      {"PEN ", {{VK_CONTROL, 1}, {'Y', 1}}, 0, 0, "PEN ", 0},
      {"HAND", {{VK_CONTROL, 1}}, 0, 0, "HAND", 0},
      {"PEN ", {{VK_CONTROL, 1}, {VK_MENU, 1}}, 0, 0, "PEN ", 0},
      {"LYMV", {{VK_MENU, 1}}, 0, 0, "SLLY", 1},
      {"SLLY", {{VK_MENU, 1}}, 0, 0, "LYMV", 1},
      {"SPUI", {{VK_CONTROL, 1}}, 0, 0, "LYMV", 1},
      {"PEN ", {}, 1u << 2, 1, "SPUI", 1},
      {"PEN ", {}, 1u << 7, 1, "SPUI", 1},
      {"PEN ", {}, 1u << 3, 1, "PEN ", 0},
      {"PEN ", {}, 1u << 2, 0, "PEN ", 0},
  };
  for (const Case &k : cases) {
    Fixture f(k.current);
    SCOPED_TRACE(std::string(k.current) + " -> " + k.expected);
    f.view.keys = k.keys;
    f.view.padmote = k.padmote;
    f.tool[k.current]->colorPick = k.colorPick;
    // Starts at a value no row expects, so a flag that is not written fails the comparison.
    int temporary = -1;
    CTool *t = f.view.GetActiveTool(&temporary);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Id(t->GetKindId()), k.expected);
    EXPECT_EQ(temporary, k.temporary);
  }
}

// Checks which rule wins where several could apply. The steps share one fixture, so keys and
// capture are cleared before the next rule is tried.
TEST(PageEditTool, CaptureTransformForcedAndTrackingToolsTakeOver) {
  Fixture f;
  // Ctrl+Alt hands a tool that allows it to the special tool, which takes the gesture.
  f.tool["PEN "]->brushResize = 1;
  f.view.keys = {{VK_CONTROL, 1}, {VK_MENU, 1}};
  EXPECT_EQ(f.view.GetActiveTool(nullptr), &f.tools.GetSpecialTool());
  // The special tool keeps in operand the tool it was called for, here the one whose brush it
  // resizes.
  EXPECT_EQ(f.tools.GetSpecialTool().operand, f.tool["PEN "]);
  f.view.keys.clear();
  EXPECT_EQ(f.view.GetActiveTool(nullptr), f.tool["PEN "]);
  // While the view holds the capture, keys change nothing.
  f.view.keys = {{VK_SPACE, 1}};
  f.view.capture = 1;
  EXPECT_EQ(f.view.GetActiveTool(nullptr), f.tool["PEN "]);
  f.view.capture = 0;
  // A running temporary tool (the guide tool here) takes all input.
  f.tools.BeginGuideTool();
  f.view.keys.clear();
  // The guide tool has to be ended again, or it would take the input of the steps that follow.
  EXPECT_EQ(f.view.GetActiveTool(nullptr), f.tools.GetGuideTool());
  f.tools.EndGuideTool();

  struct Tracking : CBrushTrackingMng {
    CTool *working = nullptr;
    int IsTrackingToolCurrent() override { return 1; }
    CTool *GetInputTool() override { return working; }
  } tracking;
  CBrushTrackingMng::SetForTests(&tracking);
  int temporary = 0;
  // With tracking on but no input tool the current tool stays in effect, yet it is reported as
  // temporary.
  EXPECT_EQ(f.view.GetActiveTool(&temporary), f.tool["PEN "]);
  EXPECT_EQ(temporary, 1);
  tracking.working = f.tool["BRTS"];
  EXPECT_EQ(f.view.GetActiveTool(nullptr), f.tool["BRTS"]);
  f.view.keys = {{VK_SPACE, 1}, {VK_SHIFT, 1}};
  // Keys held for a temporary tool win even over the input tool of the tracking manager.
  EXPECT_EQ(f.view.GetActiveTool(nullptr), f.tool["ROT "]);
  CBrushTrackingMng::SetForTests(nullptr);
}

TEST(PageEditTool, TemporaryToolsAreSwappedInOrderAndTheWheelGoesToTheCurrentToolUnderCapture) {
  Fixture f;
  f.view.keys = {{VK_SPACE, 1}};
  // GetTool carries out the change, with the matching Activate and Deactivate calls. Going from
  // HAND to ZOOM ends the first before it starts the second, and letting go of the keys ends ZOOM.
  // PEN logs nothing, since it stays the current tool throughout.
  f.view.GetTool(nullptr);
  f.view.GetTool(nullptr);  // the same stand-in again changes nothing
  f.view.keys = {{VK_SPACE, 1}, {VK_CONTROL, 1}};
  f.view.GetTool(nullptr);
  f.view.keys.clear();
  f.view.GetTool(nullptr);
  EXPECT_EQ(f.Take(), (Log{"HAND act", "HAND deact", "ZOOM act", "ZOOM deact"}));

  f.view.keys = {{VK_SPACE, 1}};
  f.view.capture = 1;
  // Space is still held, which would choose HAND, but under capture the turn goes to PEN.
  f.view.OnMouseWheel(POINT{1, 1}, -2, 0, 0, 0, 1);
  EXPECT_EQ(f.Take(), (Log{"PEN  wheel -2"}));
}

TEST(PageEditKeys, StrokesSwallowKeysAndRulerShortcutsAndArrowsAreRouted) {
  Fixture f;
  CAccelerator shortcuts;
  // Binds five letters to command ids, so the ruler codes are found through the shortcut set and
  // not through fixed letters. The codes do not follow the ids: 46001 to 46005 give 12, 13, 11, 10
  // and 9.
  for (auto [id, key] : {std::pair{46001, 'Z'}, {46002, 'X'}, {46003, 'S'}, {46004, 'A'}, {46005, 'Q'}})
    shortcuts.AddItem(0, id, static_cast<uint16_t>(key), 0);
  f.view.shortcuts = &shortcuts;

  f.view.OnLButtonDown(POINT{10, 10}, 0);
  f.Batch({Packet(10, 10)});
  f.Take();
  // The stroke is still running, so the shortcut is swallowed although Z is bound.
  f.view.OnKeyDown('Z', 0);
  EXPECT_TRUE(f.view.rulerCodes.empty());
  f.view.OnLButtonUp(POINT{10, 10});
  f.Take();
  f.view.OnKeyUp('W', 0);  // a release whose press was swallowed never reaches the tool
  EXPECT_TRUE(f.Take().empty());

  for (int key : {'Z', 'X', 'S', 'A', 'Q'}) f.view.OnKeyDown(key, 0);
  EXPECT_EQ(f.view.rulerCodes, (std::vector<int>{12, 13, 11, 10, 9}));
  f.view.OnKeyDown('W', 0);
  // 87 is the code of 'W'. It is not in the shortcut set, so it goes on to the tool.
  EXPECT_EQ(f.Take(), (Log{"PEN  key 87"}));
  f.view.OnKeyUp('W', 0);
  EXPECT_EQ(f.Take(), (Log{"PEN  keyup 87"}));

  f.view.OnKeyDown(VK_LEFT, 0);
  f.view.keys = {{VK_CONTROL, 1}};
  f.view.OnKeyDown(VK_RIGHT, 0);
  f.view.keys = {{VK_MENU, 1}};
  f.view.OnKeyDown(VK_UP, 0);
  f.view.keys.clear();
  f.tools.SelectTool(f.tool["LYMV"]);
  f.view.OnKeyDown(VK_DOWN, 0);
  f.tools.SelectTool(f.tool["PEN "]);
  // Of the four arrows just the first is routed: Ctrl, Alt and the LYMV tool each keep one back.
  EXPECT_EQ(f.view.arrows, (std::vector<int>{VK_LEFT}));

  // An open inline text window takes the keys itself.
  CPageEditView::SetInlineTextWindow(f.view);
  f.view.rulerCodes.clear();
  f.view.OnKeyDown(VK_LEFT, 0);
  f.view.OnKeyDown('Z', 0);
  // The count is still 1 from the first arrow above, so the new one was not routed.
  EXPECT_EQ(f.view.arrows.size(), 1u);
  EXPECT_TRUE(f.view.rulerCodes.empty());
}

// The desktop's input method composes on a page only while a text is open on it: otherwise its keys,
// whatever the input method's state, come as keys and choose tools. A page made while a text is open
// composes at once.
TEST(PageEditKeys, APageComposesOnlyWhileATextIsOpen) {
  Fixture f;
  CPageEditView::SetInlineTextWindow(nullptr);
  EXPECT_EQ(ImmGetContext(f.view), nullptr) << "a page without an open text composes";
  CPageEditView::SetInlineTextWindow(f.view);
  EXPECT_NE(ImmGetContext(f.view), nullptr) << "the page of the open text takes no composition";
  {
    // A second view with neither handler nor tools, made while the text is open. Ending the text
    // below has to reach both this view and the first one.
    EditView other;
    const RECT r{0, 0, 100, 100};
    other.Create(nullptr, &r);
    EXPECT_NE(ImmGetContext(other), nullptr) << "a page made while the text is open";
    CPageEditView::SetInlineTextWindow(nullptr);
    EXPECT_EQ(ImmGetContext(other), nullptr);
    ::DestroyWindow(other);
  }
  EXPECT_EQ(ImmGetContext(f.view), nullptr) << "the editing ended, the page still composes";
}

TEST(PageEditMenus, TheRightClickShowsTheMenuOfThePageState) {
  // A page without a selection shows a menu of 13 rows, one with a selection 25, and one with a
  // text open 9. If the tool answers the question itself, no menu appears and no command may
  // follow.
  struct Case {
    int selection, inlineText, toolTakes;
    int items;  // top-level rows of the menu shown; 0 none
  } cases[] = {{0, 0, 0, 13}, {1, 0, 0, 25}, {1, 1, 0, 9}, {1, 0, 1, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.items);
    Fixture f;
    f.view.selection = k.selection;
    f.tool["PEN "]->contextMenu = k.toolTakes;
    if (k.inlineText) CPageEditView::SetInlineTextWindow(f.view);
    int shown = 0;
    // Called in place of the user's choice: it counts the rows and picks 40100. It refers to the
    // local shown, so it has to be removed before this round ends.
    winDriverSetMenuChooser([&shown](HMENU menu, POINT, UINT) -> UINT {
      shown = GetMenuItemCount(menu);
      return 40100;
    });
    f.view.OnRButtonDown(POINT{20, 20}, 0);
    f.view.OnRButtonUp(POINT{20, 20});
    winDriverSetMenuChooser(nullptr);
    EXPECT_EQ(shown, k.items);
    MSG m;
    // The chosen id arrives as a WM_COMMAND at the view, which the fixture made the menu's owner.
    const bool command = PeekMessageA(&m, f.view, WM_COMMAND, WM_COMMAND, PM_REMOVE);
    EXPECT_EQ(command, k.items != 0);
    if (command) {
      EXPECT_EQ(LOWORD(m.wParam), 40100);
    }
  }
}

TEST(PageEditDrop, ShellDropsImportTheFirstImageOrOpenEveryDocument) {
  const std::string dir = ::testing::TempDir();
  // Makes an empty file and returns its path. Empty is enough, because the view subclass only
  // notes the names and reads nothing.
  auto touch = [&dir](const char *name) {
    const std::string path = dir + name;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file) std::fclose(file);
    return path;
  };
  const std::string a = touch("a.png"), b = touch("b.png"), story = touch("s.qst"), page = touch("p.qpg");
  // Two images import just the first, and two documents both open. A modal state or the handler's
  // edit mode turns the drop away without a message. A missing file, or a path of 301 characters,
  // longer than the 260 of MAX_PATH, brings one message box.
  struct Case {
    std::vector<std::string> paths;
    int modal, editMode;
    std::vector<std::string> imported, opened;
    int alert;
  } cases[] = {
      {{a, b}, 0, 0, {"a.png"}, {}, 0},
      {{story, page}, 0, 0, {}, {"s.qst", "p.qpg"}, 0},
      {{a}, 1, 0, {}, {}, 0},
      {{a}, 0, 1, {}, {}, 0},
      {{dir + "missing.qpg"}, 0, 0, {}, {}, 1},
      {{"/" + std::string(300, 'x')}, 0, 0, {}, {}, 1},
  };
  // Its one module reads "png", which lets a dropped a.png count as an image. It serves every
  // case, so each fixture borrows it and lets go at the end of its round.
  QVFPIManager plugins;
  plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}));
  for (const Case &k : cases) {
    SCOPED_TRACE(k.paths[0].substr(0, 40));
    Fixture f;
    f.main->m_fpiManager = &plugins;
    f.view.modal = k.modal;
    f.handler->SetEditMode(k.editMode);
    // The list of message boxes is shared, so those of the previous case would be counted again.
    winDriverClearMessageBoxes();
    // The pointers lead into the strings of the case, which stay unchanged while the drop is
    // posted.
    std::vector<const char *> list;
    for (const auto &p : k.paths) list.push_back(p.c_str());
    ASSERT_TRUE(winDriverPostDropFiles(f.view, list.data(), static_cast<int>(list.size()), POINT{3, 4}));
    MSG m;
    while (PeekMessageA(&m, f.view, WM_DROPFILES, WM_DROPFILES, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_EQ(f.view.imported, k.imported);
    EXPECT_EQ(f.view.opened, k.opened);
    EXPECT_EQ(static_cast<int>(winDriverMessageBoxes().size()), k.alert);
    f.main->m_fpiManager = nullptr;
  }
}

TEST(PageEditDrop, PaletteItemsAreTakenByKindAndATonePlacedWithShiftSwaps) {
  Fixture f;
  MaterialTree tree;
  QVFPIManager plugins;
  plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}));
  f.main->m_fpiManager = &plugins;
  tree.Material("layer", MATERIAL_KIND_LAYER, "Layer", "l.qra", QVKIND_RASTER_V3);
  tree.Material("page", MATERIAL_KIND_PAGE, "Page", "p.qpg");
  tree.Material("other", MATERIAL_KIND_PAGE_FILE, "Other", "o.qpg");
  tree.Tone("t.tne", "Dots");
  tree.File("i.png");
  CBrowseItem tone(tree.Path("t.tne")), image(tree.Path("i.png"));
  CBrowseItem layerItem(tree.Path("layer")), pageItem(tree.Path("page")), otherItem(tree.Path("other"));
  // The favourite tone strip is asked for the tone pressed in it.
  CEasyFavoriteToneViewObject noTone;
  {
    CItemLink favourites(ITEMLINK_TONE_FAVORITE, 1);
    favourites.Append(&tone, 0);
  }
  CEasyFavoriteToneViewObject strip;
  // The press picks the tone under the point; the ASSERT makes sure that the strip really has one
  // before it serves as a drag source.
  strip.OnLButtonDown(POINT{15, 15}, 0);
  ASSERT_NE(strip.GetDraggedTone(), nullptr);
  HCURSOR no = LoadCursorA(nullptr, IDC_NO);
  // The kind tells the view what the untyped source points at, so the two have to match: here 1
  // and 6 go with a palette item and 5 with the tone strip. Kind 1 takes tones, images, layers and
  // pages but not the "other" item, 6 takes the tone but not the layer, and 2 takes nothing.
  struct Case {
    int kind;
    void *source;
    bool accepted;
  } cases[] = {{1, &tone, true},      {1, &image, true},       {1, &layerItem, true}, {1, &pageItem, true},
               {1, &otherItem, false}, {5, &strip, true},       {5, &noTone, false},   {6, &tone, true},
               {6, &layerItem, false}, {2, &tone, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.kind);
    f.view.DragOver(k.kind, CDropServer::kOver, UCPoint(1, 1), nullptr, k.source);
    // Acceptance is read from the cursor, as a refused drag shows the "no" sign.
    EXPECT_EQ(GetCursor() != no, k.accepted);
  }
  // A page material is refused while the view has a target layer.
  QVLayer *l = f.page->CreateNewLayer(0, 0, 8, 600, "layer", 0x101, 0);
  f.page->InsertLayer(l, -1, 0);
  f.view.SetTargetLayer(l);
  f.view.DragOver(1, CDropServer::kOver, UCPoint(1, 1), nullptr, &pageItem);
  EXPECT_EQ(GetCursor(), no);
  EXPECT_EQ(f.view.Drop(2, UCPoint(1, 1), nullptr, &tone), 0);
  // Edit mode refuses the image both as a drag and as a drop, with the same arguments that are
  // accepted once it is switched off.
  f.handler->SetEditMode(1);
  EXPECT_EQ(f.view.Drop(1, UCPoint(1, 1), nullptr, &image), 0);
  EXPECT_EQ(f.view.DragOver(1, CDropServer::kOver, UCPoint(1, 1), nullptr, &image), 0);
  f.handler->SetEditMode(0);
  EXPECT_EQ(f.view.Drop(1, UCPoint(1, 1), nullptr, &image), 1);
  EXPECT_EQ(f.view.Drop(1, UCPoint(1, 1), nullptr, &tone), 1);
  // A tone dropped before this adds a layer. With a current layer and Shift held, the same drop
  // swaps the tone instead, while the tone from the strip still adds a layer. The expected list
  // below shows the four results in that order.
  f.page->SetCurrentLayer(l);
  f.view.keys = {{VK_SHIFT, 1}};
  EXPECT_EQ(f.view.Drop(1, UCPoint(1, 1), nullptr, &tone), 1);
  EXPECT_EQ(f.view.Drop(5, UCPoint(1, 1), nullptr, &strip), 1);
  EXPECT_EQ(f.view.imported, (std::vector<std::string>{"i.png", "tone layer", "swap", "tone layer"}));
  // plugins is declared after the fixture and so is destroyed first; the pointer must not be left
  // in place.
  f.main->m_fpiManager = nullptr;
}

}  // namespace

namespace {

// The offset is one pixel in the direction of the key, with y growing downwards, and ten with
// Shift: Right with Shift gives 10,0. A key that is not an arrow answers 0.
TEST(PageEditKeys, ArrowKeysMoveTheSelectionByOneOrTenPixels) {
  Fixture f;
  struct Case {
    int key, shift;
    UCPoint offset;
  } cases[] = {{VK_LEFT, 0, UCPoint(-1, 0)},
               {VK_RIGHT, 1, UCPoint(10, 0)},
               {VK_UP, 0, UCPoint(0, -1)},
               {VK_DOWN, 1, UCPoint(0, 10)}};
  for (const Case &k : cases) {
    UCPoint offset;
    EXPECT_EQ(f.handler->GetArrowKeyOffset(k.key, k.shift, 0, &offset), 1);
    EXPECT_EQ(offset, k.offset);
  }
  UCPoint none;
  EXPECT_EQ(f.handler->GetArrowKeyOffset('A', 0, 0, &none), 0);
  // Without a selection the keys are not taken.
  uint32_t flags = 1;
  // The flags start at 1, so the 0 checked next has to come from this call, even though the key is
  // refused.
  EXPECT_EQ(f.handler->HandleArrowKey(&f.view, VK_LEFT, 1, &flags), 0);
  EXPECT_EQ(flags, 0u);
}

}  // namespace
