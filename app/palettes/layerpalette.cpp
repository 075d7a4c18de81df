/*
 * Runs the layer palette: it lays out the button bar, two layer views, splitter and information
 * line, and turns input into layer changes. Document events and Update read the active page's
 * current layer and bring the controls and the information line in step with it. Button clicks and
 * drops become page commands, while the opacity slider and field change the layer directly and
 * record an undo step. The splitter's state is one position plus two attach flags, which layout,
 * painting and mouse handling share and which is kept in the registry between runs. ResetControls
 * has to create the views before Relayout can place them.
 */
#include "app/palettes/layerpalette.h"

#include <algorithm>
#include <cstdio>

#include "app/commands/layercommands.h"
#include "app/controls/basecontrol.h"
#include "app/controls/bitmapbutton.h"
#include "app/controls/controlnotifyfrom.h"
#include "app/controls/menu.h"
#include "app/controls/popupwindow.h"
#include "app/controls/shareduiresources.h"
#include "app/controls/sliderbutton.h"
#include "app/palettes/layerview.h"
#include "app/palettes/palettelook.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucgdi.h"
#include "app/controls/resourceid.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerutility.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr int kEventActiveDocumentChanged = 1, kEventCurrentLayerChanged = 7;
constexpr int kDeleteImage = 2, kMenuImage = 6;
// Several of these ids appear again as plain numbers in the menu map below, so a change here has
// to be made there too.
constexpr int kLayerColorize = 40511, kLayerNew = 40500, kLayerFolderNew = 40542, kLayerDelete = 40502,
              kLayerLock = 40512, kLayerCopy = 40501, kFolderNoSetting = 40521, kDeleteNoPrompt = 40522,
              kPaletteOption = 40520;
constexpr int kDropCursor = 129;

BUTTONRESINFO resourceImage(int id) {
  BUTTONRESINFO d;
  d.flags = BBR_NORMAL | BBR_ICON;
  d.normal = CResourceID(id, 1);
  return d;
}

HCURSOR dropCursor() {
  // Loaded on the first call and kept. A failed load is kept as well, and each call then falls
  // back to the arrow.
  static HCURSOR c = LoadCursorA(CResourceID(kDropCursor, 1).GetModuleHandle(), MAKEINTRESOURCEA(kDropCursor));
  return c ? c : LoadCursorA(nullptr, IDC_ARROW);
}

}  // namespace

// ---- the palette's menu

CLayerMenuMap::CLayerMenuMap() {
  // The root belongs to this map and is deleted in its destructor.
  m_root = new CMenuItem;
  CMenuItem *r = m_root;
  // A null parent puts the entry at the top level. After the parent come the command, text, status
  // and tip ids. Text ids have no fixed distance from command ids (40500 uses 30501, 40518 uses
  // 30520), so they can't be computed.
  auto item = [&](CMenuItem *parent, int id, int text, int status, int tip, const char *name) {
    (parent ? parent : r)->AddItem(CMenuItem::COMMAND, parent, id, text, status, tip, name);
  };
  auto separator = [&](CMenuItem *parent) { (parent ? parent : r)->AddItem(CMenuItem::SEPARATOR, parent, 0, 0); };
  item(nullptr, 40500, 30501, 50500, 55500, "LAYER_NEW");
  item(nullptr, 40501, 30502, 50501, 55501, "LAYER_COPY");
  item(nullptr, 40502, 30503, 50502, 55502, "LAYER_DELETE");
  separator(nullptr);
  item(nullptr, 40503, 30504, 50503, 55503, "LAYER_FOLDERRING");
  item(nullptr, 40504, 30505, 50504, 55504, "LAYER_FOLDERCANCEL");
  item(nullptr, 40509, 30510, 50505, 55505, "LAYER_FRAMEOPEN");
  item(nullptr, 40593, 30593, 50506, 55506, "VISIBLE_FRAME");
  item(nullptr, 40594, 30594, 50507, 55507, "INVISIBLE_FRAME");
  separator(nullptr);
  item(nullptr, 40505, 30506, 50508, 55508, "LAYER_TYPECHANGE");
  item(nullptr, 40506, 30507, 50509, 55509, "LAYER_RASTERIZE");
  separator(nullptr);
  item(nullptr, 40507, 30508, 50510, 55510, "LAYER_MERGE");
  item(nullptr, 40508, 30509, 50511, 55511, "LAYER_MERGELOWER");
  separator(nullptr);
  item(nullptr, 40511, 30512, 50514, 55514, "LAYER_COLORIZE");
  item(nullptr, 40512, 30513, 50515, 55515, "LAYER_LOCK");
  item(nullptr, 40518, 30520, 50516, 55516, "LAYER_PROPERTY");
  item(nullptr, 40519, 30521, 50517, 55517, "LAYER_SETTING");
  separator(nullptr);
  // The submenu entry has id 0 and so no command of its own; the tone commands and their separator
  // are added beneath it.
  CMenuItem *tone = r->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30514);
  item(tone, 40513, 30515, 50518, 55518, "LAYER_TONE_AUTO");
  item(tone, 40514, 30516, 50519, 55519, "LAYER_TONE_POINT");
  item(tone, 40515, 30517, 50520, 55520, "LAYER_TONE_GRAY");
  separator(tone);
  item(tone, 40516, 30518, 50521, 55521, "LAYER_TONE_MASKON");
  item(tone, 40517, 30519, 50522, 55522, "LAYER_TONE_MASKOFF");
  separator(nullptr);
  item(nullptr, 40524, 30528, 50524, 55524, "LAYER_SET_MAINLINE");
  separator(nullptr);
  item(nullptr, 40520, 30522, 51400, 56400, "LAYER_PALETTEOPTION");
}

