/*
 * Shows a small view of the active page with zoom and rotation controls around it and an optional
 * panel for cursor position, colour and selection size. The palette keeps no zoom or angle of its
 * own: a button, slider or edit looks up the active page view and changes that, and UpdateControls
 * and UpdateInfo read the values back when OnEvent or Update asks for it. BindView attaches the
 * inner view to the active window's document handler, and OnEvent calls it when the active
 * document changes. Layout runs from OnSize, which has to place the inner view before the info
 * panel is hung below it.
 */
#include "app/palettes/navigator.h"

#include <cmath>
#include <cstdio>

#include "app/controls/basecontrol.h"
#include "app/controls/controlnotifyfrom.h"
#include "app/controls/menu.h"
#include "app/controls/popupwindow.h"
#include "app/controls/shareduiresources.h"
#include "app/controls/sliderbutton.h"
#include "app/controls/staticctrl.h"
#include "app/shell/baseapp.h"
#include "app/tools/spuittool.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "common/length/uclength.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvselectarea.h"
#include "core/documents/qvstorydocument.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvlayerarray.h"

namespace {

constexpr int kEventActiveDocumentChanged = 1;
constexpr int kEventViewChanged = 9;
constexpr int kStoryPagePrev = 40203, kStoryPageNext = 40202;
constexpr int kZoomInImage = 0, kZoomOutImage = 1, kMenuImage = 6, kRotateLeftImage = 15, kRotateRightImage = 16;
// The info panel's ids form one unbroken run, so it can be shown or hidden by looping from first
// to last. A control added to the panel needs an id inside the range, and 1033 already belongs to
// a separator.
constexpr int kFirstInfoControl = 1012, kLastInfoControl = 1032;
// The order must match kLabels in ResetControls, which walks both arrays with one index: entry 2
// pairs "H:" with kValueH.
constexpr int kFirstValue[] = {CNavigator::kValueX, CNavigator::kValueY, CNavigator::kValueH, CNavigator::kValueV,
                               CNavigator::kValueL, CNavigator::kValueR, CNavigator::kValueG, CNavigator::kValueB};

CSharedUIResources *shared() {
  CBaseApp *app = GetApp();
  return app ? app->GetSharedUIResources() : nullptr;
}

// Without shared resources the descriptor still says shared, but its image pointer is null.
BUTTONRESINFO sharedImage(int index) {
  BUTTONRESINFO d;
  d.flags = BBR_SHARED;
  CSharedUIResources *s = shared();
  d.shared = s ? s->GetButtonImage(index) : nullptr;
  return d;
}

BUTTONRESINFO captionImage(const char *text) {
  BUTTONRESINFO d;
  d.flags = BBR_CAPTION;
  std::snprintf(d.caption, sizeof d.caption, "%s", text);
  return d;
}

// Font 0 of the application's shared resources comes first; the global interface font stands in
// when there is no application or no such font.
HFONT uiFont() {
  CSharedUIResources *s = shared();
  if (UCFont *font = s ? s->GetFont(0) : nullptr) return *font;
  return GetSharedUIFont(0);
}

// Degrees in -180..180 as the edits and the slider show them.
int signedDegrees(int angle) {
  // 270 becomes -90, while 180 and -180 stay as they are. At most one full turn is added or taken
  // off, so the input has to lie within -540..540.
  if (angle > 180) return angle - 360;
  if (angle < -180) return angle + 360;
  return angle;
}

// The fraction is dropped, not rounded: 2 by 2 gives 2.83 and so 2. Working in double keeps the
// squares of large pixel counts from overflowing.
int truncatedDiagonal(double w, double h) { return static_cast<int>(std::sqrt(w * w + h * h)); }

}  // namespace

