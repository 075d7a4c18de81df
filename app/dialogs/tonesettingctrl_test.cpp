/*
 * Drives a real tone setting control inside a visible host window and checks what reaches three
 * places: the tone, the layer and the owner. Input goes in as window messages through Type,
 * Choose, Click and Command. The results are read from the tone, from the layer's count of
 * disposed work data and from g_codes, which the host fills with the posted notifications. Those
 * notifications wait in the message queue, so a test calls Pump before it reads g_codes, and
 * before it clears them to start a new count. After changing the tone directly, a test calls
 * SetToneLayer again to bring the new values into the controls.
 */
#include "app/dialogs/tonesettingctrl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/testsupport/menuchoice.h"
#include "app/dialogs/tonechildctrls.h"
#include "app/dialogs/tonepanes.h"
#include "app/tools/layermovemode.h"
#include "app/tools/layermovetool.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvimageconvert.h"
#include "app/tools/qvfpimanager.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/tones/qvtonelayer.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windriver.h"

namespace tonesettingctrl_test {

// What the control posted to its owner.
std::vector<int> g_codes;

// Records the wParam code and leaves the message to the default handler. The codes are kept in
// order of arrival and with repeats, so comparing the whole vector also catches a notification
// sent twice.
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == TONESETTING_NOTIFY) g_codes.push_back(static_cast<int>(w));
  return DefWindowProcA(h, m, w, l);
}

// Counts the requests to drop the layer's rendered data and still carries them out. The difference
// of two readings tells how many edits asked for a redraw.
class CountingToneLayer : public QVToneLayer {
 public:
  void DisposeWorkData() override {
    ++disposed;
    QVToneLayer::DisposeWorkData();
  }
  int disposed = 0;
};

// Empties the thread's queue and returns, since PeekMessageA does not wait when nothing is left.
// The null window takes in messages for the host, the control and the panes alike.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Sent, not posted: the handler has finished when this returns, so the tone can be read at once.
// Only the codes posted to the owner need a Pump.
void Command(HWND d, int id, int code) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// The notification is sent explicitly after the text is in place, so the handler reads the new
// text. Sending the same value again is harmless to the counts, because an unchanged value makes
// no change.
void Type(HWND d, int id, const char *text) {
  SetDlgItemTextA(d, id, text);
  Command(d, id, EN_CHANGE);
}

// Picks the item by its data, not its position, so the tests do not depend on the order of a list.
// CB_SETCURSEL raises no notification of its own, hence the CBN_SELCHANGE afterwards. When no item
// carries the data, the selection stays and the notification still goes out.
void Choose(HWND d, int id, intptr_t data) {
  HWND list = GetDlgItem(d, id);
  const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) SendMessageA(list, CB_SETCURSEL, i, 0);
  Command(d, id, CBN_SELCHANGE);
}

// CheckDlgButton only sets the mark; BN_CLICKED has to follow by hand, after the mark, as it would
// with a real click on an automatic check box.
void Click(HWND d, int id, int check) {
  CheckDlgButton(d, id, check ? BST_CHECKED : BST_UNCHECKED);
  Command(d, id, BN_CLICKED);
}

int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }
// IsWindowVisible also asks the parents, so a pane counts as visible only while the host and the
// control are shown. That is why the host has WS_VISIBLE and Make calls ShowWindow.
int Visible(HWND h) { return IsWindowVisible(h) ? 1 : 0; }
int WidthOf(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r.right - r.left;
}

// The order of the members matters. The control is declared last and holds plain pointers to the
// layer and to root, so it is destroyed before them; root is initialised from folder and must
// follow it.
class ToneSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test runs this set-up, while the virtual memory is reached through a global function
    // and may already exist from an earlier test.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    AddProgramTexts();
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "QvToneSettingHost";
    // From the second test in a process on this call fails, because the class is already
    // registered. The result is ignored since the earlier registration has the same window
    // procedure.
    RegisterClassA(&wc);
    host = CreateWindowExA(0, "QvToneSettingHost", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 500, nullptr,
                           nullptr, nullptr, nullptr);
    g_codes.clear();
    layer.Create(400, 400, 8, 600, "T");
    // The templates are the resource library's, as in the program.
    before = ucwSetInstanceHandle(qvResGetModule());
  }
  // The control goes first, while its host window still exists, and the instance handle that
  // supplied its templates is put back after that. The recorded message boxes are shared between
  // tests and must not leak into the next one.
  void TearDown() override {
    control.reset();
    ucwSetInstanceHandle(before);
    DestroyWindow(host);
    winDriverClearMessageBoxes();
  }
  // The settings folder is set before Create, so the control works with the test's own folder from
  // the start. Variant 0 takes template 348; any other value takes 1185, the one used for the
  // description test. A second call replaces the first control.
  CWToneSettingCtrl &Make(int variant = 0) {
    control = std::make_unique<CWToneSettingCtrl>(variant);
    control->SetSettingsFolder(&root);
    EXPECT_TRUE(control->Create(static_cast<UCWMessageLoop *>(nullptr), host));
    ShowWindow(*control, SW_SHOW);
    return *control;
  }
  // Puts stored settings in place for a control made afterwards; call it before Make.
  void StorePreview(int shown, int scale) {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\ToneCtrl", UCRegKey::kWrite));
    reg.SetValue(shown, "DlgPreview");
    reg.SetValue(scale, "PreviewScale");
  }
  QVTone &Tone() { return layer.GetTone(); }
  // Usable only after Make, as the panes belong to the control.
  HWND Point() { return *control->GetPointPane(); }
  HWND Pattern() { return *control->GetPatternPane(); }

  QVTestMain main;
  UCTestFolder folder;
  UCFilePath root = folder.PathOf();
  HWND host = nullptr;
  HINSTANCE before = nullptr;
  CountingToneLayer layer;
  std::unique_ptr<CWToneSettingCtrl> control;
};

