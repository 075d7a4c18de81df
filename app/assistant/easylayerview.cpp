#include "app/assistant/easylayerview.h"

#include <algorithm>

#include "app/controls/basecontrol.h"
#include "app/controls/shareduiresources.h"
#include "app/palettes/layerview.h"
#include "app/palettes/palettelook.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kEventActiveDocumentChanged = 1, kEventPreferences = 2, kEventLayersChanged = 7;
constexpr int kEyeImage = 18;
constexpr int kLayerDeleteCommand = 40502;
constexpr UINT kCropMarkName = 10081;
constexpr COLORREF kDropLine = 0x000000FF;

COLORREF selectedColor() {
  CBaseApp *app = GetApp();
  CAppPreference *p = app ? app->GetPreferences() : nullptr;
  return p ? p->m_otherSelectedItemColor : RGB(0xC0, 0xD8, 0xF0);
}

void fill(HDC dc, const RECT &r, COLORREF c) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c, int width = 1) {
  HPEN pen = CreatePen(PS_SOLID, width, c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A red band two pixels high from y down.
void dropLine(HDC dc, int left, int right, int y) { fill(dc, RECT{left, y, right, y + 2}, kDropLine); }

HBITMAP sharedImage(int index) {
  CSharedUIResources *s = GetPaletteSharedResources();
  CLayerIconSet *set = s ? s->GetIconSet() : nullptr;
  return set ? static_cast<HBITMAP>(set->GetBitmap(index)) : nullptr;
}

int imageWidth(HBITMAP b) {
  if (!b) return 0;
  UCBitmap bitmap;
  bitmap.Attach(b, 0);
  const int w = bitmap.GetWidth();
  bitmap.Detach();
  return w;
}

// The bitmap with its left edge at x, centred on the rows from top to bottom, magenta left out.
void imageAt(HDC dc, HBITMAP b, int x, int top, int bottom) {
  const int w = imageWidth(b);
  if (!w) return;
  UCGdi gdi;
  gdi.Attach(dc);
  DrawCentredBitmap(&gdi, RECT{x, top, x + w, bottom}, b);
  gdi.Detach();
}

bool isFrameFolder(const QVLayer *l) { return l && l->GetLayerType() == QVKIND_FRAME_FOLDER; }

}  // namespace

CEasyLayerView::CEasyLayerView() {
  GetPaletteMetrics();
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CEasyLayerView::~CEasyLayerView() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
  m_list.SetSize(0);
  m_offscreen.Destroy();
}

void CEasyLayerViewObject::GetWndClassInfo(WNDCLASSEXA &wc) {
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.hInstance = ResolveModule();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
}

int CEasyLayerView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, nullptr,
                                          given ? rect->left : 0, given ? rect->top : 0,
                                          given ? rect->right - rect->left : 0, given ? rect->bottom - rect->top : 0);
}

void CEasyLayerView::ResetControls() {
  if (!m_bar) m_bar = CreateScrollBar(RECT{0, 0, GetPaletteMetrics().barWidth, 10}, kScrollBarId, 1);
  if (!m_renameEdit.IsValid()) {
    m_renameEdit.Create(m_hWnd, 0, 0, 10, 10, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, kRenameId);
    ::SendMessageA(m_renameEdit, WM_SETFONT, reinterpret_cast<WPARAM>(GetPaletteFont(0)), 0);
    ::SendMessageA(m_renameEdit, EM_LIMITTEXT, 256, 0);
  }
  CBaseWindow::ResetControls();
}

void CEasyLayerView::OnEvent(int type, intptr_t, void *) {
  if (type == kEventActiveDocumentChanged || type == kEventPreferences || type == kEventLayersChanged)
    Update(0, nullptr);
}

void CEasyLayerView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  Refresh();
  if (!m_hWnd) return;
  UpdateScrollBar();
  RenderRows();
  BlitRows(nullptr, nullptr);
}

// ---- the list

QVLayer *CEasyLayerView::EditedFrame(QVLayer *target, QVLayer *current) {
  if (target) return target;
  if (!current) return nullptr;
  if (QVLayer *holder = current->IsFrameChild()) return holder;
  return nullptr;
}

void CEasyLayerView::Refresh() {
  LayerPageContext c = ActiveLayerPage();
  if (!c) {
    m_list.SetSize(0);
    return;
  }
  QVLayer *current = c.layers->GetCurrentLayer();
  QVLayer *frame = EditedFrame(c.view->GetTargetLayer(), current);
  if (!frame && isFrameFolder(current)) frame = current;
  BuildList(frame);
}