CLayerMenuMap::~CLayerMenuMap() { delete m_root; }

// ---- the palette

CLayerPalette::CLayerPalette() : CPaletteWindow(PALETTE_LAYER, "LayerPalette") {
  GetPaletteMetrics();
  UCRegKey key;
  if (OpenSettingsKey(key, UCRegKey::kRead)) {
    int v = 0;
    // A value that can't be read leaves the member's default, which is a splitter attached to the
    // top. The two flags are reduced to 0 or 1.
    if (key.GetValue(v, "Border")) m_border = v;
    if (key.GetValue(v, "AttachTop")) m_attachTop = v ? 1 : 0;
    if (key.GetValue(v, "AttachBottom")) m_attachBottom = v ? 1 : 0;
  }
  // Paired with RemoveCommandHandler in the destructor, so that the application doesn't go on
  // calling a destroyed palette.
  if (CBaseApp *app = GetApp()) app->AddCommandHandler(this);
}

CLayerPalette::~CLayerPalette() {
  UCRegKey key;
  if (OpenSettingsKey(key, UCRegKey::kWrite)) {
    key.SetValue(m_border, "Border");
    key.SetValue(m_attachTop, "AttachTop");
    key.SetValue(m_attachBottom, "AttachBottom");
  }
  if (CBaseApp *app = GetApp()) app->RemoveCommandHandler(this);
  // Drag tracking must drop its references to this palette as a drop target before the object is
  // gone.
  CDragTracker::ForgetEverywhere(this);
  m_info.Destroy();
}

int CLayerPalette::GetCommandState(int id) {
  // The option command doesn't depend on a document, so it is enabled even when no page is open.
  return id == kPaletteOption ? APPCMD_ENABLED : CPaletteWindow::GetCommandState(id);
}

int CLayerPalette::DoCommand(int id) {
  // Zero tells the caller that the command was not handled here. The option command counts as
  // handled even if there is no application to show the dialog.
  if (id != kPaletteOption) return 0;
  if (CBaseApp *app = GetApp()) app->ShowPreferenceDialog(9, 0);
  return 1;
}

void CLayerPalette::ResetControls() {
  // The bar's controls are rebuilt on each call, whereas the opacity field, the grip and the two
  // views are created once and kept, as the checks below ensure.
  DeleteAllControls();
  AddBitmapButton(kColorize, 2, 2, 20, 20, 4301, resourceImage(20204), 0);
  if (!m_opacityEdit.IsValid()) {
    m_opacityEdit.Create(m_hWnd, 24, 2, 40, 18, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, kOpacityEdit);
    m_opacityEdit.SetNumberRange(0, 100, 0, 100, 1);
    m_opacityEdit.SetUnitText("%");
    ::SendMessageA(m_opacityEdit, WM_SETFONT, reinterpret_cast<WPARAM>(GetPaletteFont(0)), 0);
  }
  CSliderButton *slider = AddSliderButton(kOpacitySlider, 66, 2, 14, 20, 4302);
  slider->GetSlider()->SetRange(100, 0, 100);
  slider->GetSlider()->m_pageStep = 10;
  AddSeparator(1011, 84, 2, 2, 18, 1);
  AddBitmapButton(kNew, 90, 2, 20, 20, 4303, resourceImage(20222), 0);
  AddBitmapButton(kFolder, 112, 2, 20, 20, 4304, resourceImage(20210), 0);
  AddBitmapButton(kDelete, 134, 2, 20, 20, 4305, GetPaletteButtonImage(kDeleteImage), 0);
  AddSeparator(1012, 158, 2, 2, 18, 1);
  AddBitmapButton(kLock, 164, 2, 20, 20, 4306, resourceImage(20262), 0);
  AddSeparator(1013, 188, 2, 2, 18, 1);
  AddBitmapButton(kMenu, 194, 2, 20, 20, 4100, GetPaletteButtonImage(kMenuImage), 0);
  // The position is provisional; Relayout moves the grip to the bottom right corner.
  if (!m_grip) m_grip = CreateScrollBar(RECT{0, 0, GetPaletteMetrics().barWidth, GetPaletteMetrics().barHeight}, kGrip, 2);
  if (GetChildWindowCount() < 2) {
    for (int i = 0; i < 2; ++i) {
      auto *view = new CLayerViewObject;
      AddChildWindow(view);
      // A placeholder size below the bar, which Relayout replaces with the real one.
      const RECT r{0, kBarHeight, 10, kBarHeight + 10};
      view->Create(m_hWnd, &r);
      view->SetOwner(this);
      ::ShowWindow(*view, SW_SHOW);
    }
  }
  UCString title;
  title.LoadStringA(4300);
  ::SetWindowTextA(m_hWnd, title);
  CPaletteWindow::ResetControls();
}