TEST_F(ToneSetting, TheKindChoosesThePaneTheKindListAndTheChild) {
  struct Case {
    int kind, patternPane, listed, child;  // child: 0 line, 1 gradation, 2 image, 3 mosaic, -1 none
  } cases[] = {{1, 0, 3, 0}, {2, 0, 3, 1}, {3, 0, 3, 2}, {4, 1, 0, -1}, {5, 1, 0, -1}, {6, 0, 1, 3}, {7, 0, 1, -1}};
  CWToneSettingCtrl &c = Make();
  for (const Case &k : cases) {
    SCOPED_TRACE(k.kind);
    Tone().SetToneType(k.kind);
    c.SetToneLayer(&layer);
    EXPECT_EQ(Visible(Pattern()), k.patternPane);
    EXPECT_EQ(Visible(Point()), 1 - k.patternPane);
    // A pattern tone has no kind list and no child to look at, so the 0 and -1 in its rows are
    // placeholders that are not checked.
    if (k.patternPane) continue;
    HWND kinds = GetDlgItem(Point(), CWPointToneCtrl::kKind);
    EXPECT_EQ(SendMessageA(kinds, CB_GETCOUNT, 0, 0), k.listed);
    const LRESULT at = SendMessageA(kinds, CB_GETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageA(kinds, CB_GETITEMDATA, static_cast<WPARAM>(at), 0), k.kind);
    CWToneChildCtrl *shown = c.GetPointPane()->GetShownChild();
    EXPECT_EQ(shown, k.child < 0 ? nullptr : c.GetPointPane()->GetChild(k.child));
    // All four children are looked at, not just the expected one, so a child left visible by the
    // previous kind is noticed.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Visible(*c.GetPointPane()->GetChild(i)), i == k.child ? 1 : 0) << i;
    // Only the halftone kinds have a preview to show.
    EXPECT_EQ(Enabled(Point(), CWPointToneCtrl::kPreviewCheck), k.kind != 6 && k.kind != 7);
  }
  // A halftone switches to a gradation from the list: the gradation child shows and the owner hears of it.
  Tone().SetToneType(1);
  c.SetToneLayer(&layer);
  // Drains what the loop above posted; otherwise those codes would be counted as results of the
  // choice below.
  Pump();
  g_codes.clear();
  Choose(Point(), CWPointToneCtrl::kKind, 2);
  Pump();
  EXPECT_EQ(Tone().GetToneType(), 2);
  EXPECT_EQ(c.GetPointPane()->GetShownChild(), c.GetPointPane()->GetChild(1));
  EXPECT_EQ(g_codes, std::vector<int>{TONESETTING_CHANGED});
}