// Builds the item tree under m_root, which this object creates and its destructor deletes, so the
// map has to outlive any use of its items.
CNavigatorMenuMap::CNavigatorMenuMap() {
  m_root = new CMenuItem;
  struct Row {
    int id, text, status, tip;
    const char *name;
  };
  static const Row kZoom[] = {
      {40802, 30811, 50805, 55805, "WINDOW_ZOOMIN"},      {40803, 30812, 50806, 55806, "WINDOW_ZOOMOUT"},
      {40804, 30813, 50807, 55807, "WINDOW_PIXELSIZE"},   {40805, 30814, 50808, 55808, "WINDOW_WHOLESIZE"},
      {40806, 30815, 50809, 55809, "WINDOW_PRINTSIZE"},
  };
  for (const Row &r : kZoom) m_root->AddItem(CMenuItem::COMMAND, nullptr, r.id, r.text, r.status, r.tip, r.name);
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  CMenuItem *turn = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30301);
  // A row with id 0 stands for a separator in the loop below.
  static const Row kTurn[] = {
      {40300, 30302, 50300, 55300, "VIEW_ROTATE_0"},    {40301, 30303, 50301, 55301, "VIEW_ROTATE_90"},
      {40302, 30304, 50302, 55302, "VIEW_ROTATE_180"},  {40303, 30305, 50303, 55303, "VIEW_ROTATE_270"},
      {0, 0, 0, 0, nullptr},
      {40304, 30306, 50304, 55304, "VIEW_REVERSE_HORZ"}, {40305, 30307, 50305, 55305, "VIEW_REVERSE_VERT"},
      {0, 0, 0, 0, nullptr},
      {40339, 30344, 50339, 55339, "VIEW_ROTATE_LEFT"}, {40340, 30345, 50340, 55340, "VIEW_ROTATE_RIGHT"},
  };
  for (const Row &r : kTurn) {
    if (!r.id) turn->AddItem(CMenuItem::SEPARATOR, turn, 0, 0);
    else turn->AddItem(CMenuItem::COMMAND, turn, r.id, r.text, r.status, r.tip, r.name);
  }
}

CNavigatorMenuMap::~CNavigatorMenuMap() { delete m_root; }

CNavigator::CNavigator() : CPaletteWindow(PALETTE_NAVIGATOR, "Navigator") {
  UCRegKey key;
  int32_t show = 0;
  // When the key or value can't be read, the member keeps its default; a stored value other than 1
  // counts as hidden.
  if (OpenSettingsKey(key, UCRegKey::kRead) && key.GetValue(show, "ShowInfo")) m_showInfo = show == 1 ? 1 : 0;
}

CNavigator::~CNavigator() {
  UCRegKey key;
  // ToggleInfo changes only the member, so the setting is stored when the palette object goes
  // away.
  if (OpenSettingsKey(key, UCRegKey::kWrite)) key.SetValue(m_showInfo, "ShowInfo");
}