CLayerView *CLayerPalette::GetUpperView() const {
  // Relies on the order of creation in ResetControls: child 0 is the upper view and child 1 the
  // lower. A child window added ahead of them would break this and the cast. Null until the views
  // exist.
  return GetChildWindowCount() > 0 ? static_cast<CLayerView *>(GetChildWindow(0)) : nullptr;
}
CLayerView *CLayerPalette::GetLowerView() const {
  return GetChildWindowCount() > 1 ? static_cast<CLayerView *>(GetChildWindow(1)) : nullptr;
}

RECT CLayerPalette::InfoRect() const {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  const int I = GetPaletteMetrics().barWidth;
  // A strip along the bottom, as high as the bar width, that leaves a square at the right for the
  // grip. With a bar width of 16, a client of 220 by 300 gives 0, 284, 204, 300. The max keeps the
  // width from going negative in a very narrow window.
  return RECT{c.left, c.bottom - I, std::max(c.left, c.right - GetPaletteMetrics().barWidth), c.bottom};
}

RECT CLayerPalette::SplitterRect() const {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  const int I = GetPaletteMetrics().barWidth;
  // The attach flags take precedence over m_border, top before bottom. With a client height of 300
  // and a bar width of 16, a splitter attached to the bottom starts at 300 - 16 - 6 = 278.
  const int top = m_attachTop ? c.top + kBarHeight : m_attachBottom ? c.bottom - I - kSplitter : m_border;
  return RECT{c.left, top, c.right, top + kSplitter};
}

void CLayerPalette::Relayout() {
  // A shaded window has no room for the views, and laying it out would overwrite the splitter
  // position with one for the wrong height.
  if (!m_hWnd || IsShaded() || GetChildWindowCount() < 2) return;
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  const int I = GetPaletteMetrics().barWidth;
  const int topLimit = c.top + kBarHeight, bottomLimit = c.bottom - I - kSplitter;
  if (m_attachTop) {
    m_border = topLimit;
  } else if (m_attachBottom) {
    m_border = bottomLimit;
  } else if (m_border >= bottomLimit) {
    // Shrinking the window past a free splitter attaches it to the bottom. The flag remains when
    // the window grows again, so the splitter then stays at the bottom until it is dragged away.
    m_attachBottom = 1;
    m_border = bottomLimit;
  }
  CLayerView *upper = GetUpperView(), *lower = GetLowerView();
  if (m_attachTop) {
    // Attached to the top, the splitter leaves the upper view no height, so that view is hidden
    // and the lower one takes the whole area. The bottom case mirrors this.
    lower->MoveToRect(RECT{c.left, topLimit + kSplitter, c.right, c.bottom - I});
    ::ShowWindow(*lower, SW_SHOW);
    ::ShowWindow(*upper, SW_HIDE);
  } else if (m_attachBottom) {
    upper->MoveToRect(RECT{c.left, topLimit, c.right, bottomLimit});
    upper->Update(0, nullptr);
    ::ShowWindow(*upper, SW_SHOW);
    ::ShowWindow(*lower, SW_HIDE);
  } else {
    upper->MoveToRect(RECT{c.left, topLimit, c.right, m_border});
    lower->MoveToRect(RECT{c.left, m_border + kSplitter, c.right, c.bottom - I});
    ::ShowWindow(*upper, SW_SHOW);
    ::ShowWindow(*lower, SW_SHOW);
  }
  if (m_grip) ::MoveWindow(m_grip, c.right - GetPaletteMetrics().barHeight, c.bottom - I, GetPaletteMetrics().barWidth, GetPaletteMetrics().barHeight, TRUE);
}

