#include "app/palettes/layerview.h"

#include <algorithm>

#include "app/controls/basecontrol.h"
#include "app/controls/shareduiresources.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/layerpalette.h"
#include "app/palettes/palettelook.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerutility.h"
#include "core/layers/qvselectarealayer.h"
#include "core/layers/qvunknownlayer.h"

namespace {

constexpr int kEventActiveDocumentChanged = 1, kEventPreferences = 2, kEventSaved = 12;
constexpr int kEyeImage = 18, kEyeHiddenAboveImage = 19, kLockImage = 27, kPropertyImage = 29;
constexpr int kFolderOpenImage = 29, kFolderClosedImage = 30;

CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

int thumbnailMode() {
  CAppPreference *p = prefs();
  const int mode = p ? p->m_layerPaletteThumbnailMode : 0;
  return mode >= 0 && mode <= 2 ? mode : 0;
}

}  // namespace

// ---- drawing and renaming shared by the layer lists

COLORREF LayerListSelectedColor() {
  CAppPreference *p = prefs();
  return p ? p->m_otherSelectedItemColor : RGB(0xC0, 0xD8, 0xF0);
}

COLORREF LayerListLighter(COLORREF c, int by) {
  return RGB(std::min(255, GetRValue(c) + by), std::min(255, GetGValue(c) + by), std::min(255, GetBValue(c) + by));
}

HBITMAP LayerListBitmap(int index) {
  CSharedUIResources *s = GetPaletteSharedResources();
  CLayerIconSet *set = s ? s->GetIconSet() : nullptr;
  return set ? static_cast<HBITMAP>(set->GetBitmap(index)) : nullptr;
}

SIZE LayerListBitmapSize(int index) {
  HBITMAP b = LayerListBitmap(index);
  if (!b) return SIZE{16, 16};
  UCBitmap bitmap;
  bitmap.Attach(b, 0);
  const SIZE s{bitmap.GetWidth(), bitmap.GetHeight()};
  bitmap.Detach();
  return s;
}

void LayerListFill(HDC dc, const RECT &r, COLORREF c) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void LayerListLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void LayerListDrawBitmap(HDC dc, const RECT &r, int index) {
  HBITMAP b = LayerListBitmap(index);
  if (!b) return;
  UCGdi gdi;
  gdi.Attach(dc);
  DrawCentredBitmap(&gdi, r, b);
  gdi.Detach();
}

void CreateLayerRenameEdit(CWInlineEdit &edit, HWND parent, int id) {
  if (edit.IsValid()) return;
  edit.Create(parent, 0, 0, 10, 10, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, id);
  ::SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetPaletteFont(0)), 0);
  ::SendMessageA(edit, EM_LIMITTEXT, 256, 0);
}

void ShowLayerRenameEdit(CWInlineEdit &edit, HWND owner, const RECT &line, const UCString &name) {
  HDC dc = ::GetDC(owner);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(edit, WM_GETFONT, 0, 0)));
  RECT measure{0, 0, 0, 0};
  ::DrawTextA(dc, name.IsEmpty() ? "X" : static_cast<const char *>(name), name.IsEmpty() ? 1 : name.GetLength(), &measure,
              DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  ::SelectObject(dc, old);
  ::ReleaseDC(owner, dc);
  const int h = measure.bottom - measure.top;
  const int top = line.top + (line.bottom - line.top - h) / 2;
  edit.SetText(name);
  ::MoveWindow(edit, line.left - 2, top - 2, line.right - line.left + 4, h + 4, TRUE);
  ::ShowWindow(edit, SW_SHOW);
  ::SetFocus(edit);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
}

int RenameLayerWithUndo(CPageDocHandler *handler, QVLayer *layer, const UCString &text) {
  if (!handler || !layer || text.IsEmpty() || text == layer->GetName()) return 0;
  auto *item = new CDoItemLayerProperty(handler, layer);
  item->SetNameById(5500);
  handler->GetDoManager()->AddItem(item);
  layer->SetName(text);
  layer->NameNormalize();
  layer->PushModify();
  CBaseApp *app = GetApp();
  for (uint32_t kind : {PALETTE_LAYER, PALETTE_PROPERTY})
    if (CPaletteWindow *p = app ? app->FindPalette(kind) : nullptr) p->Update(0, nullptr);
  return 1;
}

namespace {

// COLOR_BTNFACE darkened in value by 4000 of 65535.
COLORREF headerColor() {
  const COLORREF f = GetPaletteMetrics().face;
  const int r = GetRValue(f) * 257, g = GetGValue(f) * 257, b = GetBValue(f) * 257;
  const int v = std::max({r, g, b});
  if (v == 0) return f;
  const int nv = std::max(0, v - 4000);
  auto scale = [&](int c) { return static_cast<BYTE>((static_cast<int64_t>(c) * nv / v) / 257); };
  return RGB(scale(r), scale(g), scale(b));
}

COLORREF darker(COLORREF c, int by) {
  return RGB(std::max(0, GetRValue(c) - by), std::max(0, GetGValue(c) - by), std::max(0, GetBValue(c) - by));
}

}  // namespace

