// The navigator, colour and text input palettes beside a page of the running application on a virtual X
// server, driven with injected input: a point of the colour area dragged and the red slider dragged to
// its end, the pointer moved over the page and read out by the navigator, the character table scrolled
// by the wheel and a cell clicked into the text dialog's edit, then a pen stroke on a 32-bit layer. The
// page saved and read back holds the stroke in the chosen colour. Each palette's screen is saved for the
// eye. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/controls/staticctrl.h"
#include "app/dialogs/propertytextdlg.h"
#include "app/history/domanager.h"
#include "app/palettes/colorctrlview.h"
#include "app/palettes/colorpalette.h"
#include "app/palettes/navigator.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/palettes/testsupport/screenstroke.h"
#include "app/palettes/testsupport/strokecolour.h"
#include "app/shell/appcolorset.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/pentool.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

using palettetest::click;
using palettetest::pump;

class ShotApp : public HostApp {
 public:
  CColorPalette *colour = nullptr;
  CNavigator *navigator = nullptr;
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  int CreateTools(CToolManager *manager) override {
    CTool *pen = new CPenTool;
    manager->AddTool(pen);
    manager->LoadAll();
    manager->SelectTool(pen);
    return manager->FinishSetup();
  }
  void CreateMainWindows() override {
    HostApp::CreateMainWindows();
    auto *n = new CNavigatorObject;
    AddPalette(n);
    const RECT nr{800, 10, 1080, 210};
    n->Create(frame, &nr);
    navigator = n;
    auto *c = new CColorPaletteObject;
    AddPalette(c);
    const RECT cr{800, 230, 1040, 420};
    c->Create(frame, &cr);
    colour = c;
  }
};

POINT screenOf(HWND window, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(window, &p);
  return p;
}

// A press, moves to the end and a release, each step given to the message loop.
void drag(POINT from, POINT to) {
  winInjectMouseMove(from);
  pump(2);
  winInjectMouseButton(VK_LBUTTON, true, from);
  pump(2);
  for (int i = 1; i <= 10; ++i) {
    const POINT p{from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10};
    winInjectMouseMove(p);
    pump(1);
  }
  winInjectMouseButton(VK_LBUTTON, false, to);
  pump(3);
}

UCString textOf(HWND window, int id) {
  char text[64] = {};
  ::GetDlgItemTextA(window, id, text, sizeof text);
  return UCString(text);
}

void saveWindow(const QImage &screen, HWND window, const char *name) {
  RECT r;
  ::GetWindowRect(window, &r);
  EXPECT_TRUE(screen.copy(r.left, r.top, r.right - r.left, r.bottom - r.top).save(name)) << name;
}