TEST_F(ToneSetting, ThePreviewWidensThePanelOnceAndKindsSixAndSevenLeaveItAsItIs) {
  StorePreview(1, 40);
  Tone().SetToneType(6);
  CWToneSettingCtrl &c = Make();
  const int narrow = WidthOf(c);
  RECT preview{};
  GetWindowRect(GetDlgItem(c, CWToneSettingCtrl::kPreview), &preview);
  // GetWindowRect gives screen coordinates. Mapping two points turns both corners of the rectangle
  // into the panel's client coordinates, where left can be compared with the panel's width.
  MapWindowPoints(nullptr, c, reinterpret_cast<POINT *>(&preview), 2);
  EXPECT_EQ(narrow, preview.left - 4) << "hidden, the panel ends 4 pixels left of the preview";
  c.SetToneLayer(&layer);
  Pump();
  EXPECT_EQ(c.IsPreviewShown(), 0) << "a mosaic tone does not open the preview";
  EXPECT_EQ(WidthOf(c), narrow);
  EXPECT_TRUE(g_codes.empty());

  Tone().SetToneType(1);
  c.SetToneLayer(&layer);
  Pump();
  // The stored wish to show the preview was kept through the mosaic tone and takes effect with the
  // first kind that has a preview.
  EXPECT_EQ(c.IsPreviewShown(), 1);
  EXPECT_GT(WidthOf(c), narrow);
  EXPECT_EQ(g_codes, std::vector<int>{TONESETTING_PREVIEW});
  EXPECT_EQ(c.GetPreviewScale(), 40);
  g_codes.clear();
  c.ShowPreview(1);
  Pump();
  EXPECT_TRUE(g_codes.empty()) << "asking for the state it has does nothing";

  // A scale outside 5..100 is not drawn; the last valid one is what is stored at close.
  for (const char *text : {"4", "101", "abc"}) {
    Type(c, CWToneSettingCtrl::kScale, text);
    c.DrawPreview();
    EXPECT_EQ(c.GetPreviewScale(), 40) << text;
  }
  Type(c, CWToneSettingCtrl::kScale, "25");
  c.DrawPreview();
  EXPECT_EQ(c.GetPreviewScale(), 25);
  // Unchecking the box in the pane brings the panel back to exactly its first width, and leaves 0
  // as the state to be stored.
  Click(Point(), CWPointToneCtrl::kPreviewCheck, 0);
  EXPECT_EQ(WidthOf(c), narrow);
  // Destroying the window is what writes the settings. The C++ object stays until TearDown, so the
  // registry can be read in between.
  DestroyWindow(c);
  UCRegKey reg;
  ASSERT_TRUE(reg.Open(root, "Data\\ToneCtrl", UCRegKey::kRead));
  // Starting from -1 keeps an unread value from passing for a stored one.
  int32_t shown = -1, scale = -1;
  EXPECT_TRUE(reg.GetValue(shown, "DlgPreview"));
  EXPECT_TRUE(reg.GetValue(scale, "PreviewScale"));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(scale, 25);
}

TEST_F(ToneSetting, EnableRulesOfTheHalftonePane) {
  CWToneSettingCtrl &c = Make();
  Tone().SetToneType(1);
  c.SetToneLayer(&layer);
  HWND p = Point();
  // Sand dots take the noise values instead of the line count.
  Choose(p, CWPointToneCtrl::kDotShape, QVTone::SCREENING_NOISE);
  EXPECT_EQ(Enabled(p, CWPointToneCtrl::kLine), 0);
  EXPECT_EQ(Enabled(p, CWPointToneCtrl::kNoiseSize), 1);
  EXPECT_EQ(Enabled(p, CWPointToneCtrl::kNoiseDw), 1);
  Choose(p, CWPointToneCtrl::kDotShape, 1);
  EXPECT_EQ(Enabled(p, CWPointToneCtrl::kLine), 1);
  EXPECT_EQ(Enabled(p, CWPointToneCtrl::kNoiseSize), 0);

  struct Case {
    // Fixed always disables the box and leaves it checked, even for kind 3. Not fixed, kind 1 is
    // enabled and checked, while kinds 3 and 6 show it disabled and unchecked although
    // SetOptionCheck(1) was called.
    int kind, fixed, enabled, checked;
  } cases[] = {{1, 0, 1, 1}, {3, 0, 0, 0}, {6, 0, 0, 0}, {3, 1, 0, 1}, {1, 1, 0, 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << " fixed " << k.fixed);
    Tone().SetToneType(k.kind);
    c.SetOptionCheck(1);
    // No refresh is asked for here because SetToneLayer follows and updates the controls.
    // SetReadOnly further down has no such call after it and therefore passes 1.
    c.SetOptionFixed(k.fixed, 0);
    c.SetToneLayer(&layer);
    EXPECT_EQ(Enabled(p, CWPointToneCtrl::kOption), k.enabled);
    EXPECT_EQ(IsDlgButtonChecked(p, CWPointToneCtrl::kOption) == BST_CHECKED, k.checked == 1);
  }
  // Lifts the fixed state, so that a disabled option box below is due to read-only alone.
  c.SetOptionFixed(0, 0);
  Tone().SetToneType(1);
  c.SetReadOnly(1, 1);
  for (int id : {int(CWPointToneCtrl::kLine), int(CWPointToneCtrl::kAngle), int(CWPointToneCtrl::kKind),
                 int(CWPointToneCtrl::kDotShape), int(CWPointToneCtrl::kOption)})
    EXPECT_EQ(Enabled(p, id), 0) << id;
  EXPECT_EQ(Enabled(*c.GetPointPane()->GetChild(0), CWToneLineCtrl::kDensity), 0);
  // Without modal mode the tool buttons stay disabled.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Enabled(c, CWToneSettingCtrl::kHand + i), 0);
}