LayerPageContext ActiveLayerPage() {
  LayerPageContext c;
  c.window = GetActivePageWindow();
  if (!c.window) return c;
  c.handler = c.window->GetPageDocHandler();
  c.view = c.window->GetPageView();
  c.page = c.window->GetPageDocument();
  if (!c.handler || !c.view || !c.page) return LayerPageContext{};
  c.layers = c.page->GetLayerArray();
  return c;
}

// ---- menus

CLayerSelectMenuMap::CLayerSelectMenuMap() {
  m_root = new CMenuItem;
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40560, 31550, 51410, 56410, "LAYER_SELECT_CHANGE");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40561, 31551, 51411, 56411, "LAYER_SELECT_ALL_EXCEPT_THIS");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40562, 31552, 51412, 56412, "LAYER_SELECT_NOT_ALL_EXCEPT_THIS");
}
CLayerSelectMenuMap::~CLayerSelectMenuMap() { delete m_root; }

CLayerVisibleMenuMap::CLayerVisibleMenuMap() {
  m_root = new CMenuItem;
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40570, 31560, 51420, 56420, "LAYER_VISIBLE_CHANGE");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40571, 31561, 51421, 56421, "LAYER_VISIBLE_ALL_EXCEPT_THIS");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40572, 31562, 51422, 56422, "LAYER_VISIBLE_NOT_ALL_EXCEPT_THIS");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40573, 31563, 51423, 56423, "LAYER_VISIBLE_NOT_SEL_EXCEPT_THIS");
}
CLayerVisibleMenuMap::~CLayerVisibleMenuMap() { delete m_root; }

CLayerPopupMenuMap::CLayerPopupMenuMap() {
  m_root = new CMenuItem;
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40518, 30520, 50516, 55516, "LAYER_PROPERTY");
}
CLayerPopupMenuMap::~CLayerPopupMenuMap() { delete m_root; }

// ---- the view

const uint32_t CLayerView::kSectionCodes[kSectionCount] = {0x100, 0x200, 0x300, 0x400, 0x500};
const uint32_t CLayerView::kSectionCategories[kSectionCount] = {1, 0x1000001, 0x2000001, 0x400, 0x801};

CLayerView::CLayerView() {
  GetPaletteMetrics();
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CLayerView::~CLayerView() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
  m_image.Destroy();
}

void CLayerViewObject::GetWndClassInfo(WNDCLASSEXA &wc) {
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.hInstance = ResolveModule();
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(126));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
  wc.hIconSm = static_cast<HICON>(LoadImageA(wc.hInstance, MAKEINTRESOURCEA(126), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
}

int CLayerView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, nullptr,
                                          given ? rect->left : 0, given ? rect->top : 0,
                                          given ? rect->right - rect->left : 0, given ? rect->bottom - rect->top : 0);
}

int CLayerView::RowHeightForMode(int mode) { return mode == 1 ? 39 : mode == 2 ? 27 : 21; }
int CLayerView::ThumbnailSizeForMode(int mode) { return mode == 1 ? 36 : mode == 2 ? 24 : 0; }
int CLayerView::RowHeight() const { return RowHeightForMode(thumbnailMode()); }

uint32_t CLayerView::SectionOfLayer(QVLayer *layer) {
  switch (layer ? layer->GetLayerCategory() : 1) {
    case 0x400: return 0x400;
    case 0x801: return 0x500;
    case 0x1000001: return 0x200;
    case 0x2000001: return 0x300;
    default: return 0x100;
  }
}

int CLayerView::SectionIndexOfCode(uint32_t code) {
  for (int i = 0; i < kSectionCount; ++i)
    if (kSectionCodes[i] == code) return i;
  return -1;
}

int CLayerView::SectionLayers(QVLayerPtrArray &out, int section, int fromPage) const {
  out.SetSize(0);
  if (section < 0 || section >= kSectionCount) return 0;
  const uint32_t category = kSectionCategories[section];
  if (fromPage) {
    LayerPageContext c = ActiveLayerPage();
    return c ? c.layers->GetCategoryLayer(out, category) : 0;
  }
  for (int i = 0; i < m_display.GetSize(); ++i)
    if (m_display[i]->GetLayerCategory() == category) out.Add(m_display[i]);
  return out.GetSize();
}

int CLayerView::SectionCount(int section, int fromPage) const {
  QVLayerPtrArray list;
  return SectionLayers(list, section, fromPage);
}

int CLayerView::VisibleRowCount(int section) const {
  if (section < 0) {
    int n = 0;
    for (int i = 0; i < kSectionCount; ++i) n += VisibleRowCount(i);
    return n;
  }
  return m_sectionOpen[section] ? SectionCount(section, 0) : 0;
}

QVLayer *CLayerView::LayerAt(int section, int row) const {
  QVLayerPtrArray list;
  SectionLayers(list, section, 0);
  return row >= 0 && row < list.GetSize() ? list[row] : nullptr;
}

int CLayerView::RowOfLayer(QVLayer *layer, int *section) const {
  const int s = SectionIndexOfCode(SectionOfLayer(layer));
  if (section) *section = s;
  QVLayerPtrArray list;
  SectionLayers(list, s, 0);
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == layer) return i;
  return -1;
}

int CLayerView::ContentHeight() const {
  int h = 0;
  const int row = RowHeight();
  for (int i = 0; i < kSectionCount; ++i) h += kHeaderHeight + VisibleRowCount(i) * row;
  return h;
}