bool CEasyLayerView::IsListedLayer(QVLayerArray &array, QVLayer *layer, int &skip) const {
  skip = 1;
  if (!layer) return false;
  const uint32_t kind = layer->GetLayerType();
  if (kind == QVKIND_TEXT && layer->GetLayerCategory() == 0x801) return false;
  if (kind == QVKIND_UNKNOWN) return false;
  if (layer->IsCommonLayer()) return m_mode == kFrameMode && kind == QVKIND_TOMBOW;
  if (layer->IsRulerInLayer() || layer->IsSettingTemp()) return false;
  if (QVFolderLayer::LayerTo3DLTLayer(layer) && m_mode >= kDrawingMode) {
    skip = 1 + array.GetLowerIndentLayer(layer, 0);
    return m_mode == kDrawingMode;
  }
  const bool sketch = kind == QVKIND_RASTER_V3 && layer->GetPrintability() == 2;
  switch (m_mode) {
    case kSketchMode: return sketch;
    case kFrameMode:
      if (kind != QVKIND_FRAME_FOLDER) return false;
      skip = 1 + array.GetLowerIndentLayer(layer, 0);
      return true;
    case kDrawingMode:
      if (kind == QVKIND_TONE || kind == QVKIND_TEXT || kind == QVKIND_TEXT_FRAME_V4) return false;
      if (layer->IsNormalFolderLayer() || layer->IsRulerFunction()) return false;
      // A gray sketch layer is a tone function too, and belongs to the sketch tab alone.
      return !sketch;
    case kToneMode: return layer->IsToneFunction() != 0;
    case kTextMode: return kind == QVKIND_TEXT || kind == QVKIND_TEXT_FRAME_V4;
    default: return false;
  }
}

void CEasyLayerView::BuildList(QVLayer *frame) {
  m_list.SetSize(0);
  LayerPageContext c = ActiveLayerPage();
  if (!c) return;
  QVLayerArray &layers = *c.layers;
  int skip = 1;
  if (isFrameFolder(frame) && m_mode >= kDrawingMode) {
    QVLayerPtrArray contents;
    layers.GetLowerIndentLayer(frame, 0, contents);
    for (int i = 0; i < contents.GetSize(); i += std::max(skip, 1))
      if (IsListedLayer(layers, contents[i], skip)) m_list.InsertAt(0, contents[i]);
    return;
  }
  for (int i = layers.GetCount() - 1; i >= 0; i -= std::max(skip, 1)) {
    QVLayer *layer = layers.GetLayer(i);
    if (layer->IsFrameChild()) {
      skip = 1 + layers.GetLowerIndentLayer(layer, 0);
      continue;
    }
    if (IsListedLayer(layers, layer, skip)) m_list.InsertAt(0, layer);
  }
}

int CEasyLayerView::IndexOf(const QVLayer *layer) const {
  if (!layer) return -1;
  for (int i = 0; i < m_list.GetSize(); ++i)
    if (m_list[i] == layer) return i;
  return -1;
}

bool CEasyLayerView::IsCurrentLayerListed() const {
  LayerPageContext c = ActiveLayerPage();
  return c && IndexOf(c.layers->GetCurrentLayer()) >= 0;
}

bool CEasyLayerView::CanAddLayer() const {
  LayerPageContext c = ActiveLayerPage();
  return c && (m_mode == kSketchMode || m_mode == kDrawingMode || m_mode == kToneMode);
}

bool CEasyLayerView::CanDeleteLayer() const {
  if (!IsCurrentLayerListed()) return false;
  switch (m_mode) {
    case kSketchMode:
    case kDrawingMode: return m_list.GetSize() > 1;
    case kToneMode:
    case kTextMode: return true;
    default: return false;
  }
}