TEST_F(ToneSetting, EditsReachTheToneAndEndInTheChangeTail) {
  CWToneSettingCtrl &c = Make();
  Tone().SetToneType(1);
  c.SetToneLayer(&layer);
  HWND p = Point();
  HWND line = *c.GetPointPane()->GetChild(0);
  struct Case {
    HWND window;
    int id;
    const char *text;
    // The second 42.5 equals the value the tone already holds and "abc" is refused, so both expect
    // 0. The others expect exactly one disposal and one posted code.
    int changes;
  } cases[] = {
      {p, CWPointToneCtrl::kLine, "42.5", 1},  {p, CWPointToneCtrl::kLine, "42.5", 0},
      {p, CWPointToneCtrl::kLine, "abc", 0},   {p, CWPointToneCtrl::kAngle, "30", 1},
      {p, CWPointToneCtrl::kSecondAngle, "15", 1}, {line, CWToneLineCtrl::kDensity, "70", 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text);
    g_codes.clear();
    const int before = layer.disposed;
    Type(k.window, k.id, k.text);
    Pump();
    EXPECT_EQ(layer.disposed - before, k.changes);
    EXPECT_EQ(g_codes.size(), size_t(k.changes));
  }
  // Still 42.5 after "abc": refused text stays in the edit but never reaches the tone.
  EXPECT_EQ(Tone().GetLine(), 42.5);
  EXPECT_EQ(Tone().GetScreeningAngle(), 30);
  EXPECT_EQ(Tone().GetDefaultViewAngle(), 15);
  EXPECT_EQ(Tone().GetDensity(), 70);
  Choose(p, CWPointToneCtrl::kDotColour, 0xFFFFFF);
  Choose(p, CWPointToneCtrl::kDrawMode, 3);
  Click(p, CWPointToneCtrl::kAngleAlone, 0);
  EXPECT_EQ(Tone().GetSpotColor(), 0xFFFFFFu);
  EXPECT_EQ(Tone().GetViewType(), 3);
  EXPECT_EQ(Tone().IsScreeningCheck(), 0);
  // The default-name box is the control's, not the tone's: no change tail.
  Pump();
  g_codes.clear();
  Click(p, CWPointToneCtrl::kOption, 0);
  Pump();
  EXPECT_EQ(c.GetOptionCheck(), 0);
  EXPECT_TRUE(g_codes.empty());
  // The line edit still shows the refused text.
  EXPECT_EQ(c.Validate(host), 0);
  Type(p, CWPointToneCtrl::kLine, "42.5");
  EXPECT_EQ(c.Validate(host), 1);
  SetDlgItemTextA(p, CWPointToneCtrl::kAngle, "400");
  EXPECT_EQ(c.Validate(host), 0);
}

TEST_F(ToneSetting, GradationPointsTravelMirroredAndTheShapeGatesTheFlatness) {
  CWToneSettingCtrl &c = Make();
  Tone().SetToneType(2);
  const tagPOINT points[3] = {{0, 255}, {128, 64}, {255, 0}};
  Tone().SetCtrlPoint(points, 3);
  Tone().SetGradationType(1);
  c.SetToneLayer(&layer);
  auto *grad = static_cast<CWToneGradCtrl *>(c.GetPointPane()->GetChild(1));
  POINT shown[32];
  // Asserted, not expected, because shown is uninitialised and the lines below read from it.
  ASSERT_EQ(grad->GetGraph().GetGraph()->GetPoints(shown, 32), 3);
  EXPECT_EQ(shown[1].x, 128);
  // The graph's y runs opposite to the tone's: 64 in the tone is shown as 255 - 64 = 191.
  EXPECT_EQ(shown[1].y, 255 - 64);
  EXPECT_EQ(Enabled(*grad, CWToneGradCtrl::kFlatness), 0);
  Choose(*grad, CWToneGradCtrl::kShape, 2);
  EXPECT_EQ(Tone().GetGradationType(), 2);
  EXPECT_EQ(Enabled(*grad, CWToneGradCtrl::kFlatness), 1);

  // What the graph holds goes back mirrored when it tells of a change.
  const POINT moved[2] = {{0, 10}, {255, 200}};
  grad->GetGraph().GetGraph()->SetPoints(moved, 2);
  // The pane fetches the graph's points when this notification arrives. With y of 10 and 200 in
  // the graph, the tone receives 245 and 55.
  Command(*grad, grad->GetGraphId(), 2);
  ASSERT_EQ(Tone().GetCtrlPointCount(), 2);
  EXPECT_EQ(Tone().GetCtrlPointPtr()[0].y, 245);
  EXPECT_EQ(Tone().GetCtrlPointPtr()[1].y, 55);

  // A graph holding more points than a tone keeps gives the first 32, and shows what the tone kept.
  std::vector<POINT> many;
  // Point i is (6i, 255 - 6i), so after mirroring x and y in the tone are equal. The last one
  // kept, i = 31, becomes (186, 186) and is shown again at y = 69.
  for (int i = 0; i < 40; ++i) many.push_back(POINT{i * 6, 255 - i * 6});
  grad->GetGraph().GetGraph()->SetPoints(many.data(), 40);
  Command(*grad, grad->GetGraphId(), 2);
  ASSERT_EQ(Tone().GetCtrlPointCount(), 32);
  EXPECT_EQ(Tone().GetCtrlPointPtr()[31].x, 31 * 6);
  EXPECT_EQ(Tone().GetCtrlPointPtr()[31].y, 31 * 6);
  c.SetToneLayer(&layer);
  EXPECT_EQ(grad->GetGraph().GetGraph()->GetPoints(shown, 32), 32);
  EXPECT_EQ(shown[31].y, 255 - 31 * 6);
}