TEST(PalettesOnScreen, ColourChosenByAreaAndSliderDrawsTheStrokeAndACellReachesTheText) {
  QvTestXServer x;
  if (!x.Start("1300x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  palettetest::useFixtureFace();
  ShellHome home;
  ShotApp app;
  app.body = [&](HostApp &) {
    CPageWindowObject *window = NewTestPageWindow(400, 300, 150);
    ASSERT_TRUE(window);
    ::MoveWindow(*window, 0, 0, 760, 540, TRUE);
    ::SendMessageA(app.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*window)), 0);
    QVPageDocument *page = window->GetPageDocument();
    QVLayer *layer = page->CreateNewLayer(0, 0, 32, page->GetBaseResolution(), "colour", QVKIND_RASTER_V3, 1);
    ASSERT_TRUE(layer);
    page->InsertLayer(layer, -1, 0);
    page->SetCurrentLayer(layer);
    app.FireEvent(3, 0, nullptr, nullptr);
    CPageEditView *view = window->GetPageView();
    for (int i = 0; i < 100 && view->GetPendingBlocks().GetSize(); ++i) pump(1);
    pump();

    CAppColorSet *colourSlots = app.GetColorSlots();
    ASSERT_TRUE(colourSlots);
    CWColorCtrlView *controls = app.colour->GetControlView();
    ASSERT_TRUE(controls);
    // A point of the colour area with the hue fixed: saturation and value from the point.
    controls->SelectView(3);
    pump();
    CWColorDlgSquareCtrl &field = controls->GetAreaView().GetField();
    RECT fr;
    ::GetClientRect(field, &fr);
    // The point dragged across the field: the colour follows it to where it is let go, as a click there
    // would choose.
    const uint32_t before = colourSlots->GetCurrentColor();
    const POINT end = screenOf(field, fr.right * 2 / 3, fr.bottom / 3);
    drag(screenOf(field, fr.right / 4, fr.bottom * 3 / 4), end);
    const uint32_t fromArea = colourSlots->GetCurrentColor();
    EXPECT_NE(fromArea & 0xFFFFFF, before & 0xFFFFFF) << "the area's point changed no colour";
    click(end);
    EXPECT_EQ(colourSlots->GetCurrentColor(), fromArea) << "the drag stopped short of its end";
    QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    saveWindow(screen, *app.colour, "colour_area.png");

    // The red slider dragged from its knob to its far end.
    controls->SelectView(1);
    pump();
    CWColorSliderCtrl &red = controls->GetRgbView().GetSlider(0);
    RECT rr;
    ::GetClientRect(red, &rr);
    // Slot colours keep red in their low byte.
    const int knob = 5 + static_cast<int>((fromArea & 0xFF) * (rr.right - 10) / 255);
    drag(screenOf(red, knob, rr.bottom / 2), screenOf(red, rr.right - 1, rr.bottom / 2));
    const uint32_t chosen = colourSlots->GetCurrentColor();
    EXPECT_EQ(chosen & 0xFF, 255u) << std::hex << chosen;
    EXPECT_EQ(chosen & 0xFFFF00, fromArea & 0xFFFF00) << "green and blue kept";
    EXPECT_STREQ(textOf(controls->GetRgbView(), 2354), "255");

    // The pointer over the page: the navigator reads out where it is.
    if (!app.navigator->IsInfoShown()) app.navigator->ToggleInfo();
    pump();
    UCPointD w;
    view->PageToWindowPointD(w, 100, 80);
    winInjectMouseMove(screenOf(*view, static_cast<int>(w.x), static_cast<int>(w.y)));
    pump();
    auto *readout = dynamic_cast<CStatic *>(app.navigator->FindControl(CNavigator::kValueX));
    ASSERT_TRUE(readout);
    EXPECT_FALSE(readout->GetText().IsEmpty()) << "no X read out over the page";

    // The character table over the text dialog: the wheel scrolls a row, a click takes a cell.
    CWPropertyTextDlg dialog;
    ASSERT_TRUE(dialog.Create(app.frame, RECT{10, 560, 400, 640}));
    dialog.ShowTextInput(1);
    pump();
    CTextInputPalette *input = dialog.GetTextInputPalette();
    CTextInputViewObject &cells = *input->GetView();
    EXPECT_EQ(cells.FirstCode(), 0x3040) << "the table opens at the hiragana";
    const POINT at{TEXTINPUT_CELL + 5, TEXTINPUT_CELL + 5};
    const int first = cells.CodeAt(at);
    click(screenOf(cells, at.x, at.y));
    const int top = cells.GetTopRow();
    winInjectMouseWheel(-120, screenOf(cells, 40, 20), false);
    pump();
    EXPECT_EQ(cells.GetTopRow(), top + 1) << "the wheel scrolled no row";
    const int second = cells.CodeAt(at);
    click(screenOf(cells, at.x, at.y));
    EXPECT_EQ(dialog.GetPlainText(), (std::u16string{static_cast<char16_t>(first), static_cast<char16_t>(second)}));

    // A pen stroke on the 32-bit layer in the chosen colour.
    std::vector<UCPointD> points;
    for (int i = 0; i <= 24; ++i) points.push_back(UCPointD(60 + 280 * i / 24.0, 150));
    CDoManager *steps = window->GetPageDocHandler()->GetDoManager();
    const int stepsBefore = steps->GetCount();
    palettetest::penStroke(*view, *steps, points, 1.0);
    ASSERT_GT(steps->GetCount(), stepsBefore) << "the stroke made no step";

    for (int i = 0; i < 20; ++i) pump(2);
    screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(screen.save("palettes_screen.png"));
    saveWindow(screen, *app.colour, "colour_palette.png");
    saveWindow(screen, *app.navigator, "navigator_palette.png");
    saveWindow(screen, *input, "textinput_palette.png");

    UCTestFolder out;
    UCFilePath file = out.PathOf("coloured.qpg");
    ASSERT_TRUE(page->OnSaveDocument(&file));
    QVPageDocument back;
    ASSERT_TRUE(back.OnOpenDocument(file));
    QVLayer *stored = nullptr;
    for (int i = 0; i < back.GetLayerCount(); ++i)
      if (back.GetLayer(i)->GetBitCount() == 32) stored = back.GetLayer(i);
    ASSERT_TRUE(stored) << "no 32-bit layer in the saved page";
    stored->DecodeStoredImage();
    int inked = 0;
    const uint32_t drawn = QvStrokeColour(stored, inked);
    EXPECT_GT(inked, 100) << "the saved layer holds no stroke";
    const uint32_t chosenRgb = (chosen & 0xFF) << 16 | (chosen & 0xFF00) | (chosen >> 16 & 0xFF);
    EXPECT_EQ(drawn, chosenRgb) << std::hex << drawn << " drawn, " << chosen << " chosen";
    dialog.Destroy();
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