// Throws the controls away and builds them anew, but creates the two edits only if they don't
// exist yet, since they are child windows of their own. The arrows and the info controls start at
// 0, 0 and get their real places from OnSize and LayoutInfoControls.
void CNavigator::ResetControls() {
  DeleteAllControls();
  AddBitmapButton(kZoomIn, 2, 2, 20, 20, 4101, sharedImage(kZoomInImage), 0);
  AddBitmapButton(kZoomOut, 22, 2, 20, 20, 4102, sharedImage(kZoomOutImage), 0);
  auto *zoom = new CSliderScaleButton(0, BB_HORIZONTAL | BB_ARROW);
  zoom->Create(this, kZoomSlider, RECT{84, 2, 104, 22});
  AddControl(zoom);
  zoom->LoadToolTip(4103, 0xFFFF, 0, 0);
  zoom->GetSlider()->SetZoomRange();
  AddSeparator(1033, 108, 2, 2, 18, 1);
  AddBitmapButton(kRotateLeft, 114, 2, 20, 20, 3025, sharedImage(kRotateLeftImage), 0);
  AddBitmapButton(kRotateRight, 134, 2, 20, 20, 3000, sharedImage(kRotateRightImage), 0);
  CSliderButton *turn = AddSliderButton(kRotateSlider, 196, 2, 20, 20, 3001);
  // The range matches what signedDegrees returns, so the current angle always has a position on
  // the slider; a page step is an eighth of a turn.
  turn->GetSlider()->SetRange(180, -180, 0);
  turn->GetSlider()->m_pageStep = 45;
  AddSeparator(1034, 220, 2, 2, 18, 1);
  AddBitmapButton(kInfoToggle, 226, 2, 20, 20, 4201, sharedImage(kMenuImage + 1), BB_TOGGLE);
  AddSeparator(1035, 250, 2, 2, 18, 1);
  AddBitmapButton(kMenu, 256, 2, 20, 20, 4100, sharedImage(kMenuImage), 0);
  AddBitmapButton(kArrowLeft, 0, 0, 9, 40, 4202, captionImage("<"), 0);
  AddBitmapButton(kArrowRight, 0, 0, 9, 40, 4203, captionImage(">"), 0);
  static const char *const kLabels[] = {"X:", "Y:", "H:", "V:", "L:", "R:", "G:", "B:"};
  static const int kLabelIds[] = {1013, 1016, 1019, 1022, 1025, 1027, 1029, 1031};
  for (int id : {1012, 1015, 1018, 1021, 1024}) AddStatic(id, 0, 0, 16, 16, "");
  for (int i = 0; i < 8; ++i) {
    AddStatic(kLabelIds[i], 0, 0, 14, 14, kLabels[i]);
    AddStatic(kFirstValue[i], 0, 0, 38, 14, "");
  }
  for (int id = kFirstInfoControl; id <= kLastInfoControl; ++id) ShowControl(id, m_showInfo, 0);

  // A one-pixel border leaves the 18-pixel edits room for the interface font's line.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  if (!m_zoomEdit.IsValid()) {
    m_zoomEdit.Create(m_hWnd, 44, 2, 40, 18, style, 0, kZoomEdit);
    m_zoomEdit.SetNumberRange(1.0, 800.0, 0.78125, 100.0, 1, "%4.1f");
    ::SendMessageA(m_zoomEdit, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont()), 0);
  }
  if (!m_rotateEdit.IsValid()) {
    m_rotateEdit.Create(m_hWnd, 156, 2, 40, 18, style, 0, kRotateEdit);
    m_rotateEdit.SetNumberRange(0, 180, -180, 0, 1);
    ::SendMessageA(m_rotateEdit, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont()), 0);
  }
  UCString title;
  title.LoadStringA(4200);
  ::SetWindowTextA(m_hWnd, title);
  CPaletteWindow::ResetControls();
}

void CNavigator::OnCreated() {
  CPaletteWindow::OnCreated();
  m_view.SetDocHandler(nullptr, m_hWnd);
  BindView();
  // OnSize passes over the inner view and the info panel until the view's window exists, so the
  // layout is run by hand now that it does.
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  OnSize(client.right, client.bottom);
  UpdateControls();
}

void CNavigator::OnSizing(SIZE &client, int edge) {
  CPaletteWindow::OnSizing(client, edge);
  // The minimum is applied after the base class has had its say on the size, so it holds whatever
  // came out of that.
  if (client.cx < 108) client.cx = 108;
  if (client.cy < 108) client.cy = 108;
}

// The inner view fills what the 22-pixel button row, the 9-pixel arrow strips at both sides and
// the info panel leave over. Sizes are held at 0 or more: a width of 10 would otherwise give 10 -
// 18 = -8.
void CNavigator::OnSize(int width, int height) {
  if (m_view.IsValid()) {
    const int bottom = m_showInfo ? height - kInfoHeight : height;
    ::MoveWindow(m_view, 9, 22, std::max(0, width - 18), std::max(0, bottom - 22), TRUE);
  }
  // This reads the bottom edge of the inner view from its window, so it must follow the move
  // above.
  LayoutInfoControls();
  // Adding kInfoHeight back while the panel is hidden keeps the arrows still when it is toggled: a
  // height of 300 with the panel gives (300 - 72) / 2 + 2 = 116, and so does 300 - kInfoHeight
  // without it.
  const int y = (height + (m_showInfo ? 0 : kInfoHeight) - 72) / 2 + 2;
  MoveControl(kArrowLeft, 0, y, 1);
  MoveControl(kArrowRight, width - 9, y, 1);
  CPaletteWindow::OnSize(width, height);
}