// The line-count presets: the tone's count is checked when it is one of the ten, and a choice reaches
// the tone through the line-count edit.
TEST_F(ToneSetting, TheLinePresetMenuChecksTheCountAndAChoiceReachesTheTone) {
  CWToneSettingCtrl &c = Make();
  Tone().SetToneType(1);
  struct Case {
    double line;
    int checked;  // menu position checked, -1 none
    UINT choose;  // command chosen, 0 none
    // The commands count from 1 and the positions from 0: command 4 sets 42.5, which is then found
    // checked at position 3. Command 0 stands for closing the menu without a choice, so the count
    // stays.
    double after;
  } cases[] = {{61.0, -1, 4, 42.5}, {42.5, 3, 0, 42.5}, {85.0, 9, 1, 27.5}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.line);
    Tone().SetLine(k.line);
    c.SetToneLayer(&layer);
    // Must exist before the button is pressed, since the menu opens and is answered inside the
    // Command call.
    QvMenuChoice menu(k.choose);
    Command(Point(), CWPointToneCtrl::kLinePresets, BN_CLICKED);
    EXPECT_EQ(menu.items, 10);
    EXPECT_EQ(menu.checked, k.checked);
    EXPECT_DOUBLE_EQ(Tone().GetLine(), k.after);
  }
}

// A repeat item whose data is none of the three modes stores the first, in the pattern pane and the
// image child alike.
TEST_F(ToneSetting, ARepeatItemOfAnotherDataStoresOne) {
  CWToneSettingCtrl &c = Make();
  struct Case {
    int kind;
    HWND (*list)(CWToneSettingCtrl &);
  } cases[] = {{5, [](CWToneSettingCtrl &t) { return static_cast<HWND>(*t.GetPatternPane()); }},
               {3, [](CWToneSettingCtrl &t) { return static_cast<HWND>(*t.GetPointPane()->GetChild(2)); }}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.kind);
    Tone().SetToneType(k.kind);
    Tone().SetRepeatType(2);
    c.SetToneLayer(&layer);
    HWND pane = k.list(c);
    // The image child's repeat list has the same control id as the pattern pane's, so one constant
    // serves both cases.
    HWND list = GetDlgItem(pane, CWPatternToneCtrl::kRepeat);
    ASSERT_TRUE(list);
    // A regular choice comes first, so that the 1 expected at the end can only come from the
    // foreign item and not from an earlier value.
    Choose(pane, CWPatternToneCtrl::kRepeat, 4);
    EXPECT_EQ(Tone().GetRepeatType(), 4);
    // The position returned by CB_ADDSTRING is used for the data, as a sorted list need not append
    // the item at its end.
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("other"));
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), 3);
    Choose(pane, CWPatternToneCtrl::kRepeat, 3);
    EXPECT_EQ(Tone().GetRepeatType(), 1);
  }
}