uint16_t CEasyLayerView::GetMoveFlags() const {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *current = c ? c.layers->GetCurrentLayer() : nullptr;
  if (!current || current->GetLayerType() == QVKIND_TOMBOW) return 0;
  const int p = IndexOf(current);
  if (p < 0) return 0;
  const int n = m_list.GetSize();
  uint16_t flags = 0;
  if (p > 0) flags |= kMoveDown | kMoveBottom;
  if (p < n - 1) flags |= kMoveTop | kMoveUp;
  QVLayerArray &layers = *c.layers;
  if (QVLayer *frame = current->IsFrameChild()) {
    QVLayerPtrArray contents;  // top first
    layers.GetLowerIndentLayer(frame, 0, contents);
    int at = -1;
    for (int i = 0; i < contents.GetSize(); ++i)
      if (contents[i] == current) at = i;
    for (int i = 0; i < contents.GetSize(); ++i) {
      if (i == at || contents[i]->IsRulerInLayer()) continue;
      flags |= i < at ? kMoveTop : kMoveBottom;
    }
    return flags;
  }
  const int index = layers.GetIndex(current);
  auto free = [&](QVLayer *l) { return !l->IsRulerInLayer() && !l->IsCommonLayer() && !l->IsFrameChild(); };
  for (int i = index + 1; i < layers.GetCount(); ++i)
    if (free(layers.GetLayer(i))) {
      flags |= kMoveTop;
      break;
    }
  for (int i = index - 1; i >= 0; --i)
    if (free(layers.GetLayer(i))) {
      flags |= kMoveBottom;
      break;
    }
  return flags;
}

void CEasyLayerView::DeleteCurrentLayer() {
  LayerPageContext c = ActiveLayerPage();
  if (!c) return;
  QVLayer *current = c.layers->GetCurrentLayer();
  if (IndexOf(current) < 0) return;
  for (int i = 0; i < c.layers->GetCount(); ++i) {
    QVLayer *l = c.layers->GetLayer(i);
    l->Select(l == current ? 1 : 0);
  }
  if (CBaseApp *app = GetApp()) app->DispatchCommand(kLayerDeleteCommand);
}

void CEasyLayerView::SelectLayer(QVLayer *layer, int refresh, int keepHidden) {
  LayerPageContext c = ActiveLayerPage();
  if (!c || !layer) return;
  QVLayerArray &layers = *c.layers;
  QVLayer *old = layers.GetCurrentLayer();
  c.handler->CommitFloatMove(c.view);
  c.handler->FireChangedEvent();
  if (c.handler->GetEditMode() != 0) return;
  layers.SetCurrentLayer(layer, 0, 0);
  int full = 0;
  QVLayerPtrArray folders;
  layers.GetUpperIndentLayer(layer, folders);
  for (int i = 0; i < folders.GetSize(); ++i) {
    QVLayer *f = folders[i];
    if (!f->IsNormalFolderLayer() || f->IsOpen()) continue;
    f->OpenClose(0);
    if (f->IsUsePreview()) full = 1;
  }
  layers.RefreshLowerStatus();
  if (!keepHidden && !layer->IsVisibility()) {
    layer->SetVisibility(1);
    if (layer->GetVisibleAtRead() == -1) layer->PushModify();
    if (c.view->IsRenderLayer(layer)) full = 1;
  }
  c.handler->BackupLayer(layer, 1);
  if (CSelectArea *area = c.handler->GetSelectArea()) area->SelectVectorStrokes();
  if (refresh == 1) {
    if (QVLayer::NeedRenderWithCurrentChange(old, layer) == 1) full = 1;
    c.handler->UpdateAllViews(0, full ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_UPDATE_OVERLAY, nullptr);
  }
}

bool CEasyLayerView::SelectDefaultLayer(int refresh) {
  if (IsCurrentLayerListed()) return false;
  LayerPageContext c = ActiveLayerPage();
  QVLayer *current = c ? c.layers->GetCurrentLayer() : nullptr;
  if (m_mode == kFrameMode && current) {
    if (isFrameFolder(current) || current->GetLayerCategory() != 1) return true;
    QVLayer *to = current->IsFrameChild();
    if (!to) to = c.layers->GetTypeLayer(QVKIND_TOMBOW, 0);
    if (to) {
      SelectLayer(to, refresh, 1);
      return true;
    }
  }
  if (m_list.GetSize() == 0) return false;
  SelectLayer(m_list[m_list.GetSize() - 1], refresh, 1);
  return true;
}

// ---- geometry and scrolling

UCRect CEasyLayerView::GetListRect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  if (m_bar && ::IsWindowVisible(m_bar)) client.right = std::max(client.left, client.right - GetPaletteMetrics().barWidth);
  return UCRect(client);
}

UCRect CEasyLayerView::GetRowRect(int index) const {
  const int n = m_list.GetSize();
  const UCRect list = GetListRect();
  return UCRect(0, (n - index - 1) * kRowHeight - m_scrollPos, list.Width(), (n - index) * kRowHeight - m_scrollPos);
}