void CLayerPalette::MoveSplitter(int top) {
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  const int topLimit = c.top + kBarHeight, bottomLimit = c.bottom - GetPaletteMetrics().barWidth - kSplitter;
  // The top limit is tested first and each branch sets both flags, so they are never both 1 after
  // a drag. With limits 22 and 278, a top of 10 attaches at 22, 150 stays free and 290 attaches at
  // 278.
  if (top <= topLimit) {
    m_attachTop = 1;
    m_attachBottom = 0;
    m_border = topLimit;
  } else {
    m_attachTop = 0;
    if (top >= bottomLimit) {
      m_border = bottomLimit;
      m_attachBottom = 1;
    } else {
      m_border = top;
      m_attachBottom = 0;
    }
  }
  // Relayout reads the flags and the border, so both have to be final by now. The repaint that
  // follows redraws the splitter's edges in their new place.
  Relayout();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CLayerPalette::Update(int hint, void *param) {
  CPaletteWindow::Update(hint, param);
  // The views are updated even when the palette itself has no window; the controls and the
  // information line need one.
  for (int i = 0; i < GetChildWindowCount(); ++i) GetChildWindow(i)->Update(0, nullptr);
  if (!m_hWnd) return;
  UpdateControls();
  DrawInfoLine();
  FollowLayerPalette();
}

void CLayerPalette::OnEvent(int type, intptr_t value, void *pointer) {
  if (type == kEventCurrentLayerChanged) {
    // For a change of current layer, value carries the layer that was current and pointer the one
    // that is now. The old layer's thumbnail is renewed only if both belong to one document and
    // the old one is still in its layer array, which rules out a layer just taken out.
    auto *was = reinterpret_cast<QVLayer *>(value);
    auto *now = static_cast<QVLayer *>(pointer);
    if (was && was != now && now && was->GetPageDocument() == now->GetPageDocument() &&
        now->GetPageDocument() && now->GetPageDocument()->GetLayerArray()->GetIndex(was) >= 0) {
      CBaseApp *app = GetApp();
      CAppPreference *p = app ? app->GetPreferences() : nullptr;
      const int t = CLayerView::ThumbnailSizeForMode(p ? p->m_layerPaletteThumbnailMode : 0);
      // A size of 0 means that the chosen mode shows no thumbnails, so there is nothing to render.
      if (t) was->UpdateTumbnail(SIZE{t, t}, 1, 1);
      if (CPaletteWindow *palette = app ? app->FindPalette(PALETTE_LAYER) : nullptr) palette->Update(0, nullptr);
    }
  }
  if ((type == kEventActiveDocumentChanged || type == kEventCurrentLayerChanged) && m_hWnd) {
    UpdateControls();
    DrawInfoLine();
  }
}

void CLayerPalette::UpdateControls() {
  LayerPageContext c = ActiveLayerPage();
  NoteShownPage(c.window);
  QVLayer *layer = c ? c.layers->GetCurrentLayer() : nullptr;
  // Without a page or a current layer, the field is emptied and the whole bar disabled, so no old
  // value stays on show.
  if (!layer) {
    if (m_opacityEdit.IsValid()) {
      m_opacityEdit.SetText("");
      ::EnableWindow(m_opacityEdit, FALSE);
    }
    for (int id : {kColorize, kOpacitySlider, kNew, kFolder, kDelete, kLock, kMenu}) EnableControl(id, 0, 1);
    return;
  }
  CBaseApp *app = GetApp();
  const int colorize = app ? app->QueryCommandState(kLayerColorize) : 0;
  // Bit 1 of the command state means enabled and bit 4 checked: a state of 5 gives an enabled,
  // pressed button.
  EnableControl(kColorize, colorize & 1, 1);
  SetControlCheck(kColorize, (colorize & 4) ? 1 : 0, 1);
  // The field writes its own unit after the number.
  if (m_opacityEdit.IsValid()) m_opacityEdit.SetInt(ulMulDiv(layer->GetTransparency(), 100, 256));
  const uint32_t kind = layer->GetLayerType();
  // A lock counts only on a layer that can be locked. Reverse and alias layers have a fixed
  // opacity whether locked or not.
  const int fixed = (layer->CanLock() && layer->IsLocked()) || kind == QVKIND_REVERSE || kind == QVKIND_ALIAS;
  if (m_opacityEdit.IsValid()) ::EnableWindow(m_opacityEdit, fixed ? FALSE : TRUE);
  EnableControl(kOpacitySlider, !fixed, 1);
  // While the page is in an edit mode, the layer list must not change through the bar, so new,
  // folder, delete and lock are disabled. The menu button stays available.
  const int editing = c.handler->GetEditMode() != 0;
  for (int id : {kNew, kFolder, kDelete}) EnableControl(id, !editing, 1);
  EnableControl(kLock, !editing && layer->CanLock(), 1);
  SetControlCheck(kLock, layer->IsLocked() ? 1 : 0, 1);
  EnableControl(kMenu, 1, 1);
}

UCString CLayerPalette::InfoText(QVLayer *layer) {
  UCString text;
  // No layer gives an empty text, so callers may pass the current layer without checking it.
  if (!layer) return text;
  const LayerKind kind = QVLayerUtility::GetLayerTypeToKind(layer);
  QVLayerUtility::GetLayerKindName(text, kind);
  auto bits = [&](unsigned count) {
    UCString name;
    QVLayerUtility::GetLayerBitCountName(name, count);
    UCString part;
    part.Format("(%s)", static_cast<const char *>(name));
    return part;
  };
  const unsigned bitCount = static_cast<unsigned>(layer->GetBitCount());
  // The first group adds resolution and depth, as in "name 600 dpi(depth)", and 0x10D also its
  // printability. 0x112 and 0x201 add the depth alone, and other kinds show just their name.
  switch (static_cast<int>(kind)) {
    case 0x101: case 0x102: case 0x105: case 0x106: case 0x108: case 0x109: case 0x10A: case 0x10B: case 0x10C:
    case 0x10D: case 0x111: case 0x503: {
      UCString dpi;
      dpi.Format(" %d dpi", static_cast<int>(layer->GetResolution()));
      text += dpi;
      text += bits(bitCount);
      if (kind == 0x10D) {
        UCString printability;
        QVLayerUtility::GetLayerPrintabilityName(printability, layer->GetPrintability());
        text += printability;
      }
      break;
    }
    case 0x112:
    case 0x201:
      text += " ";
      // A 0x112 layer of 16 bits is given the name for a count of 2 instead of 16.
      text += bits(kind == 0x112 && bitCount == 16 ? 2 : bitCount);
      break;
    default: break;
  }
  return text;
}

// The line is drawn into m_info and then copied to the window. The image is kept so that OnPaint
// can repeat the copy without asking the document again.
void CLayerPalette::DrawInfoLine() {
  if (!m_hWnd) return;
  const RECT r = InfoRect();
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (!PrepareControlImage(m_info, r)) return;
  {
    // The inner block ends this drawing context before m_info is selected into another one below,
    // since GDI allows a bitmap in only one memory context at a time.
    UCAutoGDI gdi(this, m_info);
    if (!gdi) return;
    HDC dc = *gdi;
    HBRUSH face = CreateSolidBrush(GetPaletteMetrics().face);
    const RECT all{0, 0, w, h};
    // Filled before the page is looked up, so the old text disappears when no page is open.
    FillRect(dc, &all, face);
    DeleteObject(face);
    LayerPageContext c = ActiveLayerPage();
    if (c) {
      const UCString text = InfoText(c.layers->GetCurrentLayer());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetPaletteMetrics().text);
      HGDIOBJ old = SelectObject(dc, GetPaletteFont(0));
      RECT clip{2, 2, w, h};
      ExtTextOutA(dc, 2, 2, ETO_CLIPPED, &clip, text, static_cast<UINT>(text.GetLength()), nullptr);
      SelectObject(dc, old);
    }
  }
  HDC dc = ::GetDC(m_hWnd);
  HDC from = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(from, static_cast<HBITMAP>(m_info));
  BitBlt(dc, r.left, r.top, w, h, from, 0, 0, SRCCOPY);
  // Takes m_info out of the context again, so that the next call can draw into it.
  SelectObject(from, old);
  DeleteDC(from);
  ::ReleaseDC(m_hWnd, dc);
}