void CNavigator::LayoutInfoControls() {
  if (!m_showInfo || !m_view.IsValid()) return;
  RECT r;
  ::GetWindowRect(m_view, &r);
  POINT corner{r.left, r.bottom};
  ::ScreenToClient(m_hWnd, &corner);
  const int b = corner.y;
  struct Place {
    int id, x, dy;
  };
  // x counts from the palette's left edge, dy from the bottom of the inner view. Labels and values
  // sit in rows at 4, 20 and 36; the 16-pixel squares start two pixels higher than their row. With
  // the view ending at 200, the "X:" label goes to y = 204.
  static const Place kPlaces[] = {
      {1012, 2, 2},   {1013, 21, 4},  {1014, 35, 4},  {1018, 75, 2},  {1019, 94, 4},  {1020, 108, 4},
      {1027, 148, 4}, {1028, 162, 4}, {1015, 2, 18},  {1016, 21, 20}, {1017, 35, 20}, {1021, 75, 18},
      {1022, 94, 20}, {1023, 108, 20}, {1029, 148, 20}, {1030, 162, 20}, {1024, 75, 34}, {1025, 94, 36},
      {1026, 108, 36}, {1031, 148, 36}, {1032, 162, 36},
  };
  for (const Place &p : kPlaces) MoveControl(p.id, p.x, b + p.dy, 0);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CNavigator::OnShowWindow(int show) {
  CPaletteWindow::OnShowWindow(show);
  // OnEvent leaves the values alone while the palette is hidden, so they are brought up to date
  // when its visibility changes.
  UpdateControls();
  UpdateInfo();
}

void CNavigator::OnDestroy() {
  // The handler belongs to a page window's view and is only borrowed here, so it is let go before
  // the base class continues the teardown.
  m_view.DetachDocHandler();
  CPaletteWindow::OnDestroy();
}

// Null when there is no page window, its page view is hidden or the view has no valid window. The
// window is handed out even then, so a caller can hold a window together with a null view.
CPageView *CNavigator::ActivePageView(CPageWindow **window) {
  CPageWindow *active = GetActivePageWindow();
  if (window) *window = active;
  if (!active || !active->IsPageViewShown()) return nullptr;
  CPageEditView *view = active->GetPageView();
  return view && view->IsValid() ? view : nullptr;
}

POINT CNavigator::CursorPosition() {
  POINT p{};
  ::GetCursorPos(&p);
  return p;
}

int CNavigator::IsPrimaryButtonDown() {
  // GetAsyncKeyState reports physical buttons and ignores the user's left-right swap, so the swap
  // is applied here. The high bit means the button is down at this moment.
  const int key = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (::GetAsyncKeyState(key) & 0x8000) != 0;
}

// A window without a story gives 0, the same as a story whose page ending is 0.
int CNavigator::StoryPageEnding(CPageWindow *window) {
  CStoryDocHandler *story = window ? window->GetStoryDocHandler() : nullptr;
  QVStoryDocument *doc = story ? story->GetStoryDocument() : nullptr;
  return doc ? doc->GetPageEnding() : 0;
}

// Reads everything afresh from the active page view. Without one the edits are blanked and the
// view buttons disabled, while the info toggle and the menu button stay usable because neither
// needs a page.
void CNavigator::UpdateControls() {
  if (!IsValid()) return;
  CPageWindow *window = nullptr;
  CPageView *view = ActivePageView(&window);
  static const int kViewButtons[] = {kZoomSlider, kZoomIn, kZoomOut, kRotateLeft, kRotateRight, kRotateSlider,
                                     kArrowLeft, kArrowRight};
  if (view) {
    const double scale = view->GetScale();
    EnableControl(kZoomIn, view->GetMaxScale() > scale, 1);
    EnableControl(kZoomOut, view->GetMinScale() < scale, 1);
    for (int id : {kZoomSlider, kRotateLeft, kRotateRight, kRotateSlider}) EnableControl(id, 1, 1);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", scale * 100.0);
    m_zoomEdit.SetText(text);
    ::EnableWindow(m_zoomEdit, TRUE);
    std::snprintf(text, sizeof text, "%d", signedDegrees(view->GetRotation()));
    m_rotateEdit.SetText(text);
    ::EnableWindow(m_rotateEdit, TRUE);
    // Paging makes sense only within a story, so a window holding a single page has both arrows
    // off.
    if (!window || !window->GetStoryDocHandler()) {
      EnableControl(kArrowLeft, 0, 1);
      EnableControl(kArrowRight, 0, 1);
    } else {
      CBaseApp *app = GetApp();
      // Bit 0 of the command state is taken as enabled. The state is asked for the command the
      // arrow would really send, which depends on the page ending.
      auto enabled = [app](int command) { return app && (app->QueryCommandState(command) & 1) ? 1 : 0; };
      const int ending = StoryPageEnding(window);
      EnableControl(kArrowLeft, enabled(ArrowCommand(kArrowLeft, ending)), 1);
      EnableControl(kArrowRight, enabled(ArrowCommand(kArrowRight, ending)), 1);
    }
  } else {
    m_zoomEdit.SetText("");
    m_rotateEdit.SetText("");
    ::EnableWindow(m_zoomEdit, FALSE);
    ::EnableWindow(m_rotateEdit, FALSE);
    for (int id : kViewButtons) EnableControl(id, 0, 1);
  }
  SetControlCheck(kInfoToggle, m_showInfo == 1, 1);
}

// v comes in unit 0, so that unit prints it as a whole number; the others are converted through
// the resolution, units 1 and 3 with two decimals and the rest with one.
UCString CNavigator::FormatLength(int v, int unit, double resolution) {
  char text[48];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%d", v);
  } else {
    const double shown = UCLength(v, 0, resolution).GetAs(unit);
    std::snprintf(text, sizeof text, unit == 1 || unit == 3 ? "%.2f" : "%.1f", shown);
  }
  return UCString(text);
}