UCRect CLayerView::ListArea() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  UCRect r(client.left, client.top, std::max(client.left, client.right - GetPaletteMetrics().barWidth), client.bottom);
  return r;
}

namespace {

int sectionTop(const CLayerView &view, int section) {
  int y = -view.GetScrollPos();
  const int row = view.RowHeight();
  for (int i = 0; i < section; ++i) y += CLayerView::kHeaderHeight + view.VisibleRowCount(i) * row;
  return y;
}

}  // namespace

void CLayerView::HeaderGeometry(int section, UCRect out[7]) const {
  const UCRect area = ListArea();
  const int top = sectionTop(*this, section);
  const int centre = top + kHeaderHeight / 2;
  const int L = area.left;
  out[0] = UCRect(L + 2, centre - 6, L + 14, centre + 6);
  out[1] = section == 4 ? UCRect() : UCRect(L + 16, centre - 6, L + 28, centre + 6);
  out[2] = section == 1 ? UCRect(L + 94, centre - 6, L + 106, centre + 6) : UCRect();
  out[3] = section == 1 ? UCRect(L + 106, centre - 6, L + 118, centre + 6) : UCRect();
  out[4] = UCRect(L + 30, top + 1, area.right, top + kHeaderHeight);
  out[5] = UCRect(L, top, area.right, top + kHeaderHeight);
  out[6] = UCRect();
}

int CLayerView::Depth(QVLayer *layer) const {
  int depth = layer->GetPaletteIndent();
  LayerPageContext c = ActiveLayerPage();
  QVLayer *frame = c ? c.view->GetTargetLayer() : nullptr;
  if (frame && !layer->IsCommonLayer()) depth = depth - frame->GetPaletteIndent() - 1;
  return std::max(0, depth);
}

int CLayerView::HasFolderTriangle(QVLayer *layer) const {
  if (!layer->IsFolderLayer()) return 0;
  return !layer->IsBitmapFolderLayer() || layer->GetLayerizeRuler();
}

void CLayerView::RowGeometry(int section, int row, UCRect out[kRowRectCount]) const {
  for (int i = 0; i < kRowRectCount; ++i) out[i] = UCRect();
  QVLayer *layer = LayerAt(section, row);
  if (!layer) return;
  const UCRect area = ListArea();
  const int H = RowHeight(), mode = thumbnailMode();
  const int top = sectionTop(*this, section) + kHeaderHeight + (VisibleRowCount(section) - row - 1) * H;
  const int bottom = top + H, centre = top + H / 2;
  const int L = area.left, R = area.right;
  const int X = L + 15 * Depth(layer) + 42;
  const int triangle = HasFolderTriangle(layer);
  out[kRowRect] = UCRect(L, top, R, bottom);
  out[kEyeRect] = UCRect(L + 2, top, L + 22, bottom);
  out[kMarkRect] = UCRect(L + 22, top, L + 42, bottom);
  if (triangle) out[kFolderRect] = UCRect(X + 1, top, X + 11, bottom);
  const int t = layer->HaveThumbnail() ? ThumbnailSizeForMode(mode) : 0;
  const int thumbLeft = X + 2 + (triangle ? 10 : 0);
  out[kThumbRect] = UCRect(thumbLeft, centre - t / 2, thumbLeft + t, centre - t / 2 + t);
  const int iconTop = mode == 1 && t ? centre - 1 - 16 : centre - 8;
  out[kIconRect] = UCRect(out[kThumbRect].right + 2, iconTop, out[kThumbRect].right + 18, iconTop + 16);
  const int swatch = layer->IsColorize() && layer->CanColorize() ? 16 : 0;
  out[kSwatchRect] = UCRect(out[kIconRect].right + 2, iconTop, out[kIconRect].right + 2 + swatch, iconTop + 16);
  const SIZE lockSize = LayerListBitmapSize(kLockImage);
  const int lockWidth = layer->IsEssentialLocked() ? lockSize.cx : 0;
  const int swatchCentre = iconTop + 8;
  out[kLockRect] = UCRect(out[kSwatchRect].right + 2, swatchCentre - lockSize.cy / 2, out[kSwatchRect].right + 2 + lockWidth,
                          swatchCentre - lockSize.cy / 2 + lockSize.cy);
  const SIZE prop = LayerListBitmapSize(kPropertyImage);
  out[kPropertyRect] = UCRect(R - prop.cx - 2, swatchCentre - prop.cy / 2, R - 2, swatchCentre - prop.cy / 2 + prop.cy);
  if (mode == 1 && t)
    out[kNameRect] = UCRect(out[kIconRect].left, out[kIconRect].bottom + 2, R - 2, out[kIconRect].bottom + 18);
  else
    out[kNameRect] = UCRect(out[kLockRect].right + 4, top, out[kPropertyRect].left, bottom);
}

CLayerView::TopItem CLayerView::GetTopItem() const {
  int y = 0;
  const int H = RowHeight();
  for (int s = 0; s < kSectionCount; ++s) {
    if (y + kHeaderHeight > m_scrollPos) return TopItem{s, -1, y - m_scrollPos};
    y += kHeaderHeight;
    const int rows = VisibleRowCount(s);
    for (int i = 0; i < rows; ++i) {
      // Rows are laid out top down from the highest.
      if (y + H > m_scrollPos) return TopItem{s, rows - 1 - i, y - m_scrollPos};
      y += H;
    }
  }
  return TopItem{kSectionCount - 1, -1, y - m_scrollPos};
}

