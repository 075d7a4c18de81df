// A pane-container palette with three panes on a virtual X server, in each view mode: a pane is folded,
// a caption dragged below the last pane and a tab chosen with the injector, each mode captured from the
// screen; then the pen's general pane in a palette, whose size button opens the brush control popup by
// an injected click, and the size preview and the head button compared with the same drawn alone. Runs
// in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/controls/captionctrl.h"
#include "app/controls/tabctrl.h"
#include "app/palettes/brushcontrolpalette.h"
#include "app/palettes/brushcontrolview.h"
#include "app/dialogs/headshapepanes.h"
#include "app/dialogs/penpanes.h"
#include "app/controls/basecontrol.h"
#include "app/controls/brushshape.h"
#include "app/controls/flatbutton.h"
#include "app/tools/brushrender.h"
#include "common/brush/ucpattern.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"
#include "app/tools/pentool.h"
#include "app/tools/tooltable.h"
#include "app/windows/palettewindow.h"
#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"
#include "platform/win/testsupport/pumploop.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

class ShotPane : public CWPaneViewDlg {
 public:
  ShotPane() { SetModule(qvResGetModule()); }
  int GetTemplateID() override { return 64003; }
};

class ShotPalette : public CPaneContainerPalette {
 public:
  ShotPalette() : CPaneContainerPalette(ToolFourCC("SHOT"), "ShotPanes") {}
  void GetWndClassName(UCString &name) override { name = "QvShotPanePalette"; }
  UCTArray<PANEVIEWSTATE> *GetPaneViewStates() override { return &states; }
  UCTArray<PANEVIEWSTATE> states;
};

void pump() { QvPumpUntil([] { return true; }); }

POINT onScreen(HWND w, int x, int y) {
  POINT p{x, y};
  ClientToScreen(w, &p);
  return p;
}

// Pumps until the screen shows inside the window something other than the button face; saves the
// window's part.
bool shoot(HWND window, HWND inside, const char *file) {
  RECT probe;
  GetWindowRect(inside, &probe);
  const QRgb face = qRgb(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                         GetBValue(GetSysColor(COLOR_BTNFACE)));
  QImage shot;
  const bool seen = QvPumpUntil(
      [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = probe.top; !shot.isNull() && y < probe.bottom; ++y)
          for (int x = probe.left; x < probe.right; ++x)
            if (shot.pixel(x, y) != face) return true;
        return false;
      },
      10000);
  RECT area;
  GetWindowRect(window, &area);
  EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top).save(file));
  return seen;
}

// What a window's client area draws when drawn alone into a 32-bit bitmap of its size.
template <class Draw>
QImage drawnAlone(HWND window, Draw draw) {
  RECT r;
  GetClientRect(window, &r);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = r.right;
  bi.bmiHeader.biHeight = -r.bottom;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  draw(dc, r);
  GdiFlush();
  QImage image(r.right, r.bottom, QImage::Format_RGB32);
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x)
      image.setPixel(x, y, 0xFF000000u | (static_cast<const uint32_t *>(bits)[y * r.right + x] & 0xFFFFFFu));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return image;
}

int differingPixels(const QImage &a, const QImage &b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu);
  return n;
}

// Pumps until the screen shows the window's client area as expected; answers the pixels that still differ.
int screenDiffers(HWND window, const QImage &expected) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  int differing = 0;
  QvPumpUntil(
      [&] {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        differing = differingPixels(shot.copy(origin.x, origin.y, expected.width(), expected.height()), expected);
        return differing == 0;
      },
      10000);
  return differing;
}

// A press and its release, the release taken in by the press loop or dispatched after it.
void click(POINT at) {
  winInjectMouseMove(at);
  winInjectMouseButton(VK_LBUTTON, true, at);
  winDriverQueuePolledInput([at] { winInjectMouseButton(VK_LBUTTON, false, at); });
  pump();
  winDriverClearPolledInput();
  if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, at);
  pump();
}