int CNavigator::ArrowCommand(int arrowId, int pageEnding) {
  // With ending 0 the left arrow goes to the previous page and the right one to the next. With
  // another ending both comparisons flip, so left means next and right means previous.
  return (arrowId == kArrowLeft) == (pageEnding == 0) ? kStoryPagePrev : kStoryPageNext;
}

UCString CNavigator::GetValueText(int id) const {
  // The cast gives null for an unknown id as well as for a control that is not a static, and the
  // answer is then an empty string.
  auto *s = dynamic_cast<CStatic *>(FindControl(id));
  return s ? s->GetText() : UCString();
}

void CNavigator::SetValue(int id, const char *text) {
  if (auto *s = dynamic_cast<CStatic *>(FindControl(id))) s->SetText(text, 1);
}

void CNavigator::ClearValues() {
  for (int id : kFirstValue) SetValue(id, "");
}

// start and end are the corners of a drag in window coordinates of the active view, in either
// order. Both are needed; otherwise the size fields describe the selection. Nothing is done while
// the panel is hidden, and the result is 0 on every path.
int CNavigator::UpdateInfo(const UCPoint *start, const UCPoint *end) {
  if (!m_showInfo || !IsValid()) return 0;
  CPageView *view = ActivePageView();
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  if (!page) {
    ClearValues();
    return 0;
  }
  const int unit = page->GetPageInfo()->GetUnit();
  const double resolution = page->GetBaseResolution();
  auto show = [&](int id, int v) { SetValue(id, FormatLength(v, unit, resolution)); };

  // The cursor and the colour under it.
  const POINT screen = CursorPosition();
  POINT client = screen;
  ::ScreenToClient(*view, &client);
  UCRect visible;
  view->GetViewRect(visible, 1);
  // Mouse capture keeps the readout running when a drag leaves the view. Without it the view
  // itself must be the window under the cursor, so another window lying on top blanks the fields.
  const bool over = ::GetCapture() == static_cast<HWND>(*view) ||
                    (::WindowFromPoint(screen) == static_cast<HWND>(*view) && visible.PtInRect(UCPoint(client.x, client.y)));
  if (over) {
    UCPoint at;
    view->WindowToPagePoint(at, client.x, client.y);
    int x = at.x, y = at.y;
    QVLayerPtrArray grids;
    // Exactly one grid layer moves the zero point to the grid's origin: with the origin at 100
    // pixels, x = 250 shows as 150. With none or several, positions count from the page's own
    // origin.
    if (page->GetLayerArray()->GetTypeLayer(grids, QVKIND_GRID) == 1) {
      QVGridLayer::_GRIDINFO grid;
      static_cast<QVGridLayer *>(grids[0])->GetGridInfo(grid);
      x = static_cast<int>(x - grid.originX.GetAsPixelD(resolution));
      y = static_cast<int>(y - grid.originY.GetAsPixelD(resolution));
    }
    show(kValueX, x);
    show(kValueY, y);
    // During a press or drag the colour fields keep their last values while the position goes on
    // following the cursor.
    if (!IsPrimaryButtonDown()) {
      // The page image itself, not the screen: overlays and the zoom do not tint it.
      const SPUITSAMPLE sample = CSpuitTool::PickDisplayColor(view, at.x, at.y, 0, UCLength(0, 2, resolution), 0);
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight: 0xFF8000 splits
      // into 255, 128 and 0.
      const int rgb[3] = {int(sample.colour >> 16 & 0xFF), int(sample.colour >> 8 & 0xFF), int(sample.colour & 0xFF)};
      const int ids[3] = {kValueR, kValueG, kValueB};
      for (int i = 0; i < 3; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(rgb[i]));
        SetValue(ids[i], text);
      }
    }
  } else {
    for (int id : {kValueX, kValueY, kValueR, kValueG, kValueB}) SetValue(id, "");
  }

  // The dragged rectangle, else the selection's.
  UCRect r;
  bool have = false;
  if (start && end) {
    // The corners are sorted first, so a drag from (50, 80) back to (20, 10) gives 20, 10, 50, 80
    // and not negative sizes.
    const UCRect w(std::min(start->x, end->x), std::min(start->y, end->y), std::max(start->x, end->x),
                   std::max(start->y, end->y));
    view->WindowToPageRect(r, w);
    have = true;
  } else if (QVSelectArea *area = view->GetSelectArea()) {
    // A result of 0 counts as no selection, whatever is left in r.
    have = area->GetRect(r, 0) != 0;
  }
  if (have && !r.IsRectEmpty()) {
    show(kValueH, r.Width());
    show(kValueV, r.Height());
    // Both differences come out negative here, which squaring cancels.
    show(kValueL, truncatedDiagonal(double(r.left) - r.right, double(r.top) - r.bottom));
  } else {
    // An empty rectangle can still have length along one axis: a level drag 30 wide and 0 high
    // shows 30, 0 and 30. The fields are blanked only when both sides are 0, and negative sides
    // count as 0.
    const int w = have ? std::max(0, int(r.Width())) : 0, h = have ? std::max(0, int(r.Height())) : 0;
    if (w == 0 && h == 0) {
      for (int id : {kValueH, kValueV, kValueL}) SetValue(id, "");
    } else {
      show(kValueH, w);
      show(kValueV, h);
      show(kValueL, truncatedDiagonal(w, h));
    }
  }
  return 0;
}