int CLayerView::IsHeaderButtonEnabled(int section, uint32_t button) const {
  LayerPageContext c = ActiveLayerPage();
  if (!c || c.handler->GetEditMode() != 0) return 0;
  if (button == LayerViewHit::kTriangle) return 1;
  if (button == LayerViewHit::kNewLayer) return section != 4;
  if (section != 1) return 0;
  if (button == LayerViewHit::kSelectToLayer) {
    CSelectArea *area = c.handler->GetSelectArea();
    return area && area->GetState() != 0;
  }
  if (button == LayerViewHit::kLayerToSelect) {
    if (c.handler->IsExclusionSelectionOnly()) return 0;
    QVLayerPtrArray selections;
    c.layers->GetCategoryLayer(selections, 0x1000001);
    for (int i = 0; i < selections.GetSize(); ++i)
      if (selections[i]->IsVisibility()) return 1;
  }
  return 0;
}

int CLayerView::HitTest(POINT pt, LayerViewHit &hit) const {
  const UCRect area = ListArea();
  if (!area.PtInRect(pt)) return 0;
  LayerPageContext c = ActiveLayerPage();
  for (int s = 0; s < kSectionCount; ++s) {
    UCRect header[7];
    HeaderGeometry(s, header);
    if (header[5].PtInRect(pt)) {
      hit = LayerViewHit{};
      hit.flags = LayerViewHit::kHeader;
      hit.section = s;
      hit.row = -1;
      hit.rect = header[5];
      // The triangle folds even without a page; the buttons need one.
      static const uint32_t kButtons[4] = {LayerViewHit::kTriangle, LayerViewHit::kNewLayer,
                                           LayerViewHit::kSelectToLayer, LayerViewHit::kLayerToSelect};
      for (int b = 0; b < 4; ++b) {
        if (header[b].IsRectEmpty() || !header[b].PtInRect(pt)) continue;
        if (!c || !IsHeaderButtonEnabled(s, kButtons[b])) break;
        hit.flags |= kButtons[b];
        hit.rect = header[b];
        break;
      }
      return 1;
    }
    if (!c || !m_sectionOpen[s]) continue;
    const int rows = VisibleRowCount(s);
    for (int r = 0; r < rows; ++r) {
      UCRect g[kRowRectCount];
      RowGeometry(s, r, g);
      if (!g[kRowRect].PtInRect(pt)) continue;
      hit = LayerViewHit{};
      hit.flags = LayerViewHit::kRow;
      hit.section = s;
      hit.row = r;
      hit.rect = g[kRowRect];
      static const struct {
        int index;
        uint32_t flag;
      } kParts[] = {{kEyeRect, LayerViewHit::kEye},       {kMarkRect, LayerViewHit::kMark},
                    {kFolderRect, LayerViewHit::kFolderTriangle}, {kThumbRect, LayerViewHit::kThumbnail},
                    {kIconRect, LayerViewHit::kKindIcon}, {kSwatchRect, LayerViewHit::kSwatch},
                    {kLockRect, LayerViewHit::kLock},     {kPropertyRect, LayerViewHit::kProperty},
                    {kNameRect, LayerViewHit::kName}};
      for (const auto &p : kParts)
        if (!g[p.index].IsRectEmpty() && g[p.index].PtInRect(pt)) {
          hit.flags |= p.flag;
          break;
        }
      return 1;
    }
  }
  return 0;
}

// ---- building and following the page

void CLayerView::RebuildDisplayList() {
  m_display.SetSize(0);
  LayerPageContext c = ActiveLayerPage();
  if (!c) return;
  QVLayerArray &layers = *c.layers;
  layers.RefreshLowerStatus();
  QVLayer *frame = c.view->GetTargetLayer();
  // Walked top down, each kept layer put first, so the list keeps page order.
  for (int i = layers.GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l) continue;
    if (l->GetLayerType() == QVKIND_TEXT && l->GetLayerCategory() == 0x801) continue;
    if (l->IsSettingTemp()) continue;
    if (frame && !l->IsCommonLayer() && (l == frame || !l->IsThisParentLayer(frame))) continue;
    m_display.InsertAt(0, l);
    if (!l->IsFolderLayer() || l->IsOpen()) continue;
    const int indent = l->GetPaletteIndent();
    if (l->IsBitmapFolderLayer()) {
      while (i - 1 >= 0 && layers.GetLayer(i - 1)->IsRulerInLayer() && layers.GetLayer(i - 1)->GetPaletteIndent() > indent)
        --i;
    } else {
      while (i - 1 >= 0 && layers.GetLayer(i - 1)->GetPaletteIndent() > indent) --i;
    }
  }
}

void CLayerView::ResetControls() {
  if (!m_bar) m_bar = CreateScrollBar(RECT{0, 0, GetPaletteMetrics().barWidth, 10}, kScrollBarId, 1);
  CreateLayerRenameEdit(m_renameEdit, m_hWnd, kRenameId);
  CBaseWindow::ResetControls();
}