TEST_F(ToneSetting, AnImageToneWithoutAPictureKeepsOnlyTheLoadButtonAndIsRefused) {
  CWToneSettingCtrl &c = Make();
  Tone().SetToneType(3);
  c.SetToneLayer(&layer);
  auto *image = static_cast<CWToneImageCtrl *>(c.GetPointPane()->GetChild(2));
  EXPECT_EQ(Enabled(*image, CWToneImageCtrl::kLoad), 1);
  for (int id : {int(CWToneImageCtrl::kScale), int(CWToneImageCtrl::kBrightness), int(CWToneImageCtrl::kImageFlag)})
    EXPECT_EQ(Enabled(*image, id), 0) << id;
  EXPECT_EQ(Enabled(*image, CWToneImageCtrl::kRepeat), 1);
  // The answer is prepared beforehand because Validate brings up a message box and would otherwise
  // have nobody to close it.
  winDriverAnswerMessageBox("", IDOK);
  EXPECT_EQ(c.Validate(host), 0);
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  UCString text;
  text.LoadStringA(311);
  // If the string were missing from the resources, the comparison below could pass on two empty
  // texts.
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_EQ(winDriverMessageBoxes()[0].text, std::string(text.GetStr()));

  // A JPEG becomes the picture as it is; the image's own values open up and the flag only notifies.
  UCVOffscreen *grey = UCVOffscreen::CreateOffscreen(24);
  grey->Create(ucGetVirtualMemory(), 32, 32, 600);
  grey->RectFill(grey->GetRect(), 0, 0xFF808080u);
  const UCFilePath jpeg = folder.PathOf("picture.jpg");
  qvOffscreenToJPEG(jpeg, 0, grey, 90);
  UCVOffscreen::DeleteOffscreen(grey);
  ASSERT_EQ(image->LoadPicture(jpeg), 1);
  EXPECT_TRUE(Tone().IsValidJPEG());
  EXPECT_EQ(Tone().GetOriginalImageName(), "picture");
  EXPECT_EQ(Enabled(*image, CWToneImageCtrl::kScale), 1);
  // Loading the picture may post codes of its own; they are cleared away so that only the flag's
  // code remains.
  Pump();
  g_codes.clear();
  const int before = layer.disposed;
  Click(*image, CWToneImageCtrl::kImageFlag, 1);
  Pump();
  EXPECT_EQ(Tone().GetImageToneOptimize(), 1);
  EXPECT_EQ(g_codes, std::vector<int>{TONESETTING_IMAGE_FLAG});
  EXPECT_EQ(layer.disposed, before) << "the flag does not redraw";
  // Removes the record of the earlier refusal, as the check below expects no box at all.
  winDriverClearMessageBoxes();
  EXPECT_EQ(c.Validate(host), 1);
  EXPECT_TRUE(winDriverMessageBoxes().empty());
}

TEST_F(ToneSetting, ThePatternPaneAndAFreeStandingToneWithItsDescription) {
  QVTone tone;
  tone.SetToneType(5);
  tone.SetDescription("dots");
  CWToneSettingCtrl &c = Make(1);
  c.SetTone(&tone);
  HWND p = Pattern();
  EXPECT_EQ(Visible(p), 1);
  char text[64] = {};
  GetDlgItemTextA(c, CWToneSettingCtrl::kDescription, text, sizeof text);
  EXPECT_STREQ(text, "dots");
  Type(p, CWPatternToneCtrl::kAngle, "90");
  Type(p, CWPatternToneCtrl::kScale, "250");
  Choose(p, CWPatternToneCtrl::kRepeat, 4);
  EXPECT_EQ(tone.GetDefaultViewAngle(), 90);
  EXPECT_DOUBLE_EQ(tone.GetImageResolution(), 250);
  EXPECT_EQ(tone.GetRepeatType(), 4);
  Pump();
  g_codes.clear();
  Type(c, CWToneSettingCtrl::kDescription, "fine dots");
  Pump();
  EXPECT_EQ(tone.GetDescription(), "fine dots");
  EXPECT_EQ(g_codes, std::vector<int>{TONESETTING_DESCRIPTION});
  // Read only, the description is kept.
  c.SetReadOnly(1, 1);
  EXPECT_EQ(Enabled(p, CWPatternToneCtrl::kAngle), 0);
  EXPECT_EQ(Enabled(p, CWPatternToneCtrl::kRepeat), 1);
  // The text in the edit does change, but while the control is read-only it is not carried over to
  // the tone.
  Type(c, CWToneSettingCtrl::kDescription, "changed");
  EXPECT_EQ(tone.GetDescription(), "fine dots");
}

TEST_F(ToneSetting, AScaleChangeOnALayerMovesTheToneOffsetToKeepThePatternAnchored) {
  CWToneSettingCtrl &c = Make();
  Tone().SetToneType(5);
  UCVOffscreen *pattern = UCVOffscreen::CreateOffscreen(8);
  pattern->Create(ucGetVirtualMemory(), 16, 16, 600);
  Tone().SetPatternOffscreen(pattern, nullptr);
  layer.SetToneAnglePoint(UCPointD(1000, 500));
  layer.SetToneOffset(UCPointD(100, 50));
  c.SetToneLayer(&layer);
  // From 100 % to 250 %: the pattern grows about the angle point, so the offset moves by (1 - 2.5) times
  // the angle point's distance from it.
  Type(Pattern(), CWPatternToneCtrl::kScale, "250");
  EXPECT_DOUBLE_EQ(Tone().GetImageResolution(), 250);
  // The angle point lies 1000 - 100 = 900 from the offset in x and 500 - 50 = 450 in y. Times -1.5
  // that gives -1350 and -675, so the offset ends at (-1250, -625).
  EXPECT_DOUBLE_EQ(layer.GetToneOffset().x, 100 + 900 * (1 - 2.5));
  EXPECT_DOUBLE_EQ(layer.GetToneOffset().y, 50 + 450 * (1 - 2.5));
  // Scales the edit refuses change nothing.
  for (const char *text : {"5", "2500", "abc"}) {
    Type(Pattern(), CWPatternToneCtrl::kScale, text);
    EXPECT_DOUBLE_EQ(Tone().GetImageResolution(), 250) << text;
  }
}