void fill(ShotPalette &palette, int mode) {
  palette.DestroyAllPanes();
  palette.SetViewMode(mode);
  palette.states.SetSize(0);
  const char *titles[] = {"First", "Second", "Typing"};
  const char *kinds[] = {"PAN1", "PAN2", "PAN3"};
  for (int i = 0; i < 3; ++i) {
    auto *view = new ShotPane;
    ASSERT_TRUE(view->Create(palette));
    SetDlgItemTextA(*view, 1201, titles[i]);
    ::PANEINFO desc{};
    desc.kind = ToolFourCC(*reinterpret_cast<const char(*)[5]>(kinds[i]));
    desc.style = 3;
    std::strncpy(desc.title, titles[i], sizeof desc.title - 1);
    palette.GetContainer().AddPane(view, desc);
    palette.states.Add(PANEVIEWSTATE{desc.kind, 0});
  }
  palette.SetActiveTabIndex(0);
  palette.ApplyLayout();
  pump();
}

// The tops the layout gives the shown panes, from the top of the client area down.
void expectStacked(ShotPalette &palette, int mode) {
  CPaneContainer &c = palette.GetContainer();
  int y = mode == 2 ? PaneTabStripHeight() : 0;
  for (int i = 0; i < c.GetPaneCount(); ++i) {
    const CPaneContainer::PANEINFO &p = c.GetPane(i);
    if (p.caption) {
      EXPECT_EQ(p.caption->GetRect().top, y) << mode << " caption " << i;
      y += PANE_CAPTION_HEIGHT;
    }
    HWND view = *p.view;
    if (!IsWindowVisible(view)) {
      if (mode == 1) ++y;
      continue;
    }
    EXPECT_EQ(WindowRectIn(view, palette).top, y) << mode << " pane " << i;
    y += WindowHeight(view);
  }
  RECT client;
  GetClientRect(palette, &client);
  EXPECT_EQ(client.bottom, y) << mode;
}