void CLayerView::OnEvent(int type, intptr_t, void *) {
  if (!IsValid()) return;
  if (type == kEventActiveDocumentChanged || type == kEventPreferences ||
      (type == kEventSaved && thumbnailMode() != 0))
    Update(0, nullptr);
}

namespace {
LayerPaletteFollower g_paletteFollower = nullptr;
}  // namespace

void SetLayerPaletteFollower(LayerPaletteFollower follower) { g_paletteFollower = follower; }

void FollowLayerPalette() {
  if (g_paletteFollower) g_paletteFollower();
}

void CLayerView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  m_hot = LayerViewHit{};
  RebuildDisplayList();
  if (!m_hWnd) return;
  UpdateScrollBar();
  DrawImage();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateToolHints();
}

void CLayerView::UpdateScrollBar() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int page = client.bottom - client.top;
  const int content = ContentHeight();
  if (content < page)
    m_scrollPos = 0;
  else if (m_scrollPos + page > content)
    m_scrollPos = content - page;
  if (m_scrollPos < 0) m_scrollPos = 0;
  if (!m_bar) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = content;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = m_scrollPos;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  const UCRect area = ListArea();
  ::MoveWindow(m_bar, area.right, client.top, GetPaletteMetrics().barWidth, page, TRUE);
  ::EnableWindow(m_bar, page < content ? TRUE : FALSE);
}

void CLayerView::UpdateToolHints() {
  if (!m_hWnd || !GetToolHints()) return;
  for (int s = 0; s < kSectionCount; ++s) {
    UCRect header[7];
    HeaderGeometry(s, header);
    SetToolHint(2000 + s, static_cast<UINT>(m_sectionOpen[s] ? 4311 : 4310), &header[0], 0);
    static const int kNewHint[4] = {2100, 2102, 2103, 2104};
    static const UINT kNewText[4] = {4312, 4314, 4315, 4316};
    if (s < 4) SetToolHint(kNewHint[s], kNewText[s], &header[1], 0);
    if (s == 1) {
      SetToolHint(2105, static_cast<UINT>(4317), &header[2], 0);
      SetToolHint(2106, static_cast<UINT>(4318), &header[3], 0);
    }
  }
}

int CLayerView::Scroll(int amount, int byRows) {
  if (!m_bar || !::IsWindowEnabled(m_bar)) return 0;
  int pos = m_scrollPos;
  if (byRows) {
    const TopItem top = GetTopItem();
    const int H = RowHeight();
    if (amount <= 0) {
      if (top.offset < 0)
        pos += top.offset;
      else if (top.row >= 0)
        pos -= H;
      else if (top.section > 0)
        pos -= VisibleRowCount(top.section - 1) > 0 ? H : kHeaderHeight;
    } else {
      pos += top.offset + (top.row >= 0 ? H : kHeaderHeight);
    }
  } else {
    pos += amount;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  pos = std::min(pos, ContentHeight() - static_cast<int>(client.bottom - client.top));
  pos = std::max(pos, 0);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  if (pos == m_scrollPos) return 0;
  m_scrollPos = pos;
  DrawImage();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateToolHints();
  return 1;
}

// ---- drawing

void CLayerView::DrawImage() {
  const UCRect area = ListArea();
  const int w = area.Width(), h = area.Height();
  if (!PrepareControlImage(m_image, area)) return;
  UCAutoGDI gdi(this, m_image);
  if (!gdi) return;
  HDC dc = *gdi;
  LayerListFill(dc, RECT{0, 0, w, h}, GetPaletteMetrics().face);
  SetBkMode(dc, TRANSPARENT);
  const TopItem top = GetTopItem();
  int first = 1;
  for (int s = top.section; s < kSectionCount; ++s) {
    UCRect header[7];
    HeaderGeometry(s, header);
    if (header[5].top >= h) break;
    if (s != top.section || top.row < 0) {
      DrawHeader(dc, s, first);
      first = 0;
    }
    if (!m_sectionOpen[s]) continue;
    const int rows = VisibleRowCount(s);
    const int startRow = s == top.section && top.row >= 0 ? top.row : rows - 1;
    for (int r = startRow; r >= 0; --r) {
      UCRect g[kRowRectCount];
      RowGeometry(s, r, g);
      if (g[kRowRect].top >= h) break;
      DrawRow(dc, s, r, first);
      first = 0;
    }
  }
  m_hot = LayerViewHit{};
}

void CLayerView::DrawHeader(HDC dc, int section, int first) {
  UCRect g[7];
  HeaderGeometry(section, g);
  const UCRect &r = g[5];
  const COLORREF shadow = GetPaletteMetrics().darkShadow;
  LayerListFill(dc, r, headerColor());
  LayerListLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, shadow);
  LayerListLine(dc, r.left, r.top, r.left, r.bottom, shadow);
  LayerListLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, shadow);
  if (first) LayerListLine(dc, r.left, r.top, r.right, r.top, shadow);
  DrawHeaderButtons(dc, section);
  UCString title;
  QVLayerUtility::GetLayerCategoryName(title, static_cast<LayerKind>(kSectionCodes[section] | 1));
  LayerPageContext c = ActiveLayerPage();
  QVLayer *current = c ? c.layers->GetCurrentLayer() : nullptr;
  const int bold =
      current && (static_cast<uint32_t>(QVLayerUtility::GetLayerCategoryToKind(current)) & 0xFF00) == kSectionCodes[section];
  HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont(bold ? 1 : 0));
  SetTextColor(dc, GetPaletteMetrics().text);
  RECT t = g[4];
  ExtTextOutA(dc, t.left, t.top, ETO_CLIPPED, &t, title, static_cast<UINT>(title.GetLength()), nullptr);
  SelectObject(dc, oldFont);
}