void CLayerPalette::OnPaint() {
  // The base paints first; the information line and the splitter are then drawn over its result.
  CPaletteWindow::OnPaint();
  if (!m_hWnd) return;
  HDC dc = ::GetDC(m_hWnd);
  if (m_info.IsValid()) {
    const RECT r = InfoRect();
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, static_cast<HBITMAP>(m_info));
    BitBlt(dc, r.left, r.top, m_info.GetWidth(), m_info.GetHeight(), from, 0, 0, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
  }
  RECT s = SplitterRect();
  DrawEdge(dc, &s, EDGE_ETCHED, BF_TOP);
  // The lower edge is drawn only with the splitter at the bottom, where it borders the information
  // line instead of a view.
  if (m_attachBottom) DrawEdge(dc, &s, EDGE_ETCHED, BF_BOTTOM);
  ::ReleaseDC(m_hWnd, dc);
}

void CLayerPalette::OnSizing(SIZE &client, int edge) {
  CPaletteWindow::OnSizing(client, edge);
  // Only raises what the base class has settled on: 150 by 400 becomes 210 by 400.
  client.cx = std::max<LONG>(client.cx, 210);
  client.cy = std::max<LONG>(client.cy, 200);
}

void CLayerPalette::OnSize(int width, int height) {
  CPaletteWindow::OnSize(width, height);
  // The views are placed first, then the information line is redrawn, because its image has to
  // match the new width.
  Relayout();
  DrawInfoLine();
}