int CEasyLayerView::HitTestRow(UCPoint pt) const {
  for (int i = m_list.GetSize() - 1; i >= 0; --i) {
    const UCRect r = GetRowRect(i);
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return i;
  }
  return -1;
}

void CEasyLayerView::UpdateScrollBar() {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int h = m_list.GetSize() * kRowHeight;
  const int listHeight = GetListRect().Height();
  if (h < listHeight)
    m_scrollPos = 0;
  else if (h < listHeight + m_scrollPos)
    m_scrollPos = h - listHeight;
  if (!m_bar) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = h;
  info.nPage = static_cast<UINT>(std::max(listHeight, 0));
  info.nPos = m_scrollPos;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  if (h > listHeight) {
    const int w = GetPaletteMetrics().barWidth;
    ::MoveWindow(m_bar, client.right - w, 0, w, client.bottom, TRUE);
    ::EnableWindow(m_bar, TRUE);
    ::ShowWindow(m_bar, SW_SHOW);
  } else {
    ::ShowWindow(m_bar, SW_HIDE);
    ::EnableWindow(m_bar, FALSE);
  }
}

bool CEasyLayerView::ScrollTo(int value, int flags) {
  if (!m_bar || !::IsWindowEnabled(m_bar)) return false;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  ::GetScrollInfo(m_bar, SB_CTL, &info);
  const int max = info.nMax - static_cast<int>(info.nPage);
  int pos = m_scrollPos;
  if (flags & kRowUp) {
    const int over = pos % kRowHeight;
    pos -= over ? over : kRowHeight;
  } else if (flags & kRowDown) {
    pos = pos - pos % kRowHeight + kRowHeight;
  } else if (flags & kToStart) {
    pos = info.nMin;
  } else if (flags & kToEnd) {
    pos = max;
  } else if (flags & kScrollBy) {
    pos += value;
  } else {
    pos = value;
  }
  pos = std::min(std::max(pos, info.nMin), max);
  if (pos == m_scrollPos) return false;
  info.fMask = SIF_POS;
  info.nPos = pos;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  m_scrollPos = pos;
  if (flags & kRedraw) {
    RenderRows();
    BlitRows(nullptr, nullptr);
  }
  return true;
}

void CEasyLayerView::OnScroll(int id, int delta, int kind) {
  if (id != kScrollBarId) return;
  if (kind == kScrollLineUp)
    ScrollTo(0, kRedraw | kRowUp);
  else if (kind == kScrollLineDown)
    ScrollTo(0, kRedraw | kRowDown);
  else
    ScrollTo(delta, kRedraw | kScrollBy);
}

int CEasyLayerView::OnMouseWheel(POINT, int notches, int, int, int, int) {
  if (notches == 0) return 1;
  ScrollTo(0, kRedraw | (notches < 0 ? kRowDown : kRowUp));
  return 1;
}

void CEasyLayerView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  UpdateScrollBar();
  RenderRows();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- drawing

bool CEasyLayerView::IsHighlightedRow(QVLayer *layer, QVLayer *frame, QVLayer *current) const {
  if (m_mode != kFrameMode) return false;
  if (frame) return layer == frame;
  return !isFrameFolder(current) && layer->GetLayerType() == QVKIND_TOMBOW;
}