void CLayerView::DrawHeaderButtons(HDC dc, int section) {
  UCRect g[7];
  HeaderGeometry(section, g);
  const COLORREF back = headerColor();
  // The triangle: down when open, right when folded, lighter without layers.
  {
    const UCRect &r = g[0];
    LayerListFill(dc, r, back);
    const COLORREF c = SectionCount(section, 0) > 0 ? GetPaletteMetrics().darkShadow : GetPaletteMetrics().shadow;
    POINT pts[4];
    int count;
    if (m_sectionOpen[section]) {
      const int x = r.left + (r.Width() - 8) / 2, y = r.top + (r.Height() - 4) / 2;
      pts[0] = {x, y};
      pts[1] = {x + 7, y};
      pts[2] = {x + 4, y + 3};
      pts[3] = {x + 3, y + 3};
      count = 4;
    } else {
      const int x = r.left + (r.Width() - 4) / 2, y = r.top + (r.Height() - 8) / 2;
      pts[0] = {x, y};
      pts[1] = {x + 3, y + 3};
      pts[2] = {x + 3, y + 4};
      pts[3] = {x, y + 7};
      count = 4;
    }
    HBRUSH brush = CreateSolidBrush(c);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
    Polygon(dc, pts, count);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(brush);
    DeleteObject(pen);
  }
  static const int kNewImages[4] = {0, 4, 6, 8};
  struct Button {
    int rect;
    uint32_t flag;
    int enabledImage;
  };
  const Button buttons[3] = {{1, LayerViewHit::kNewLayer, section < 4 ? kNewImages[section] : -1},
                             {2, LayerViewHit::kSelectToLayer, 10},
                             {3, LayerViewHit::kLayerToSelect, 12}};
  for (const Button &b : buttons) {
    const UCRect &r = g[b.rect];
    if (r.IsRectEmpty() || b.enabledImage < 0) continue;
    LayerListFill(dc, r, back);
    const int enabled = IsHeaderButtonEnabled(section, b.flag);
    const int pressed = enabled && m_pressedButton && m_pressedHit.section == section && (m_pressedHit.flags & b.flag);
    RECT at = r;
    if (pressed) at = RECT{r.left + 1, r.top + 1, r.right, r.bottom};
    LayerListDrawBitmap(dc, at, b.enabledImage + (enabled ? 0 : 1));
  }
  // The hot button framed raised, or sunken while pressed; disabled ones stay flat.
  const uint32_t buttonFlags = LayerViewHit::kTriangle | LayerViewHit::kNewLayer | LayerViewHit::kSelectToLayer |
                               LayerViewHit::kLayerToSelect;
  const LayerViewHit &h = m_pressedButton ? m_pressedHit : m_hot;
  if ((h.flags & LayerViewHit::kHeader) && (h.flags & buttonFlags) && h.section == section) {
    RECT r = h.rect;
    DrawEdge(dc, &r, m_pressedButton ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
}

void CLayerView::DrawRow(HDC dc, int section, int row, int first) {
  QVLayer *layer = LayerAt(section, row);
  if (!layer) return;
  UCRect g[kRowRectCount];
  RowGeometry(section, row, g);
  LayerPageContext c = ActiveLayerPage();
  if (!c) return;
  const UCRect &r = g[kRowRect];
  const COLORREF shadow = GetPaletteMetrics().darkShadow;
  const int depth = Depth(layer);
  QVLayer *current = c.layers->GetCurrentLayer();
  LayerListFill(dc, r, RGB(255, 255, 255));
  LayerListLine(dc, r.left, r.top, r.left, r.bottom, shadow);
  LayerListLine(dc, r.left + 1, r.top, r.left + 1, r.bottom, RGB(255, 255, 255));
  LayerListLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, shadow);
  if (first) LayerListLine(dc, r.left, r.top, r.right, r.top, shadow);
  // The highlight, from the mark column's edge, not indented.
  COLORREF highlight = CLR_INVALID;
  if (layer->IsSelected())
    highlight = LayerListSelectedColor();
  else if (layer->IsUpperSelected() && depth > 0)
    highlight = LayerListLighter(LayerListSelectedColor(), 30);
  else if (c.handler->GetEditMode() != 0)
    highlight = RGB(210, 210, 210);
  else if (layer->GetLayerType() == QVKIND_SELECT_AREA && static_cast<QVSelectAreaLayer *>(layer)->GetSelectMode() == 2)
    highlight = layer->IsVisibility() ? RGB(255, 64, 0) : RGB(255, 225, 225);
  if (highlight != CLR_INVALID) LayerListFill(dc, RECT{r.left + 43, r.top, r.right - 1, r.bottom - 1}, highlight);
  // The bottom edge, open under the next row's indent.
  QVLayer *below = LayerAt(section, row - 1);
  if (!below) {
    LayerListLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, shadow);
  } else {
    const int k = Depth(below);
    const int markRight = g[kMarkRect].right;
    LayerListLine(dc, r.left, r.bottom - 1, markRight, r.bottom - 1, shadow);
    LayerListLine(dc, markRight + 15 * k, r.bottom - 1, r.right, r.bottom - 1, shadow);
    if (k > 0 && (below->IsEssentialSelected() || layer->IsSelected()))
      LayerListLine(dc, markRight, r.bottom - 1, markRight + 15 * k, r.bottom - 1, LayerListSelectedColor());
  }
  // Eye and mark columns in the layer's palette colour.
  const COLORREF palette = layer->GetPaletteColor() & 0xFFFFFF;
  for (int col : {kEyeRect, kMarkRect}) {
    const UCRect &e = g[col];
    const RECT inner{e.left, e.top + (first ? 1 : 0), e.right, e.bottom - 1};
    LayerListFill(dc, inner, palette);
    const COLORREF dark = darker(palette, 64);
    LayerListLine(dc, inner.left, inner.top, inner.left, inner.bottom, dark);
    LayerListLine(dc, inner.left, inner.top, inner.right, inner.top, dark);
    LayerListLine(dc, inner.right - 1, inner.top, inner.right - 1, inner.bottom, RGB(255, 255, 255));
    LayerListLine(dc, inner.left, inner.bottom - 1, inner.right, inner.bottom - 1, RGB(255, 255, 255));
  }
  LayerListLine(dc, g[kMarkRect].right - 1, r.top, g[kMarkRect].right - 1, r.bottom, shadow);
  if (layer->IsVisibility()) LayerListDrawBitmap(dc, g[kEyeRect], depth > 0 && !layer->IsUpperVisibility() ? kEyeHiddenAboveImage : kEyeImage);
  int mark = -1;
  if (layer->IsReferLayer())
    mark = layer == current ? 26 : layer->IsSelected() ? 25 : 24;
  else if (layer == current)
    mark = 20;
  else if (layer->IsSelected())
    mark = 22;
  else if (layer->IsFolderLayer() && !layer->IsOpen() && current && current->IsThisParentLayer(layer))
    mark = 21;
  if (mark >= 0) LayerListDrawBitmap(dc, g[kMarkRect], mark);
  if (!layer->IsModifiable()) LayerListDrawBitmap(dc, g[kMarkRect], 23);
  if (HasFolderTriangle(layer)) LayerListDrawBitmap(dc, g[kFolderRect], layer->IsOpen() ? kFolderOpenImage : kFolderClosedImage);
  const int mode = thumbnailMode();
  UCGdi gdi;
  gdi.Attach(dc);
  if (mode != 0 && layer->HaveThumbnail() && !g[kThumbRect].IsRectEmpty()) {
    const int t = ThumbnailSizeForMode(mode);
    layer->DrawThumbnail(&gdi, g[kThumbRect], SIZE{t, t});
  }
  if (CSharedUIResources *s = GetPaletteSharedResources()) s->DrawLayerIcon(m_hWnd, &gdi, g[kIconRect], layer, RGB(255, 255, 255));
  if (!g[kSwatchRect].IsRectEmpty()) {
    const UCRect &sw = g[kSwatchRect];
    const int side = sw.Width() * 3 / 4;
    const RECT sub{sw.right - side, sw.bottom - side, sw.right, sw.bottom};
    const RECT main{sw.left, sw.top, sw.left + side, sw.top + side};
    LayerListFill(dc, sub, layer->GetSubColor() & 0xFFFFFF);
    HBRUSH black = CreateSolidBrush(0);
    FrameRect(dc, &sub, black);
    LayerListFill(dc, main, layer->GetMainColor() & 0xFFFFFF);
    FrameRect(dc, &main, black);
    DeleteObject(black);
  }
  if (layer->IsEssentialLocked()) LayerListDrawBitmap(dc, g[kLockRect], layer->IsLocked() ? kLockImage : kLockImage + 1);
  gdi.Detach();
  LayerListDrawBitmap(dc, g[kPropertyRect], kPropertyImage);
  UCString name = layer->GetName();
  COLORREF colour = 0;
  if (layer->GetLayerType() == QVKIND_UNKNOWN) {
    UCString kind;
    static_cast<QVUnknownLayer *>(layer)->GetOrgLayerTypeName(kind);
    name.Format("%s [%s]", static_cast<const char *>(layer->GetName()), static_cast<const char *>(kind));
    colour = RGB(255, 0, 0);
  }
  HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont(layer == current ? 1 : 0));
  SetTextColor(dc, colour);
  RECT nr = g[kNameRect];
  DrawTextA(dc, name, name.GetLength(), &nr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, oldFont);
}