void CNavigator::ToggleInfo() {
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  // The sign depends on the state before the switch, so this has to be worked out ahead of the
  // next line.
  const int grow = m_showInfo ? -kInfoHeight : kInfoHeight;
  m_showInfo = m_showInfo ? 0 : 1;
  for (int id = kFirstInfoControl; id <= kLastInfoControl; ++id) ShowControl(id, m_showInfo, 0);
  SetControlCheck(kInfoToggle, m_showInfo, 1);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The info controls are not moved while hidden, so their places may be out of date by the time
  // they are shown; laying out with the new client size corrects that.
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  OnSize(client.right, client.bottom);
  UpdateInfo();
}

// With sent at 0, code 0 is a button press and other codes are ignored; otherwise the call carries
// a notice from one of the two popup sliders. A result of 0 leaves the notice unhandled, while 1
// is returned even when there was no page to act on.
int CNavigator::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!control) return 0;
  const int id = control->GetID();
  CPageWindow *window = nullptr;
  CPageView *view = ActivePageView(&window);
  if (!sent) {
    if (code != 0) return 0;
    // These two work without a page, so they are dealt with before the check for an active view.
    switch (id) {
      case kInfoToggle:
        ToggleInfo();
        return 1;
      case kMenu: {
        // Declared before the menu and therefore destroyed after it, so the items exist for as
        // long as the menu built from them.
        CNavigatorMenuMap map;
        CMenu menu;
        if (!menu.CreateFromMenuMap(map)) return 1;
        const UCRect &r = control->GetRect();
        // The menu opens at the middle of the button's bottom edge; the control's rectangle is in
        // client coordinates, hence the conversion.
        POINT at{(r.left + r.right) / 2, r.bottom};
        ::ClientToScreen(m_hWnd, &at);
        CBaseApp *app = GetApp();
        menu.TrackPopupMenu(at, app ? app->GetMainWindow() : nullptr, 2, 0, 0);
        return 1;
      }
      default: break;
    }
    if (!view || !ShowsPage(window)) return 1;
    switch (id) {
      case kZoomIn: view->ZoomStep(1, nullptr); return 1;
      case kZoomOut: view->ZoomStep(0, nullptr); return 1;
      case kRotateLeft: view->RotateLeft(); return 1;
      case kRotateRight: view->RotateRight(); return 1;
      case kArrowLeft:
      case kArrowRight: {
        if (!window || !window->GetStoryDocHandler()) return 1;
        // ArrowCommand is also what UpdateControls asks about, so the arrow sends the same command
        // whose state enabled it.
        if (CBaseApp *app = GetApp()) app->DispatchCommand(ArrowCommand(id, StoryPageEnding(window)));
        return 1;
      }
      default: return 0;
    }
  }
  if (id != kZoomSlider && id != kRotateSlider) return 0;
  if (!view || !record || !ShowsPage(window)) return 1;
  // The casts rely on the id test above: only the two slider buttons get here, and their record
  // carries the popup slider in its from field.
  auto *from = static_cast<CONTROLNOTIFYFROM *>(record);
  auto *slider = static_cast<CPopupSlider *>(from->from);
  if (!slider) return 1;
  if (id == kZoomSlider) {
    auto *zoom = dynamic_cast<CPopupSliderScale *>(slider);
    if (!zoom) return 1;
    if (code == POPUPNOTIFY_OPENING) {
      // The position is a hundred times the logarithm of the percentage, so equal steps multiply
      // the zoom equally: 10 % is at 100, 100 % at 200, and 50 % at 169 after truncation.
      zoom->SetPos(static_cast<int>(100.0 * std::log10(view->GetScale() * 100.0)), 1);
    } else if (code == POPUPNOTIFY_CHANGED) {
      view->SetScaleAt(zoom->GetZoom() / 100.0, nullptr, 0);
    }
  } else if (code == POPUPNOTIFY_OPENING) {
    slider->SetPos(signedDegrees(view->GetRotation()), 1);
  } else if (code == POPUPNOTIFY_CHANGED) {
    // Turns the slider's signed angle back to the view's range: -90 becomes 270, and 180 stays.
    const int angle = slider->GetPos();
    view->SetViewTransform(1, angle < 0 ? angle + 360 : angle, 0, 0);
  }
  return 1;
}