// Reads every ".pic" file as an 8 x 8 picture: 8-bit grey 0x30, or 1-bit with the left half set.
class PictureModule : public QVFPIModule {
 public:
  explicit PictureModule(int bits) : QVFPIModule(QVFPI_TYPE_READ, {"pic"}), m_bits(bits) {}
  UCVOffscreen *ReadImage(const QVFPIREADREQUEST &request) override {
    // Bits 0: the read fails.
    if (!m_bits) return nullptr;
    UCVOffscreen *image = UCVOffscreen::CreateOffscreen(m_bits);
    image->Create(ucGetVirtualMemory(), 8, 8, request.resolution);
    // The lock is taken before the pins and, as locals are destroyed in reverse order, released
    // after them. Row addresses are valid only in between.
    UCVOffscreenAutoLock lock(image, 1);
    UCVOffscreenBlockPins pins(image);
    for (int y = 0; y < 8; ++y)
      if (unsigned char *row = pins.Address(0, y)) {
        if (m_bits == 8)
          for (int x = 0; x < 8; ++x) row[x] = 0x30;
        else
          row[0] = 0xF0;
      }
    return image;
  }

 private:
  int m_bits;
};

// A pixel of the tone's decoded picture.
int PictureAt(QVTone &tone, int x, int y) {
  // Gives the first byte of the pixel, whatever the depth: at 24 bits, x = 6 is read at byte 18.
  // Without a picture or a row address the result is -1.
  UCVOffscreen *image = tone.GetJPEGOffscreen(nullptr);
  if (!image) return -1;
  UCVOffscreenAutoLock lock(image, 0);
  UCVOffscreenBlockPins pins(image);
  const unsigned char *row = pins.Address(0, y);
  return row ? row[x * (image->GetBitCount() / 8)] : -1;
}

TEST_F(ToneSetting, OtherPicturesPassThroughATemporaryJpegThatIsRemovedAgain) {
  CWToneSettingCtrl &c = Make();
  Tone().SetToneType(3);
  c.SetToneLayer(&layer);
  auto *image = static_cast<CWToneImageCtrl *>(c.GetPointPane()->GetChild(2));
  UCFilePath temp = folder.PathOf("temp");
  temp.CreateFolder();
  image->SetTemporaryFolder(&temp);
  auto temporaries = [&] {
    int n = 0;
    // Counts by extension, so 0 means that no JPEG is left in the folder the image child was told
    // to use.
    for (const auto &e : std::filesystem::directory_iterator(static_cast<const char *>(temp))) n += e.path().extension() == ".jpg";
    return n;
  };
  struct Case {
    int bits, left, right;  // expected picture values, within the JPEG's rounding
  } cases[] = {{8, 0xCF, 0xCF}, {1, 0, 255}};
  const UCFilePath file = folder.PathOf("a.pic");
  std::FILE *f = std::fopen(static_cast<const char *>(file), "wb");
  std::fputs("x", f);
  std::fclose(f);
  for (const Case &k : cases) {
    SCOPED_TRACE(k.bits);
    QVFPIManager plugins;
    plugins.AddModule(new PictureModule(k.bits));
    main->m_fpiManager = &plugins;
    ASSERT_EQ(image->LoadPicture(file), 1);
    EXPECT_NEAR(PictureAt(Tone(), 1, 4), k.left, 4) << "8 bits inverted, 1 bit made 8 bits as it is";
    EXPECT_NEAR(PictureAt(Tone(), 6, 4), k.right, 4);
    EXPECT_EQ(Tone().GetOriginalImageName(), "a");
    EXPECT_EQ(temporaries(), 0);
    // The manager is local to this pass of the loop, so the pointer to it must be cleared before
    // it goes out of scope.
    main->m_fpiManager = nullptr;
  }
  // A read that fails after the temporary file was named, and a file no plug-in reads, are told and
  // leave nothing behind; the picture stays.
  const UCString kept = Tone().GetOriginalImageName();
  QVFPIManager failing;
  failing.AddModule(new PictureModule(0));
  main->m_fpiManager = &failing;
  for (const char *name : {"c.pic", "b.unknown"}) {
    SCOPED_TRACE(name);
    winDriverClearMessageBoxes();
    winDriverAnswerMessageBox("", IDOK);
    const UCFilePath other = folder.PathOf(name);
    // The file really exists in both cases, so the refusal comes from the reading: the module
    // returns null for c.pic, and no module takes b.unknown.
    std::FILE *o = std::fopen(static_cast<const char *>(other), "wb");
    std::fputs("x", o);
    std::fclose(o);
    EXPECT_EQ(image->LoadPicture(other), 0);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(Tone().GetOriginalImageName(), kept);
  }
  main->m_fpiManager = nullptr;
}