TEST(PanesOnScreen, ThreeModesAndTheBrushControlPopup) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
  HMODULE res = qvResGetModule();
  ASSERT_EQ(ucGetStringResource()->AddResource(res, qvResFindEx(res, QVRES_TYPE_TEXT, qvResIntResource(1), 1033)), 1);

  ShotPalette palette;
  const RECT place{60, 40, 300, 300};
  palette.Create(nullptr, &place);
  SetWindowTextA(palette, "Panes");
  ASSERT_TRUE(winDriverHasNativeWindow(palette));
  CPaneContainer &c = palette.GetContainer();

  fill(palette, 0);
  expectStacked(palette, 0);
  EXPECT_TRUE(shoot(palette, GetDlgItem(*c.GetPaneView(0), 1201), "panes_mode0.png"));

  // Mode 1: the first pane folded with its caption's box, the second dragged below the last.
  fill(palette, 1);
  const RECT fold = c.GetPane(0).caption->GetFoldBoxRect();
  click(onScreen(palette, (fold.left + fold.right) / 2, (fold.top + fold.bottom) / 2));
  EXPECT_EQ(palette.states[0].shade, 1);
  EXPECT_FALSE(IsWindowVisible(*c.GetPaneView(0)));
  const RECT second = c.GetPane(1).caption->GetRect();
  const POINT grab = onScreen(palette, second.left + 60, second.top + 9);
  RECT client;
  GetClientRect(palette, &client);
  const POINT below = onScreen(palette, 60, client.bottom + 40);
  winInjectMouseMove(grab);
  winInjectMouseButton(VK_LBUTTON, true, grab);
  // The caption's own loop sees the drag start; the drag loop then follows the pointer down and out.
  const POINT moved{grab.x, grab.y + 10};
  for (const POINT &p : {moved, moved, moved, POINT{below.x, below.y - 1}, below, below})
    winDriverQueuePolledInput([p] { winInjectMouseMove(p); });
  winDriverQueuePolledInput([below] { winInjectMouseButton(VK_LBUTTON, false, below); });
  pump();
  winDriverClearPolledInput();
  if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, below);
  pump();
  ASSERT_EQ(palette.states.GetSize(), 3);
  EXPECT_EQ(palette.states[0].kind, ToolFourCC("PAN1"));
  EXPECT_EQ(palette.states[1].kind, ToolFourCC("PAN3"));
  EXPECT_EQ(palette.states[2].kind, ToolFourCC("PAN2"));
  EXPECT_EQ(c.GetPane(2).desc.kind, ToolFourCC("PAN2"));
  expectStacked(palette, 1);
  EXPECT_TRUE(shoot(palette, GetDlgItem(*c.GetPaneView(2), 1201), "panes_mode1.png"));

  // Mode 2: the third tab chosen on the strip.
  fill(palette, 2);
  CTabCtrl *tabs = c.GetTabCtrl();
  ASSERT_EQ(tabs->GetTabCount(), 3);
  const CTabCtrl::TABINFO &third = tabs->GetTab(2);
  click(onScreen(palette, tabs->GetRect().left + (third.left + third.right) / 2, tabs->GetRect().top + 9));
  EXPECT_EQ(tabs->GetCurSel(), 2);
  EXPECT_EQ(palette.GetActiveTabIndex(), 2);
  EXPECT_TRUE(IsWindowVisible(*c.GetPaneView(2)));
  EXPECT_FALSE(IsWindowVisible(*c.GetPaneView(0)));
  EXPECT_FALSE(IsWindowVisible(*c.GetPaneView(1)));
  expectStacked(palette, 2);
  EXPECT_TRUE(shoot(palette, GetDlgItem(*c.GetPaneView(2), 1201), "panes_mode2.png"));
  // The chosen tab's title shows whole: as many text pixels on screen as in the title written alone.
  {
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    const QRgb inkRgb = qRgb(GetRValue(ink), GetGValue(ink), GetBValue(ink));
    const POINT strip = onScreen(palette, tabs->GetRect().left, tabs->GetRect().top);
    const auto inkOnScreen = [&] {
      const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
      int n = 0;
      for (int y = strip.y + 2; y < strip.y + tabs->GetRect().Height() - 1; ++y)
        for (int x = strip.x + third.left + 1; x < strip.x + third.textEdge; ++x) n += shot.pixel(x, y) == inkRgb;
      return n;
    };
    const QImage title = drawnAlone(*c.GetPaneView(2), [&](HDC dc, const RECT &r) {
      UCGdi gdi(dc);
      gdi.RectFill(r, GetSysColor(COLOR_BTNFACE));
      HGDIOBJ old = SelectObject(dc, GetSharedUIFont(1));
      SetTextColor(dc, ink);
      SetBkMode(dc, TRANSPARENT);
      TextOutA(dc, 2, 2, third.text, third.text.GetLength());
      SelectObject(dc, old);
      gdi.Detach();
    });
    int aloneInk = 0;
    for (int y = 0; y < title.height(); ++y)
      for (int x = 0; x < title.width(); ++x) aloneInk += title.pixel(x, y) == inkRgb;
    EXPECT_GT(aloneInk, 0);
    // A loaded server may show the strip a few frames after the click repainted it.
    int onScreenInk = 0;
    QvPumpUntil([&] { return (onScreenInk = inkOnScreen()) == aloneInk; }, 10000);
    EXPECT_EQ(onScreenInk, aloneInk);
  }
  palette.Destroy();

  // The pen's general pane, as the tool option palette holds it, with its size button.
  CPenToolParam pen;
  ShotPalette options;
  const RECT optionsPlace{80, 60, 300, 200};
  options.Create(nullptr, &optionsPlace);
  SetWindowTextA(options, "Pen");
  options.SetViewMode(0);
  auto *general = new CWPenGeneralToolDlg;
  general->SetModule(qvResGetModule());
  general->SetParam(&pen);
  ASSERT_TRUE(general->Create(options));
  ::PANEINFO desc{};
  desc.kind = ToolFourCC("PNGL");
  options.GetContainer().AddPane(general, desc);
  options.ApplyLayout();
  pump();
  CBrushControlButton *size = general->GetSizeControl();
  ASSERT_NE(size, nullptr);
  EXPECT_TRUE(size->IsOffered());
  HWND sizeHost = GetDlgItem(*general, CWPenGeneralToolDlg::kSizeControlId);
  ASSERT_TRUE(sizeHost);
  const POINT press = onScreen(sizeHost, 20, 11);
  click(press);
  CBrushControlPalette *popup = CBrushControlButton::PeekSharedPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->IsOpen());
  RECT popupRect;
  GetWindowRect(*popup, &popupRect);
  EXPECT_EQ(popupRect.left, press.x);
  EXPECT_EQ(popupRect.top, press.y);
  auto *view = dynamic_cast<CWBrushControlViewBase *>(popup->GetContainer().GetPaneView(0));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCurveGraph(), nullptr);
  EXPECT_TRUE(IsWindowVisible(*view->GetCurveGraph()));
  char pressure[32] = {};
  SendMessageA(view->GetSourceList(), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(pressure));
  EXPECT_STREQ(pressure, "Pen Pressure");
  EXPECT_TRUE(shoot(*popup, *view->GetCurveGraph(), "brushcontrol_popup.png"));
  // A second press, on the part of the button the popup leaves free, closes it.
  click(onScreen(sizeHost, 4, 4));
  EXPECT_FALSE(popup->IsOpen());

  // A drag in the brush preview sets the size: 10 pixels out from the centre is a 20-pixel brush. The
  // previews draw their dabs in the program's virtual memory.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  HWND previewHost = GetDlgItem(*general, CWPenGeneralToolDlgBase::kPreviewId);
  ASSERT_TRUE(previewHost && IsWindowVisible(previewHost));
  click(onScreen(previewHost, 26 + 10, 26));
  EXPECT_NEAR(pen.m_general.m_size.GetAsPixelD(600.0), 20.0, 0.25);
  EXPECT_TRUE(shoot(options, previewHost, "pen_general.png"));
  // On screen the preview is the dab drawn alone at the size it shows, on paper, framed.
  CBrushShapeCtrl *dab = general->GetPreview();
  ASSERT_NE(dab, nullptr);
  ASSERT_TRUE(dab->IsDabShown());
  EXPECT_NEAR(dab->GetLastDiameter(), 20.0, 0.5);
  const QImage alone = drawnAlone(previewHost, [&](HDC dc, const RECT &r) {
    UCGdi gdi(dc);
    gdi.RectFill(r, RGB(255, 255, 255));
    UCCirclePattern circle;
    double angle = 90.0 - dab->GetDirection();
    if (angle < 0) angle += 360.0;
    circle.SetParameter(static_cast<float>(dab->GetFlatness()), 1.0f, static_cast<float>(angle * 0.017453292519943295));
    circle.OverSampling(dab->GetAntiAlias());
    UCVOffscreen *image = UCVOffscreen::CreateOffscreen(24);
    image->Create(ucGetVirtualMemory(), r.right, r.bottom, 150.0);
    ASSERT_TRUE(PlotHeadDab(image, &circle, r.right / 2.0, r.bottom / 2.0, static_cast<float>(dab->GetLastDiameter()),
                            dab->GetOpacity(), dab->GetHardness()));
    QVBitmap::DrawOffscreenToGDI(&gdi, 0, 0, r.right, r.bottom, image, 0, 0, r.right, r.bottom, 0);
    delete image;
    gdi.FrameRect(0, 0, r.right, r.bottom, 1, GetSysColor(COLOR_3DDKSHADOW));
    gdi.Detach();
  });
  EXPECT_EQ(screenDiffers(previewHost, alone), 0);
  options.Destroy();

  // The head pane: a drag straight up in its preview turns the head to 0 degrees, to the left 270.
  pen.m_shape.m_orientation = 45;
  ShotPalette shapes;
  const RECT shapesPlace{80, 260, 300, 400};
  shapes.Create(nullptr, &shapesPlace);
  SetWindowTextA(shapes, "Pen shape");
  shapes.SetViewMode(0);
  auto *head = new CWPenShapeToolDlg;
  head->SetModule(qvResGetModule());
  head->SetParam(&pen);
  ASSERT_TRUE(head->Create(shapes));
  desc.kind = ToolFourCC("BRSH");
  shapes.GetContainer().AddPane(head, desc);
  shapes.ApplyLayout();
  pump();
  HWND headHost = GetDlgItem(*head, CWShapePaneBase::kPreviewId);
  ASSERT_TRUE(headHost && IsWindowVisible(headHost));
  click(onScreen(headHost, 26, 26 - 15));
  EXPECT_NEAR(pen.m_shape.m_orientation, 0.0, 0.05);
  click(onScreen(headHost, 26 - 15, 26));
  EXPECT_NEAR(pen.m_shape.m_orientation, 270.0, 0.05);
  EXPECT_TRUE(shoot(shapes, headHost, "pen_shape.png"));
  // The head button below the preview shows on screen what it draws alone: its frame and the head's name.
  UCWFlatButton &headButton = head->GetHeadButton();
  ASSERT_TRUE(IsWindowVisible(headButton));
  const QImage button = drawnAlone(headButton, [&](HDC dc, const RECT &r) { headButton.Paint(dc, &r, 0, 0, 0); });
  EXPECT_EQ(screenDiffers(headButton, button), 0);
  shapes.Destroy();
}

}  // namespace