int CNavigator::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Only code 1 and the loss of focus from the two edits are taken here; other messages go
  // straight to the base class.
  if (msg != WM_COMMAND || (id != kZoomEdit && id != kRotateEdit) || (code != 1 && code != EN_KILLFOCUS))
    return CPaletteWindow::DefProc(msg, wParam, lParam, result);
  // A field left by Tab or a click elsewhere applies what was typed, as Return does; one only passed
  // through keeps the view as it is (the zoom shows rounded).
  HWND edit = id == kZoomEdit ? HWND(m_zoomEdit) : HWND(m_rotateEdit);
  if (code == EN_KILLFOCUS) {
    // The modified flag is read before the base class handles the message, so nothing done there
    // can affect the answer.
    const int typed = edit && SendMessageA(edit, EM_GETMODIFY, 0, 0);
    const int base = CPaletteWindow::DefProc(msg, wParam, lParam, result);
    if (!typed) return base;
  }
  // With the flag cleared, text applied by Return is not applied a second time when the field
  // later loses focus.
  if (edit) SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
  result = 0;
  CPageWindow *window = nullptr;
  CPageView *view = ActivePageView(&window);
  if (!view || !ShowsPage(window)) return 1;
  if (id == kZoomEdit) {
    double value = 0;
    m_zoomEdit.GetDouble(value, 0);
    view->SetScaleAt(value / 100.0, nullptr, 0);
  } else {
    int value = 0;
    // Text that yields no number leaves the rotation alone; -45 is passed on as 315.
    if (m_rotateEdit.GetInt(value, 0)) view->SetViewTransform(1, value < 0 ? value + 360 : value, 0, 0);
  }
  return 1;
}