int CLayerPalette::OnLButtonDown(POINT pt, int doubleClick) {
  ::SetFocus(m_hWnd);
  // The base class, with the bar's controls, gets the click first; the splitter takes only what is
  // left over.
  if (CPaletteWindow::OnLButtonDown(pt, doubleClick)) return 1;
  const RECT s = SplitterRect();
  if (!::PtInRect(&s, pt)) return 0;
  m_dragStart = UCPoint(pt.x, pt.y);
  // The grab point and the splitter's top at that moment are kept for the whole drag. Capture then
  // keeps mouse moves coming when the pointer leaves the window.
  m_dragBorder = s.top;
  m_dragging = 1;
  ::SetCapture(m_hWnd);
  return 1;
}

int CLayerPalette::OnLButtonUp(POINT pt) {
  if (m_dragging) {
    m_dragging = 0;
    ::ReleaseCapture();
    return 1;
  }
  return CPaletteWindow::OnLButtonUp(pt);
}

void CLayerPalette::OnMouseMove(POINT pt) {
  CPaletteWindow::OnMouseMove(pt);
  // Measured from the start of the drag, not from the last move, so the splitter doesn't jump or
  // drift after hitting a limit. Grabbed at y 103 with its top at 100, it goes to 117 when the
  // mouse is at 120.
  if (m_dragging) MoveSplitter(m_dragBorder + (pt.y - m_dragStart.y));
  const RECT s = SplitterRect();
  ::SetCursor(LoadCursorA(nullptr, m_dragging || ::PtInRect(&s, pt) ? IDC_SIZENS : IDC_ARROW));
}

void CLayerPalette::OnShowWindow(int show) {
  CLayerView *upper = GetUpperView(), *lower = GetLowerView();
  if (!show) {
    if (upper) ::ShowWindow(*upper, SW_HIDE);
    if (lower) ::ShowWindow(*lower, SW_HIDE);
  } else {
    // Relayout decides which views appear. Showing both outright would bring back the one that an
    // attached splitter hides.
    Relayout();
  }
  CPaletteWindow::OnShowWindow(show);
}

int CLayerPalette::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!control) return 0;
  const int id = control->GetID();
  CBaseApp *app = GetApp();
  // A plain notification with code 0 is a button click. Each command button returns 1 once its
  // command is sent, whatever comes of it.
  if (!sent && code == 0) {
    switch (id) {
      case kColorize: SendPageCommand(kLayerColorize); return 1;
      case kNew: SendPageCommand(kLayerNew); return 1;
      case kFolder: SendPageCommand(kLayerFolderNew); return 1;
      case kDelete: SendPageCommand(kLayerDelete); return 1;
      case kLock: SendPageCommand(kLayerLock); return 1;
      case kMenu: {
        if (!ShowsFrontPage()) return 1;
        // The map is a local object that lives until the popup menu has closed.
        CLayerMenuMap map;
        CMenu menu;
        if (!menu.CreateFromMenuMap(map)) return 1;
        const UCRect &r = control->GetRect();
        // The menu opens below the middle of the button, and the popup needs that point in screen
        // coordinates.
        POINT at{(r.left + r.right) / 2, r.bottom};
        ::ClientToScreen(m_hWnd, &at);
        menu.TrackPopupMenu(at, app ? app->GetMainWindow() : nullptr, 2, 0, 0);
        return 1;
      }
      default: break;
    }
  }
  if (sent && id == kOpacitySlider && record &&
      (code == POPUPNOTIFY_OPENING || code == POPUPNOTIFY_CHANGED || code == POPUPNOTIFY_DESTROYING)) {
    auto *from = static_cast<CONTROLNOTIFYFROM *>(record);
    auto *slider = static_cast<CPopupSlider *>(from->from);
    if (slider) {
      // The comma matters: OpacitySlider first records the layer's opacity, and the popup is then
      // set to it. If there was no layer to read, the record is still -1 and the popup starts at
      // 100.
      if (code == POPUPNOTIFY_OPENING) OpacitySlider(code, 0), slider->SetPos(m_slideOpacity < 0 ? 100 : m_slideOpacity, 1);
      else OpacitySlider(code, slider->GetPos());
    }
    return 1;
  }
  return CPaletteWindow::OnControlNotify(control, sent, code, record);
}