void CLayerView::BlitImage(HDC dc, const RECT *rect) {
  if (!m_image.IsValid()) return;
  CBaseWindow::BlitImage(dc, static_cast<HBITMAP>(m_image), ListArea(), rect);
}

void CLayerView::OnPaint() {
  RECT damaged{};
  const BOOL any = ::GetUpdateRect(m_hWnd, &damaged, FALSE);
  CBaseWindow::OnPaint();
  if (any) BlitImage(nullptr, &damaged);
}

int CLayerView::OnEraseBkgnd(HDC) { return 0; }

void CLayerView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  // Only a real resize ends a rename: layouts that keep the size come with activation too.
  const int resized = width != m_lastSize.cx || height != m_lastSize.cy;
  m_lastSize = SIZE{width, height};
  if (resized && m_renameEdit.IsValid() && ::IsWindowVisible(m_renameEdit)) ::SetFocus(m_hWnd);
  UpdateScrollBar();
  DrawImage();
  UpdateToolHints();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void CLayerView::OnScroll(int id, int delta, int kind) {
  if (id != kScrollBarId) return;
  if (kind == kScrollLineUp)
    Scroll(-1, 1);
  else if (kind == kScrollLineDown)
    Scroll(1, 1);
  else
    Scroll(delta, 0);
}