void CNavigator::BindView() {
  CPageView *active = ActivePageView();
  CPageWindow *window = GetActivePageWindow();
  // A page window whose page view is hidden still binds, so that the navigator shows it when it shows.
  CPageDocHandler *handler = window && window->GetPageView() ? window->GetPageView()->GetDocHandler() : nullptr;
  NoteShownPage(handler ? window : nullptr);
  // An unchanged handler skips the whole block, so calling this again costs no new attachment or
  // rendering.
  if (handler != m_view.GetDocHandler()) {
    if (handler) m_view.AttachDocHandler(handler);
    else m_view.DetachDocHandler();
    m_view.ApplyLayout();
    if (m_view.IsValid()) m_view.Update(PAGEVIEW_RENDER, nullptr);
  }
  // The button gets m_activeScale in place of the view itself. That object looks the active view
  // up at each call, so the slider follows a change of page and holds no pointer to a view that
  // may be gone.
  if (auto *zoom = dynamic_cast<CSliderScaleButton *>(FindControl(kZoomSlider)))
    zoom->SetPageView(active ? &m_activeScale : nullptr);
}

double CNavigator::ActiveScale::GetScale() const {
  // With no active page view the scale reads as 1.0, and SetScale below does nothing.
  CPageView *view = m_owner.ActivePageView();
  return view ? view->GetScale() : 1.0;
}

void CNavigator::ActiveScale::SetScale(double scale, const POINT *fixedPoint) {
  if (CPageView *view = m_owner.ActivePageView()) view->SetScaleAt(scale, fixedPoint, 0);
}

void CNavigator::OnEvent(int type, intptr_t, void *) {
  if (!IsValid()) return;
  if (type == kEventActiveDocumentChanged) {
    // Binding is done even while the palette is hidden, so the right page is attached when it
    // appears; drawing and values wait until it is visible.
    BindView();
    if (::IsWindowVisible(m_hWnd)) {
      if (m_view.IsValid()) m_view.Update(PAGEVIEW_RENDER, nullptr);
      UpdateControls();
      UpdateInfo();
    }
  } else if (type == kEventViewChanged && ::IsWindowVisible(m_hWnd)) {
    // A view resized or scrolled while its page is not shown must not unbind the navigator: only the
    // active document's change does.
    if (m_view.IsValid()) m_view.Update(PAGEVIEW_NAVIGATOR_HOOK, nullptr);
    UpdateControls();
    UpdateInfo();
  }
}

// PAGEVIEW_IMMEDIATE with a parameter means that one page rectangle has changed, and param must
// then point to a UCRect in page coordinates. Just that part of the inner view is updated, without
// refreshing controls or values. Any other call goes to the base class and refreshes them if the
// palette is visible.
void CNavigator::Update(int hint, void *param) {
  if (hint != PAGEVIEW_IMMEDIATE || !param) {
    CPaletteWindow::Update(hint, param);
    if (IsValid() && ::IsWindowVisible(m_hWnd)) {
      UpdateControls();
      UpdateInfo();
    }
    return;
  }
  if (!m_view.IsValid() || !m_view.GetDocHandler()) return;
  UCRect window;
  m_view.PageToWindowBounds(window, *static_cast<const UCRect *>(param));
  // The extra pixel on each side takes in edges that rounding to window pixels could cut off:
  // 10..20 becomes 9..21.
  window.InflateRect(1, 1);
  m_view.Update(PAGEVIEW_IMMEDIATE, &window);
}