// The tool buttons work only while a dialog is modal; a layer whose kind word is 5 or a flat gray tone
// cannot move its pattern, so only the hand is offered and shown pressed.
TEST_F(ToneSetting, ToolButtonsFollowTheModalStateTheCurrentToolAndWhatCanMove) {
  constexpr uint32_t kHandId = 0x48414E44u, kMoveId = 0x4C594D56u, kPenId = 0x50454E20u;
  const auto state = [&](int id) {
    // Returns enabled first and pressed second, so S(1, 0) is a button that can be used but is not
    // the current tool.
    HWND b = GetDlgItem(*control, id);
    return std::pair<int, int>{IsWindowEnabled(b) ? 1 : 0, SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED};
  };
  using S = std::pair<int, int>;
  CommandTestApp app;
  CLayerMoveToolParam moveParam;
  app.Run([&](CommandTestApp &a) {
    for (uint32_t kind : {kPenId, kHandId}) a.Tools().AddTool(new CTool(kind, 0));
    auto *move = new CLayerMoveTool;
    move->SetParam(&moveParam);
    a.Tools().AddTool(move);
    // Starts from a tool that none of the four buttons stands for, so no button may appear pressed
    // at first.
    a.Tools().SelectTool(a.Tools().FindTool(kPenId));
    Tone().SetToneType(1);
    CWToneSettingCtrl &c = Make();
    c.SetToneLayer(&layer);
    for (int id = CWToneSettingCtrl::kHand; id <= CWToneSettingCtrl::kTurnTone; ++id) EXPECT_EQ(state(id), S(0, 0)) << id;

    a.SetModalMode(1, nullptr);
    // Setting the tone layer again is what brings the new modal state to the buttons.
    c.SetToneLayer(&layer);
    EXPECT_EQ(state(CWToneSettingCtrl::kHand), S(1, 0));
    for (int id = CWToneSettingCtrl::kMoveLayer; id <= CWToneSettingCtrl::kTurnTone; ++id) {
      SCOPED_TRACE(id);
      Command(*control, id, BN_CLICKED);
      EXPECT_EQ(a.Tools().GetCurrentTool()->GetKindId(), kMoveId);
      // The move mode follows the button's place: 1193 gives 0, 1194 gives 1 and 1195 gives 2.
      EXPECT_EQ(GetLayerMoveToneMode(a.Tools()), id - CWToneSettingCtrl::kMoveLayer);
      for (int other = CWToneSettingCtrl::kHand; other <= CWToneSettingCtrl::kTurnTone; ++other)
        EXPECT_EQ(state(other), S(1, other == id ? 1 : 0)) << other;
    }
    Command(*control, CWToneSettingCtrl::kHand, BN_CLICKED);
    EXPECT_EQ(a.Tools().GetCurrentTool()->GetKindId(), kHandId);
    EXPECT_EQ(state(CWToneSettingCtrl::kHand), S(1, 1));
    EXPECT_EQ(state(CWToneSettingCtrl::kMoveTone), S(1, 0));

    // The move tool stays current, yet neither such layer nor such tone offers it.
    Command(*control, CWToneSettingCtrl::kMoveTone, BN_CLICKED);
    const uint32_t kind = layer.GetLayerType();
    // One cause at a time: first layer kind 5 with an ordinary halftone, then the layer's own kind
    // with tone kind 7.
    for (auto [layerKind, toneKind] : {std::pair<uint32_t, int>{5, 1}, std::pair<uint32_t, int>{kind, 7}}) {
      SCOPED_TRACE(toneKind);
      layer.SetLayerType(layerKind);
      Tone().SetToneType(toneKind);
      c.SetToneLayer(&layer);
      EXPECT_EQ(state(CWToneSettingCtrl::kHand), S(1, 1));
      for (int id = CWToneSettingCtrl::kMoveLayer; id <= CWToneSettingCtrl::kTurnTone; ++id) EXPECT_EQ(state(id), S(0, 0)) << id;
    }
    // The layer belongs to the fixture and outlives this block, so it gets its own kind back.
    layer.SetLayerType(kind);
    a.SetModalMode(0, nullptr);
    // The control is released inside Run, while the application and its tools still exist, instead
    // of waiting for TearDown.
    control.reset();
  });
}

}  // namespace tonesettingctrl_test