void CLayerView::RedrawHot(const LayerViewHit &hit) {
  if (!hit.flags) return;
  UCAutoGDI gdi(this, m_image);
  if (!gdi) return;
  HDC dc = *gdi;
  SetBkMode(dc, TRANSPARENT);
  if (hit.flags & LayerViewHit::kHeader) DrawHeaderButtons(dc, hit.section);
  RECT r = hit.rect;
  const UCRect area = ListArea();
  ::OffsetRect(&r, area.left, area.top);
  ::InvalidateRect(m_hWnd, &r, FALSE);
}

void CLayerView::OnMouseMove(POINT pt) {
  CBaseWindow::OnMouseMove(pt);
  LayerViewHit hit;
  if (!HitTest(pt, hit)) return;
  if (hit == m_hot) return;
  const LayerViewHit old = m_hot;
  m_hot = hit;
  if (old.flags & LayerViewHit::kHeader) RedrawHot(old);
  if (hit.flags & LayerViewHit::kHeader) RedrawHot(hit);
}

void CLayerView::OnMouseLeave() {
  CBaseWindow::OnMouseLeave();
  const LayerViewHit old = m_hot;
  m_hot = LayerViewHit{};
  if (old.flags & LayerViewHit::kHeader) RedrawHot(old);
}

int CLayerView::OnMouseWheel(POINT, int notches, int, int, int, int) {
  if (m_renameEdit.IsValid() && ::GetFocus() == m_renameEdit) ::SetFocus(m_hWnd);
  Scroll(notches <= 0 ? 1 : -1, 1);
  return 1;
}

int CLayerView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  switch (msg) {
    case WM_NCCALCSIZE: {
      if (auto *r = reinterpret_cast<RECT *>(lParam)) ::InflateRect(r, -1, -1);
      result = 0;
      return 1;
    }
    case WM_NCPAINT: {
      HDC dc = ::GetWindowDC(m_hWnd);
      RECT r;
      ::GetWindowRect(m_hWnd, &r);
      ::OffsetRect(&r, -r.left, -r.top);
      ::DrawEdge(dc, &r, BDR_SUNKENINNER, BF_TOP | BF_LEFT | BF_SOFT);
      ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
      ::ReleaseDC(m_hWnd, dc);
      result = 0;
      return 1;
    }
    case WM_MOUSEACTIVATE:
      if (m_renameEdit.IsValid() && ::IsWindowVisible(m_renameEdit) && ::GetFocus() == m_renameEdit) {
        POINT at;
        ::GetCursorPos(&at);
        RECT edit;
        ::GetWindowRect(m_renameEdit, &edit);
        if (!::PtInRect(&edit, at)) ::SetFocus(m_hWnd);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kRenameId && HIWORD(wParam) == EN_KILLFOCUS) {
        EndRename();
        result = 0;
        return 1;
      }
      break;
    default: break;
  }
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

int CLayerView::ShowsFrontPage() { return m_owner ? m_owner->ShowsPage(GetActivePageWindow()) : 1; }

void CLayerView::RefreshPalette() {
  CBaseApp *app = GetApp();
  if (CPaletteWindow *palette = app ? app->FindPalette(PALETTE_LAYER) : nullptr) palette->Update(0, nullptr);
}

// ---- the solo view's record

void CLayerVisibilityRecover::Save(int section) {
  Clear();
  QVLayerPtrArray list;
  m_view->SectionLayers(list, section, 0);
  for (int i = 0; i < list.GetSize(); ++i) m_entries.Add(INFO{list[i]->GetLayerID(), list[i]->IsVisibility()});
  m_section = section;
}

int CLayerVisibilityRecover::Matches(int section) const {
  if (section != m_section || m_section < 0) return 0;
  QVLayerPtrArray list;
  m_view->SectionLayers(list, section, 0);
  if (list.GetSize() != m_entries.GetSize()) return 0;
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i]->GetLayerID() != m_entries[i].layerId) return 0;
  return 1;
}

void CLayerVisibilityRecover::Restore() {
  LayerPageContext c = ActiveLayerPage();
  if (c) {
    for (int i = 0; i < m_entries.GetSize(); ++i) {
      QVLayer *l = c.layers->FindLayerID(m_entries[i].layerId);
      if (!l) continue;
      l->SetVisibility(m_entries[i].visible);
      if (l->GetVisibleAtRead() == -1) l->PushModify();
    }
  }
  Clear();
}