namespace {

// What a live opacity change of the layer redraws.
int liveOpacityUpdate(CPageEditView *view, QVLayer *layer) {
  const uint32_t cls = layer->GetLayerClass(), kind = layer->GetLayerType();
  // For these classes, a change that also affects other content redraws everything. Text and frame
  // groups do so only while their area is shown, bitmap folders in any case, and other layers only
  // if they are normal folders.
  if (cls == 1 || cls == 0x100001 || cls == 0x1000001 || cls == 0x801 || cls == 0x20000001) {
    int whole;
    if (kind == QVKIND_TEXT || kind == QVKIND_TEXT_GROUP)
      whole = view->IsShowTextArea();
    else if (kind == QVKIND_FRAME_GROUP)
      whole = view->IsShowFrameArea();
    else if (layer->IsBitmapFolderLayer())
      whole = 1;
    else
      whole = layer->IsNormalFolderLayer();
    return whole ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_UPDATE_IMAGE;
  }
  if (kind == QVKIND_FRAME_LINE || kind == QVKIND_TEXT_FRAME_V4) return PAGEVIEW_UPDATE_ALL;
  // The two tests are independent, so the result can be both flags or 0; the caller skips the
  // redraw on 0.
  if (kind == QVKIND_UNKNOWN)
    return (view->IsOverlayLayer(layer) ? PAGEVIEW_UPDATE_OVERLAY : 0) | (view->IsRenderLayer(layer) ? PAGEVIEW_UPDATE_IMAGE : 0);
  return PAGEVIEW_UPDATE_OVERLAY;
}

}  // namespace

// Follows one use of the slider: opening records the opacities, each change is applied to the
// layer at once, and closing turns the whole movement into a single undo step.
void CLayerPalette::OpacitySlider(int code, int position) {
  if (!ShowsFrontPage()) return;
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = c ? c.layers->GetCurrentLayer() : nullptr;
  if (!layer) return;
  if (code == POPUPNOTIFY_OPENING) {
    // With the argument 1 the opacity is read in percent; without it, the scale runs to 256.
    m_slideOpacity = layer->GetTransparency(1);
    m_slideMaskOpacity = layer->GetMaskTransparency(1);
    return;
  }
  if (code == POPUPNOTIFY_CHANGED) {
    // A change may arrive with nothing recorded. The starting values are then taken before the
    // layer is altered, since undo needs them.
    if (m_slideOpacity < 0) {
      m_slideOpacity = layer->GetTransparency(1);
      m_slideMaskOpacity = layer->GetMaskTransparency(1);
    }
    // The slider's percentage is converted to the layer's scale: 50 becomes 128 and 100 becomes
    // 256.
    layer->SetTransparency(ulMulDiv(position, 256, 100));
    if (m_opacityEdit.IsValid()) m_opacityEdit.SetInt(position);
    // During the movement only the active view is redrawn; UpdateAllViews follows once the slider
    // closes.
    if (const int word = liveOpacityUpdate(c.view, layer)) c.view->Update(word, nullptr);
    return;
  }
  if (m_slideOpacity < 0) return;
  const int now = layer->GetTransparency(1), nowMask = layer->GetMaskTransparency(1);
  const int was = m_slideOpacity, wasMask = m_slideMaskOpacity;
  // Cleared before the comparison, so that returning early for an unchanged value also leaves the
  // state ready for the next use.
  m_slideOpacity = m_slideMaskOpacity = -1;
  if (now == was && nowMask == wasMask) return;
  // The layer already holds the new value from the live changes, so the old values have to be
  // passed along for undo.
  SetLayerOpacityWithUndo(c.view, layer, was, wasMask, now, nowMask);
  const uint32_t cls = layer->GetLayerClass(), kind = layer->GetLayerType();
  if (cls == 1 || cls == 0x100001 || cls == 0x1000001 || cls == 0x801 || cls == 0x20000001) {
    const int word = kind == QVKIND_FRAME_GROUP || kind == QVKIND_TEXT_GROUP || layer->IsFolderLayer()
                         ? PAGEVIEW_UPDATE_ALL
                         : PAGEVIEW_UPDATE_IMAGE;
    c.handler->UpdateAllViews(PAGEUPDATE_NOT_FIRST, word, nullptr);
    c.view->UpdateToolState(layer);
  } else {
    c.handler->UpdateAllViews(PAGEUPDATE_NOT_FIRST, PAGEVIEW_UPDATE_OVERLAY, nullptr);
  }
}