void CEasyLayerView::RenderRows() {
  const UCRect list = GetListRect();
  const int w = list.Width(), h = list.Height();
  if (w <= 0 || h <= 0) return;
  if (!PrepareControlImage(m_offscreen, RECT{0, 0, w, h})) return;
  UCAutoGDI gdi(this, m_offscreen);
  if (!gdi) return;
  HDC dc = *gdi;
  const RECT area{0, 0, w, h};
  fill(dc, area, GetSysColor(COLOR_3DFACE));
  LayerPageContext c = ActiveLayerPage();
  QVLayer *current = c ? c.layers->GetCurrentLayer() : nullptr;
  if (!current) return;
  SetBkMode(dc, TRANSPARENT);
  const COLORREF selected = selectedColor();
  QVLayer *frame = m_mode == kFrameMode ? EditedFrame(c.view->GetTargetLayer(), current) : nullptr;
  const int n = m_list.GetSize();
  for (int i = n - 1; i >= 0; --i) {
    const UCRect r = GetRowRect(i);
    if (r.bottom <= 0) continue;
    if (r.top >= h) break;
    DrawRow(dc, i, current, frame, selected);
  }
  if (n == 0 && m_mode != kFrameMode) {
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont(1));
    SetTextColor(dc, 0);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Where a single row would be.
    const UCRect first(0, -m_scrollPos, w, kRowHeight - m_scrollPos);
    for (int k = 0; k < 2; ++k) {
      UCString text;
      text.LoadStringA(static_cast<UINT>(4032 + 2 * m_mode + k));
      RECT tr{first.left, first.top + 4 + k * tm.tmHeight, first.right, first.top + 4 + (k + 1) * tm.tmHeight};
      DrawTextA(dc, text, text.GetLength(), &tr, DT_SINGLELINE | DT_CENTER | DT_TOP | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
  }
  if (m_dropTarget == -1 && n > 0) {
    const UCRect r = GetRowRect(0);
    dropLine(dc, r.left + 1, r.right - 2, r.bottom - 2);
  }
  RECT edge = area;
  DrawEdge(dc, &edge, BDR_SUNKENINNER, BF_TOP | BF_LEFT | BF_SOFT);
  DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
  if (m_dropHighlight) {
    HBRUSH red = CreateSolidBrush(kDropLine);
    RECT outer{1, 1, w, h}, inner{2, 2, w - 1, h - 1};
    FrameRect(dc, &outer, red);
    FrameRect(dc, &inner, red);
    DeleteObject(red);
  }
}

void CEasyLayerView::DrawRow(HDC dc, int index, QVLayer *current, QVLayer *frame, COLORREF selected) {
  QVLayer *layer = m_list[index];
  const UCRect row = GetRowRect(index);
  const RECT r{row.left + 1, row.top + 1, row.right - 2, row.bottom};
  const bool highlighted = IsHighlightedRow(layer, frame, current);
  COLORREF back = index % 2 ? RGB(255, 255, 255) : RGB(0xF0, 0xF0, 0xF0);
  if (layer == current)
    back = selected;
  else if (highlighted)
    back = RGB(std::min(255, GetRValue(selected) + 30), std::min(255, GetGValue(selected) + 30),
               std::min(255, GetBValue(selected) + 30));
  fill(dc, r, back);
  const int eye = HasEyeColumn();
  if (eye && layer->IsVisibility()) imageAt(dc, sharedImage(kEyeImage), r.left + 4, r.top, r.bottom);
  UCGdi gdi;
  gdi.Attach(dc);
  const int iconLeft = r.left + 4 + eye, iconTop = r.top + (r.bottom - r.top - kIconSide) / 2;
  if (CSharedUIResources *s = GetPaletteSharedResources())
    s->DrawLayerIcon(m_hWnd, &gdi, RECT{iconLeft, iconTop, iconLeft + kIconSide, iconTop + kIconSide}, layer, back);
  gdi.Detach();
  UCString name = layer->GetName();
  if (layer->GetLayerType() == QVKIND_TOMBOW) name.LoadStringA(kCropMarkName);
  RECT nr{r.left + eye + kNameGap, row.top, r.right, row.bottom};
  if (highlighted) {
    HBITMAP marker = sharedImage(32);
    const int mw = imageWidth(marker);
    nr.right = r.right - (mw + 4);
    imageAt(dc, marker, r.right - mw - 4, r.top, r.bottom);
  }
  HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont(layer == current ? 1 : 0));
  SetTextColor(dc, 0);
  DrawTextA(dc, name, name.GetLength(), &nr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, oldFont);
  const COLORREF grid = GetSysColor(COLOR_3DDKSHADOW);
  if (index == m_list.GetSize() - 1) line(dc, r.left, r.top, r.right, r.top, grid);
  line(dc, r.left, r.top, r.left, r.bottom, grid);
  line(dc, r.right - 1, r.top, r.right - 1, r.bottom, grid);
  line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, grid);
  if (index == m_dropTarget) dropLine(dc, r.left, r.right, r.top);
}

void CEasyLayerView::BlitRows(HDC dc, const RECT *rect) {
  if (!m_hWnd || !m_offscreen.IsValid()) return;
  CBaseWindow::BlitImage(dc, static_cast<HBITMAP>(m_offscreen), GetListRect(), rect);
}

void CEasyLayerView::OnPaint() {
  RECT damaged{};
  const BOOL any = ::GetUpdateRect(m_hWnd, &damaged, FALSE);
  CBaseWindow::OnPaint();
  if (any) BlitRows(nullptr, &damaged);
}

int CEasyLayerView::OnEraseBkgnd(HDC) { return 0; }