int CLayerPalette::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_COMMAND && LOWORD(wParam) == kOpacityEdit && (HIWORD(wParam) == 1 || HIWORD(wParam) == EN_KILLFOCUS)) {
    // Left by Tab or a click elsewhere, the field applies what was typed, as Return does.
    if (HIWORD(wParam) == EN_KILLFOCUS) {
      // Reads the modified flag before the base class handles the message. Leaving a field that
      // nobody typed in then records no undo step.
      const int typed = SendMessageA(m_opacityEdit, EM_GETMODIFY, 0, 0) != 0;
      const int base = CPaletteWindow::DefProc(msg, wParam, lParam, result);
      if (!typed) return base;
    }
    // Clearing the flag keeps a value applied with Return from being applied again when the field
    // loses the focus.
    SendMessageA(m_opacityEdit, EM_SETMODIFY, FALSE, 0);
    result = 0;
    int value = 0;
    // Text that isn't a number is ignored, and the message still counts as handled.
    if (!m_opacityEdit.GetInt(value, 0) || !ShowsFrontPage()) return 1;
    LayerPageContext c = ActiveLayerPage();
    QVLayer *layer = c ? c.layers->GetCurrentLayer() : nullptr;
    if (!layer) return 1;
    const int mask = layer->GetMaskTransparency(1);
    // Out-of-range input is clamped, so 150 becomes 100. The mask opacity is passed as both old
    // and new value and so stays the same.
    SetLayerOpacityWithUndo(c.view, layer, layer->GetTransparency(1), mask, std::clamp(value, 0, 100), mask);
    c.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    return 1;
  }
  return CPaletteWindow::DefProc(msg, wParam, lParam, result);
}

// ---- layers dropped on the buttons

int CLayerPalette::DropButtonAt(UCPoint screen) const {
  for (int id : {kNew, kFolder, kDelete}) {
    CBaseControl *b = FindControl(id);
    if (!b) continue;
    RECT r = b->GetRect();
    // Control rectangles are in client coordinates while the drag point is in screen coordinates,
    // so both corners are mapped to the screen before the test.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::MapWindowPoints(m_hWnd, nullptr, corners, 2);
    const RECT s{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (::PtInRect(&s, POINT{screen.x, screen.y})) return id;
  }
  return 0;
}

int CLayerPalette::GetDropRect(RECT *rect) {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  *rect = RECT{c.left, c.top, c.right, c.top + kBarHeight};
  return 1;
}

int CLayerPalette::DragOver(int kind, int phase, UCPoint point, void *, void *) {
  if (kind != 2) return 0;
  const int under = phase == kLeave ? 0 : DropButtonAt(point);
  // The check mark is both the highlight and the memory of the target: Drop reads it to learn
  // which button was under the pointer. Leaving gives 0 and clears all three.
  for (int id : {kNew, kFolder, kDelete}) SetControlCheck(id, id == under, 1);
  ::SetCursor(phase == kLeave ? LoadCursorA(nullptr, IDC_ARROW) : under ? dropCursor() : LoadCursorA(nullptr, IDC_NO));
  return 1;
}

// The drop point is ignored; the button that the last DragOver checked decides. With none checked,
// the drop is taken and nothing happens.
int CLayerPalette::Drop(int kind, UCPoint, void *, void *) {
  if (kind != 2) return 0;
  int pressed = 0;
  for (int id : {kNew, kFolder, kDelete})
    if (auto *b = dynamic_cast<CBitmapButton *>(FindControl(id))) {
      // The mark is read before it is cleared. Clearing comes ahead of the application check, so
      // no button stays pressed when there is nothing to send to.
      if (b->IsChecked()) pressed = id;
      SetControlCheck(id, 0, 1);
    }
  ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  CBaseApp *app = GetApp();
  if (!app) return 1;
  // A drop on the new button copies the layers, whereas a click on it creates one. Folder and
  // delete also use commands of their own here, different from those their clicks send.
  if (pressed == kNew) SendPageCommand(kLayerCopy);
  if (pressed == kFolder) SendPageCommand(kFolderNoSetting);
  if (pressed == kDelete) SendPageCommand(kDeleteNoPrompt);
  return 1;
}
