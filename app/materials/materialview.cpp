#include "app/materials/materialview.h"

#include <algorithm>
#include <numeric>

#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolders.h"
#include "app/shell/baseapp.h"
#include "app/shell/ghostwindow.h"
#include "app/controls/basecontrol.h"
#include "app/controls/menu.h"
#include "app/shell/appmenumap.h"
#include "app/controls/resourceid.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/ucgdi.h"
#include "core/tones/qvtone.h"

namespace {


struct Colours {
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  int barWidth = GetSystemMetrics(SM_CXVSCROLL);
  int barHeight = GetSystemMetrics(SM_CYHSCROLL);
};
const Colours &colours() {
  static const Colours c;
  return c;
}

void Fill(HDC dc, const RECT &r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void Frame(HDC dc, const RECT &r, COLORREF colour, int width) {
  for (int i = 0; i < width; ++i) {
    const RECT in{r.left + i, r.top + i, r.right - i, r.bottom - i};
    HBRUSH b = CreateSolidBrush(colour);
    FrameRect(dc, &in, b);
    DeleteObject(b);
  }
}

// The colour with its HSV value lowered by amount of 65535.
COLORREF Darker(COLORREF c, int amount) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  const int v = std::max({r, g, b});
  if (v == 0) return c;
  const int nv = std::max(0, v * 65535 / 255 - amount) * 255 / 65535;
  return RGB(r * nv / v, g * nv / v, b * nv / v);
}

HFONT InterfaceFont() { return GetSharedUIFont(0); }

bool Intersects(const RECT &a, const RECT &b) {
  RECT out;
  return IntersectRect(&out, &a, &b) != 0;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

template <class T>
int Three(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int ToneType(CBrowseItem &item) {
  QVTone *tone = item.IsTone() ? item.GetTone() : nullptr;
  return tone ? tone->GetToneType() : 0;
}

UCString Description(CBrowseItem &item) {
  if (item.IsTone())
    if (QVTone *tone = item.GetTone()) return tone->GetDescription();
  if (item.IsMaterial())
    if (MATERIALFOLDERINFO *info = item.GetMaterialInfo()) return info->keywords;
  return UCString();
}

double ToneValue(CBrowseItem &item, uint16_t key) {
  QVTone *tone = item.IsTone() ? item.GetTone() : nullptr;
  if (!tone) return 0;
  const int type = tone->GetToneType();
  switch (key) {
    case MATERIALSORT_DENSITY: return type == 1 ? tone->GetDensity() : 0;
    case MATERIALSORT_LINES: return type == 4 || type == 5 ? 0 : tone->GetLine();
    case MATERIALSORT_ANGLE: return type == 4 || type == 5 ? 0 : tone->GetScreeningAngle();
    default: return 0;
  }
}

bool IsFolderFirst(CBrowseItem &item) { return item.IsFolder() && !item.IsMaterial(); }

bool IsDraggable(CBrowseItem &item) { return item.IsTone() || item.IsMaterial() || item.IsPlugInImage(); }

UCString Text(UINT id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

UCString SizeText(CBrowseItem &item) {
  uint64_t size = 0;
  UCString out;
  if (!item.GetFileSize(size)) return out;
  const uint64_t kb = size / 1024 + 1;
  if (kb < 1000) out.Format("%d KB", static_cast<int>(kb));
  else out.Format("%d.%03d KB", static_cast<int>(kb / 1000), static_cast<int>(kb % 1000));
  return out;
}

UCString DateText(const UCTime &time) {
  const tm local = time;
  char buffer[64] = {};
  strftime(buffer, sizeof buffer, "%Y/%m/%d %X", &local);
  return UCString(buffer);
}

}  // namespace

int CompareMaterialItems(CBrowseItem &a, CBrowseItem &b, uint16_t flags, int tones) {
  int r = 0;
  const bool fa = IsFolderFirst(a), fb = IsFolderFirst(b);
  if (fa != fb) {
    r = fa ? -1 : 1;
  } else {
    const uint16_t key = flags & MATERIALSORT_KEYS;
    auto byName = [&] { return Sign(a.Compare(b)); };
    switch (key) {
      case MATERIALSORT_NAME: r = byName(); break;
      case MATERIALSORT_SIZE: {
        uint64_t sa = 0, sb = 0;
        if (!a.GetFileSize(sa)) sa = 0;
        if (!b.GetFileSize(sb)) sb = 0;
        r = Three(sa, sb);
        if (!r) r = byName();
        break;
      }
      case MATERIALSORT_TYPE:
        r = Sign(strcmp(a.GetTypeName().GetStr(), b.GetTypeName().GetStr()));
        if (!r) r = byName();
        break;
      case MATERIALSORT_DATE: {
        UCTime ta, tb;
        const bool ha = a.GetFileTime(ta) != 0, hb = b.GetFileTime(tb) != 0;
        // Equal times compare equal, so that the order stays a strict weak one.
        if (ha && hb) r = Sign(UCTime::CompareTime(ta, tb));
        else if (ha != hb) r = ha ? -1 : 1;
        else r = byName();
        break;
      }
      case MATERIALSORT_DESCRIPTION: r = Sign(strcmp(Description(a).GetStr(), Description(b).GetStr())); break;
      case MATERIALSORT_DENSITY:
      case MATERIALSORT_LINES:
      case MATERIALSORT_ANGLE:
        if (tones) {
          r = Three(ToneValue(a, key), ToneValue(b, key));
          if (!r) r = byName();
        }
        break;
      default: r = 0; break;
    }
  }
  return (flags & MATERIALSORT_DESCENDING) ? -r : r;
}

CMaterialView::ModeMetrics CMaterialView::MetricsOf(int mode) {
  switch (mode) {
    case 0: return {132, 118, 128, 96, 0x3001};
    case 1: return {128, 100, 128, 96, 0x3001};
    case 3: return {0, 20, 14, 16, 0x0002};
    default: return {64, 82, 60, 40, 0x1001};
  }
}

CMaterialView::CMaterialView() {
  m_lock.Initialize();
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CMaterialView::~CMaterialView() {
  m_worker.Stop();
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
  DeleteItems();
  for (CBrowseItem *item : m_clipboard) delete item;
  m_clipboard.clear();
  DestroyGhost();
  m_back.Destroy();
  m_lock.Delete();
}

CBrowseItem *CMaterialView::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

void CMaterialView::DeleteItems() {
  for (CBrowseItem *item : m_items) delete item;
  m_items.clear();
  m_selected.clear();
  m_previewItem = nullptr;
}

void CMaterialView::Fire(int type, CBrowseItem *item) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, item, this);
}

void CMaterialView::ClearPreviewItem() {
  if (!m_previewItem) return;
  m_previewItem = nullptr;
  Fire(kEventPreview, nullptr);
}

void CMaterialView::ShowAlert(uint32_t id, const char *argument, int code) {
  UCAlert alert;
  alert.SetAlertID(id, code, argument ? argument : "");
  CBaseApp *app = GetApp();
  alert.doAlert(app ? app->GetMainWindow() : m_hWnd);
}

void CMaterialView::NotifyParent(int code, CBrowseItem *item) {
  if (!m_hWnd) return;
  MATERIALVIEWNOTIFY record{};
  record.header.hwndFrom = m_hWnd;
  record.header.idFrom = static_cast<UINT_PTR>(GetWindowID());
  record.header.code = static_cast<UINT>(code);
  record.item = item;
  SendNotifyToParent(code, &record);
}

void CMaterialView::ContentChanged() {
  if (m_hWnd) PostCommandToParent(8);
}

void CMaterialView::SelectionChanged() {
  if (m_hWnd) PostCommandToParent(4);
}

// ---------------------------------------------------------------- listing

int CMaterialView::IsListed(CBrowseItem &item) {
  const UCFilePath &path = item.GetPath();
  if (path.IsEmpty()) return 1;
  UCString name;
  path.GetFileName(name);
  if (name.GetLength() && name.GetStr()[0] == '.' && !path.IsRoot()) return 0;
  if (item.IsFolder()) {
    const MaterialFolders f = GetMaterialFolders();
    if ((!f.systemData.IsEmpty() && path == f.systemData) || (!f.userDataRoot.IsEmpty() && path == f.userDataRoot))
      return 0;
  }
  if (strcasecmp(name.GetStr(), "icon.jpg") == 0) return 0;
  for (const char *ext : {"dll", "sys", "ini", "tmp", "isu", "db", "fif", "mfd", "prt"})
    if (path.IsExtensionFile(ext)) return 0;
  return 1;
}

bool CMaterialView::ShowFolder(CBrowseItem *folder) {
  EndRename(0);
  if (m_hWnd) ::KillTimer(m_hWnd, kRenameTimer);
  StopThumbnails();
  if (!folder || (!folder->IsVirtual() && !folder->Exists())) {
    DeleteItems();
    m_shown.reset();
    m_scrollX = m_scrollY = 0;
    UpdateScrollBars();
    Render();
    Present(nullptr);
    ContentChanged();
    ClearPreviewItem();
    return false;
  }
  std::vector<CBrowseItem *> children;
  int failed = 0;
  try {
    for (CBrowseItem *child = folder->FindFirstChild(&failed); child; child = folder->FindNextChild()) {
      if (IsListed(*child)) children.push_back(child);
      else delete child;
    }
  } catch (...) {
    failed = 1;
  }
  if (failed) {
    for (CBrowseItem *child : children) delete child;
    StartThumbnails();
    return false;
  }
  const bool hadPreview = m_previewItem != nullptr;
  m_shown = std::make_unique<CBrowseItem>(*folder);
  DeleteItems();
  m_items = std::move(children);
  m_selected.assign(m_items.size(), 0);
  m_scrollX = m_scrollY = 0;
  uint16_t flags = m_sortFlags;
  if (!IsToneContext() && (flags & (MATERIALSORT_DENSITY | MATERIALSORT_LINES | MATERIALSORT_ANGLE)))
    flags = MATERIALSORT_NAME;
  Sort(flags, 0);
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
  ContentChanged();
  if (hadPreview) Fire(kEventPreview, nullptr);
  return true;
}

void CMaterialView::Refresh() {
  if (m_shown) {
    CBrowseItem shown(*m_shown);
    ShowFolder(&shown);
    return;
  }
  StopThumbnails();
  for (int i = GetItemCount() - 1; i >= 0; --i)
    if (!m_items[static_cast<size_t>(i)]->IsVirtual() && !m_items[static_cast<size_t>(i)]->Exists()) RemoveItemAt(i);
  Sort(m_sortFlags, 0);
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
  ContentChanged();
  ClearPreviewItem();
}

void CMaterialView::BeginListing(int32_t category) {
  EndRename(0);
  StopThumbnails();
  m_scrollX = m_scrollY = 0;
  if (!m_items.empty()) {
    DeleteItems();
    UpdateScrollBars();
    Render();
    Present(nullptr);
    ContentChanged();
    ClearPreviewItem();
  }
  m_collecting.reset(category ? new CItemLink(category, 1) : nullptr);
}

void CMaterialView::AddItem(CBrowseItem *item) {
  if (!item || item->GetPath().IsEmpty()) return;
  auto *made = new CBrowseItem(item->GetPath());
  AppendItem(made, 0);
  UpdateScrollBars();
  RedrawItem(GetItemCount() - 1);
  if (m_collecting) m_collecting->Append(made, 0);
}

void CMaterialView::EndListing() {
  if (m_collecting) {
    m_collecting->Save();
    m_collecting.reset();
  }
  Render();
  Present(nullptr);
  ContentChanged();
  StartThumbnails();
  Fire(kEventFolders, nullptr);
}

void CMaterialView::SetViewMode(int mode) {
  if (mode < 0 || mode > 3 || mode == m_mode) return;
  StopThumbnails();
  m_mode = mode;
  m_scrollX = m_scrollY = 0;
  Sort(m_sortFlags, 0);
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
}

bool CMaterialView::IsToneContext() const {
  if (!m_shown) return false;
  const int kind = m_shown->GetVirtualKind();
  if (kind == VIRTUAL_TONE_FAVORITES || kind == VIRTUAL_TONE_HISTORY || kind == VIRTUAL_TONE_FOUND) return true;
  return kind == VIRTUAL_NONE && m_shown->IsToneFolder();
}

int CMaterialView::ShownLinkCategory() const {
  if (!m_shown) return 0;
  switch (m_shown->GetVirtualKind()) {
    case VIRTUAL_TONE_FAVORITES: return ITEMLINK_TONE_FAVORITE;
    case VIRTUAL_MATERIAL_FAVORITES: return ITEMLINK_MATERIAL_FAVORITE;
    case VIRTUAL_TONE_HISTORY: return ITEMLINK_TONE_RECORD;
    case VIRTUAL_MATERIAL_HISTORY: return ITEMLINK_MATERIAL_RECORD;
    case VIRTUAL_TONE_FOUND: return ITEMLINK_TONE_FIND;
    case VIRTUAL_MATERIAL_FOUND: return ITEMLINK_MATERIAL_FIND;
    case kVirtualUserTexts:
    case kVirtualUserPages: return ITEMLINK_MATERIAL_USER;
    case 14: return 8;
    case 15: return 9;
    case 17: return 10;
    case 18: return 11;
    default: return 0;
  }
}

void CMaterialView::Sort(uint16_t flags, int repaint) {
  const int wasRunning = m_worker.IsRunning();
  StopThumbnails();
  m_sortFlags = flags;
  std::vector<size_t> order(m_items.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const int virtualKind = m_shown ? m_shown->GetVirtualKind() : 0;
  const int category =
      m_mode != 3 && virtualKind >= VIRTUAL_TONE_FAVORITES && virtualKind <= VIRTUAL_MATERIAL_FOUND ? ShownLinkCategory() : 0;
  if (category) {
    CItemLink list(category, 1);
    std::vector<int> rank(m_items.size(), list.GetCount());
    for (size_t i = 0; i < m_items.size(); ++i)
      for (int j = 0; j < list.GetCount(); ++j)
        if (list.GetAt(j) && list.GetAt(j)->IsSame(*m_items[i])) {
          rank[i] = j;
          break;
        }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank[a] < rank[b]; });
  } else {
    const int tones = IsToneContext();
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return CompareMaterialItems(*m_items[a], *m_items[b], flags, tones) < 0;
    });
  }
  std::vector<CBrowseItem *> items;
  std::vector<uint8_t> selected;
  for (size_t i : order) {
    items.push_back(m_items[i]);
    selected.push_back(m_selected[i]);
  }
  m_items.swap(items);
  m_selected.swap(selected);
  if (repaint) {
    Render();
    Present(nullptr);
  }
  if (wasRunning || repaint) StartThumbnails();
}

void CMaterialView::ChangeSortFlags(uint16_t clear, uint16_t set, int repaint) {
  const uint16_t tones = MATERIALSORT_DENSITY | MATERIALSORT_LINES | MATERIALSORT_ANGLE;
  if ((set & tones) && !IsToneContext()) return;
  uint16_t flags = static_cast<uint16_t>((m_sortFlags & ~clear) | set);
  if (clear == MATERIALSORT_DESCENDING && set == MATERIALSORT_DESCENDING)
    flags = static_cast<uint16_t>(m_sortFlags ^ MATERIALSORT_DESCENDING);
  Sort(flags, repaint);
}

// ---------------------------------------------------------------- selection

int CMaterialView::CountSelected() const {
  return static_cast<int>(std::count(m_selected.begin(), m_selected.end(), uint8_t{1}));
}

int CMaterialView::IsSelected(int index) const {
  return index >= 0 && index < GetItemCount() && m_selected[static_cast<size_t>(index)];
}

void CMaterialView::SetSelected(int index, int selected) {
  if (index >= 0 && index < GetItemCount()) m_selected[static_cast<size_t>(index)] = selected ? 1 : 0;
}

CBrowseItem *CMaterialView::GetFirstSelected() const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_selected[static_cast<size_t>(i)]) return m_items[static_cast<size_t>(i)];
  return nullptr;
}

void CMaterialView::SelectAll() {
  if (std::find(m_selected.begin(), m_selected.end(), uint8_t{0}) == m_selected.end()) return;
  std::fill(m_selected.begin(), m_selected.end(), uint8_t{1});
  Render();
  Present(nullptr);
}

void CMaterialView::DeselectAll() {
  if (CountSelected() == 0) return;
  std::fill(m_selected.begin(), m_selected.end(), uint8_t{0});
  Render();
  Present(nullptr);
}

int CMaterialView::SelectItem(int index) {
  if (index < 0 || index >= GetItemCount()) return 0;
  int changed = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    const uint8_t want = i == index;
    if (m_selected[static_cast<size_t>(i)] != want) changed = 1;
    m_selected[static_cast<size_t>(i)] = want;
  }
  const RECT list = GetListRect();
  const ItemRects r = GetItemRects(index);
  const int top = m_mode == 3 ? list.top + kHeaderHeight : list.top;
  if (r.cell.top < top) changed |= Scroll(1, r.cell.top - top, kScrollRelative, 0);
  else if (r.cell.bottom > list.bottom) changed |= Scroll(1, r.cell.bottom - list.bottom, kScrollRelative, 0);
  if (changed) {
    Render();
    Present(nullptr);
  }
  return changed;
}

CBrowseItem *CMaterialView::SelectMatching(const CBrowseItem *item) {
  if (!item) return nullptr;
  int found = -1;
  for (int i = 0; i < GetItemCount() && found < 0; ++i)
    if (m_items[static_cast<size_t>(i)] == item) found = i;
  if (found < 0 && !item->GetPath().IsEmpty()) {
    CBrowseItem wanted(*item);
    for (int i = 0; i < GetItemCount(); ++i) {
      CBrowseItem &candidate = *m_items[static_cast<size_t>(i)];
      if (!candidate.Exists() || !(candidate.GetPath() == item->GetPath())) continue;
      if (wanted.IsTone()) {
        QVTone *a = wanted.GetTone(), *b = candidate.IsTone() ? candidate.GetTone() : nullptr;
        const int type = a ? a->GetToneType() : 0;
        if (!a || !b || type < 1 || type > 3 || b->GetToneType() != type || !a->IsSamePattern(*b)) continue;
      }
      found = i;
    }
  }
  return found >= 0 && SelectItem(found) ? m_items[static_cast<size_t>(found)] : nullptr;
}

CBrowseItem *CMaterialView::SelectByPath(const UCFilePath &path) {
  for (int i = 0; i < GetItemCount(); ++i) {
    CBrowseItem &candidate = *m_items[static_cast<size_t>(i)];
    if (candidate.Exists() && candidate.GetPath() == path) return SelectItem(i) ? &candidate : nullptr;
  }
  return nullptr;
}

// ---------------------------------------------------------------- layout

RECT CMaterialView::GetListRect() const {
  RECT r{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &r);
  if (m_vertShown) r.right -= colours().barWidth;
  if (m_horzShown) r.bottom -= colours().barHeight;
  InflateRect(&r, -1, -1);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

int CMaterialView::GetRowWidth() const {
  int width = 18;
  const bool tones = IsToneContext();
  for (int c = 0; c < kColumnCount; ++c)
    if (tones || c < 4 || c == 7) width += m_columns[c];
  const RECT list = GetListRect();
  return std::max(width, static_cast<int>(list.right - list.left));
}

int CMaterialView::GetCellWidth() const {
  const RECT list = GetListRect();
  const int width = list.right - list.left;
  switch (m_mode) {
    case 0: return 132;
    case 1: return std::max(width, 128);
    case 3: return GetRowWidth();
    default: return 64;
  }
}

int CMaterialView::GetColumnCount() const {
  if (m_mode == 1 || m_mode == 3) return 1;
  const RECT list = GetListRect();
  const int width = list.right - list.left;
  const int cell = GetCellWidth();
  if (width / cell == 0) return 1;
  return m_mode == 0 ? (width + 2 * 132 / 10) / 132 : (width + 3 * 64 / 10) / 64;
}

CMaterialView::ItemRects CMaterialView::GetItemRects(int index) const {
  ItemRects r{};
  const int n = GetColumnCount();
  const int w = GetCellWidth(), h = MetricsOf(m_mode).cellHeight;
  const int column = index % n, row = index / n;
  RECT cell{column * w, row * h, column * w + w, row * h + h};
  if (column > 0) OffsetRect(&cell, -column, 0);
  if (row > 0 || m_mode == 3) OffsetRect(&cell, 0, m_mode == 3 ? -(row + 1) : -row);
  const RECT list = GetListRect();
  OffsetRect(&cell, list.left - m_scrollX, list.top - m_scrollY + (m_mode == 3 ? kHeaderHeight : 0));
  r.cell = cell;
  const int x = cell.left, y = cell.top;
  switch (m_mode) {
    case 0:
      r.picture = RECT{x + 2, y + 2, cell.right - 2, y + 98};
      r.name = RECT{x + 4, y + 100, cell.right - 4, cell.bottom};
      break;
    case 1:
      r.picture = RECT{x + 2, y + 2, x + 130, y + 98};
      r.name = RECT{x + 132, y + 2, cell.right, y + 20};
      break;
    case 3:
      r.picture = RECT{x + 2, y + 2, x + 16, cell.bottom};
      r.name = RECT{x + 18, y, x + 18 + m_columns[0], cell.bottom};
      break;
    default:
      r.picture = RECT{x + 2, y + 2, cell.right - 2, y + 42};
      r.name = RECT{x + 4, y + 46, cell.right - 4, cell.bottom};
      break;
  }
  return r;
}

CMaterialView::HitResult CMaterialView::HitTest(POINT pt, int headerOnly) const {
  HitResult hit;
  const RECT list = GetListRect();
  if (m_mode == 3 && pt.y >= list.top && pt.y < list.top + kHeaderHeight) {
    const bool tones = IsToneContext();
    int x = list.left - m_scrollX + 18;
    for (int c = 0; c < kColumnCount; ++c) {
      if (!tones && c >= 4 && c < 7) continue;
      const int right = x + m_columns[c];
      if (pt.x >= right - 4 && pt.x < right + 4) {
        hit.flags = MATERIALHIT_HEADER | MATERIALHIT_DIVIDER;
        hit.column = c;
        return hit;
      }
      if (pt.x >= x && pt.x < right) {
        hit.flags = MATERIALHIT_HEADER;
        hit.column = c;
        return hit;
      }
      x = right;
    }
    hit.flags = MATERIALHIT_HEADER;
    return hit;
  }
  if (headerOnly) return hit;
  if (!PtInRect(&list, pt)) return hit;
  for (int i = 0; i < GetItemCount(); ++i) {
    const ItemRects r = GetItemRects(i);
    if (r.cell.top > list.bottom) break;
    if (!PtInRect(&r.cell, pt)) continue;
    hit.flags = MATERIALHIT_ITEM;
    hit.index = i;
    if (PtInRect(&r.picture, pt)) hit.flags |= MATERIALHIT_PICTURE;
    else if (PtInRect(&r.name, pt)) hit.flags |= MATERIALHIT_NAME;
    return hit;
  }
  return hit;
}

void CMaterialView::UpdateScrollBars() {
  // The bars take room from each other: decide twice so that one shown makes the other's page right.
  for (int pass = 0; pass < 2; ++pass) {
    const RECT list = GetListRect();
    const int listWidth = list.right - list.left, listHeight = list.bottom - list.top;
    const int contentWidth = m_mode == 3 ? GetRowWidth() : 0;
    const int n = GetColumnCount();
    const int rows = GetItemCount() / n + (GetItemCount() % n ? 1 : 0);
    const int contentHeight = rows * MetricsOf(m_mode).cellHeight;
    const int page = listHeight - (m_mode == 3 ? kHeaderHeight : 0);
    m_horzShown = m_mode == 3 && contentWidth > listWidth + (m_horzShown ? 0 : 0);
    m_vertShown = contentHeight > page;
    m_scrollX = contentWidth <= listWidth ? 0 : std::clamp(m_scrollX, 0, contentWidth - listWidth);
    m_scrollY = contentHeight <= page ? 0 : std::clamp(m_scrollY, 0, contentHeight - page);
    if (pass == 1 && m_hWnd) {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      const int bw = colours().barWidth, bh = colours().barHeight;
      auto place = [&](HWND bar, int shown, const RECT &at, int max, int pageSize, int pos) {
        if (!bar) return;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = std::max(max - 1, 0);
        info.nPage = static_cast<UINT>(std::max(pageSize, 0));
        info.nPos = pos;
        ::SetScrollInfo(bar, SB_CTL, &info, FALSE);
        ::MoveWindow(bar, at.left, at.top, at.right - at.left, at.bottom - at.top, FALSE);
        ::ShowWindow(bar, shown ? SW_SHOWNA : SW_HIDE);
      };
      place(m_horzBar, m_horzShown,
            RECT{0, client.bottom - bh, client.right - (m_vertShown ? bw : 0), client.bottom}, contentWidth, listWidth,
            m_scrollX);
      place(m_vertBar, m_vertShown,
            RECT{client.right - bw, 0, client.right, client.bottom - (m_horzShown ? bh : 0)}, contentHeight, page,
            m_scrollY);
    }
  }
}

bool CMaterialView::Scroll(int vertical, int amount, int how, int repaint) {
  const RECT list = GetListRect();
  int pos = vertical ? m_scrollY : m_scrollX;
  int content = 0, page = 0;
  if (vertical) {
    const int n = GetColumnCount();
    const int rows = GetItemCount() / n + (GetItemCount() % n ? 1 : 0);
    content = rows * MetricsOf(m_mode).cellHeight;
    page = list.bottom - list.top - (m_mode == 3 ? kHeaderHeight : 0);
  } else {
    content = m_mode == 3 ? GetRowWidth() : 0;
    page = list.right - list.left;
  }
  const int h = MetricsOf(m_mode).cellHeight;
  int next = pos;
  switch (how) {
    case kScrollLineBack:
      if (!vertical) return false;
      next = pos - (pos % h ? pos % h : h);
      break;
    case kScrollLineForward:
      if (!vertical) return false;
      next = pos / h * h + h;
      break;
    case kScrollStart: next = 0; break;
    case kScrollEnd: next = content - page; break;
    case kScrollRelative: next = pos + amount; break;
    default: return false;
  }
  next = std::max(0, std::min(next, content - page));
  if (next == pos) return false;
  (vertical ? m_scrollY : m_scrollX) = next;
  if (HWND bar = vertical ? m_vertBar : m_horzBar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = next;
    ::SetScrollInfo(bar, SB_CTL, &info, TRUE);
  }
  if (repaint) Update(0, nullptr);
  return true;
}

// ---------------------------------------------------------------- drawing

void CMaterialView::Render() {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  if (!m_back.IsValid() || m_back.GetWidth() != client.right || m_back.GetHeight() != client.bottom) {
    m_back.Destroy();
    m_back.Create(m_hWnd, client.right, client.bottom, 32, 1);
    if (!m_back.IsValid()) return;
  }
  UCAutoGDI gdi(this, m_back);
  if (!gdi) return;
  HDC dc = *gdi;
  const Colours &c = colours();
  const RECT list = GetListRect();
  Fill(dc, client, c.face);
  HRGN clip = CreateRectRgn(list.left, list.top, list.right, list.bottom);
  SelectClipRgn(dc, clip);
  HGDIOBJ oldFont = SelectObject(dc, InterfaceFont());
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < GetItemCount(); ++i) {
    const RECT cell = GetItemRects(i).cell;
    if (cell.bottom < list.top) continue;
    if (cell.top > list.bottom) break;
    DrawItem(dc, i);
  }
  if (m_mode == 3) DrawHeader(dc);
  SelectObject(dc, oldFont);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  RECT edge = list;
  InflateRect(&edge, 1, 1);
  DrawEdge(dc, &edge, BDR_SUNKENINNER, BF_TOP | BF_LEFT);
  DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT);
  if (m_dropHighlight) Frame(dc, list, RGB(255, 0, 0), 2);
}

void CMaterialView::DrawItem(HDC dc, int index) {
  CBrowseItem &item = *m_items[static_cast<size_t>(index)];
  const ItemRects r = GetItemRects(index);
  const Colours &c = colours();
  const bool selected = m_selected[static_cast<size_t>(index)] != 0;
  uint32_t flags = MetricsOf(m_mode).drawFlags;
  if (m_clipboardCut)
    for (CBrowseItem *cut : m_clipboard)
      if (cut->IsSame(item)) flags |= BROWSEITEM_DRAW_GHOST;
  if (m_mode == 1) Fill(dc, r.cell, Darker(c.face, 3000));
  if (m_mode == 3 && selected) {
    RECT row = r.cell;
    InflateRect(&row, -1, -1);
    Fill(dc, row, c.highlight);
  }
  Frame(dc, r.cell, c.light, 1);
  if (m_mode == 1) Fill(dc, r.picture, c.face);
  {
    UCCriticalSectionAutoLeave hold(&m_lock);
    item.Draw(dc, r.picture, flags);
  }
  if (m_mode == 1) Frame(dc, r.picture, Darker(c.face, 3000), 1);
  const UCString name = item.GetDisplayName();
  const bool darkRed = ToneType(item) == 5;
  SetTextColor(dc, darkRed ? RGB(192, 0, 0) : (m_mode == 3 && selected ? c.highlightText : c.text));
  RECT nameRect = r.name;
  switch (m_mode) {
    case 0: DrawTextA(dc, name, -1, &nameRect, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX); break;
    case 2: DrawTextA(dc, name, -1, &nameRect, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX); break;
    case 1: {
      Fill(dc, r.name, c.light);
      RECT at{r.name.left + 2, r.name.top + 2, r.name.right, r.name.bottom};
      DrawTextA(dc, name, -1, &at, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      SetTextColor(dc, c.text);
      const int e = r.name.top + 18;
      struct Line {
        UINT label;
        UCString value;
      };
      std::vector<Line> lines;
      const UCString type = item.GetTypeName();
      if (type.GetLength()) lines.push_back({4703, type});
      UCTime time;
      if (item.GetFileTime(time)) lines.push_back({4704, DateText(time)});
      const UCString size = SizeText(item);
      if (size.GetLength()) lines.push_back({4702, size});
      const UCString description = Description(item);
      if (description.GetLength()) lines.push_back({4705, description});
      int y = e + 4;
      for (const Line &line : lines) {
        UCString text = Text(line.label);
        text += " : ";
        text += line.value;
        RECT at2{r.name.left, y, r.cell.right, y + 18};
        DrawTextA(dc, text, -1, &at2, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        y += 20;
      }
      break;
    }
    case 3: {
      RECT at{r.name.left + 6, r.name.top + 4, r.name.right - 2, r.name.bottom};
      DrawTextA(dc, name, -1, &at, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      int x = r.name.right;
      const bool tones = IsToneContext();
      for (int col = 1; col < kColumnCount; ++col) {
        if (!tones && col >= 4 && col < 7) continue;
        UCString text;
        UINT format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
        switch (col) {
          case 1:
            text = SizeText(item);
            format |= DT_RIGHT;
            break;
          case 2: text = item.GetTypeName(); break;
          case 3: {
            UCTime time;
            if (item.GetFileTime(time)) text = DateText(time);
            break;
          }
          case 4:
            if (ToneType(item) == 1) text.Format("%d %%", static_cast<int>(ToneValue(item, MATERIALSORT_DENSITY)));
            break;
          case 5:
            if (ToneType(item) && ToneType(item) != 4 && ToneType(item) != 5)
              text.Format("%.1lfL", ToneValue(item, MATERIALSORT_LINES));
            break;
          case 6:
            if (ToneType(item) && ToneType(item) != 4 && ToneType(item) != 5)
              text.Format("%d", static_cast<int>(ToneValue(item, MATERIALSORT_ANGLE)));
            break;
          default: text = Description(item); break;
        }
        RECT cellText{x + 6, r.cell.top + 4, x + m_columns[col] - 6, r.cell.bottom};
        DrawTextA(dc, text, -1, &cellText, format);
        x += m_columns[col];
      }
      break;
    }
    default: break;
  }
  if (m_mode != 3 && selected) {
    RECT mark = r.cell;
    InflateRect(&mark, -2, -2);
    Frame(dc, mark, RGB(0, 0, 0), 2);
  }
}

void CMaterialView::DrawHeader(HDC dc) {
  const Colours &c = colours();
  const RECT list = GetListRect();
  const RECT row{list.left - m_scrollX, list.top, list.left - m_scrollX + GetRowWidth(), list.top + kHeaderHeight};
  TRIVERTEX v[2] = {{row.left, row.top, static_cast<uint16_t>(GetRValue(c.face) << 8),
                     static_cast<uint16_t>(GetGValue(c.face) << 8), static_cast<uint16_t>(GetBValue(c.face) << 8), 0},
                    {row.right, row.bottom, 0, 0, 0, 0}};
  const COLORREF bottom = Darker(c.face, 15000);
  v[1].Red = static_cast<uint16_t>(GetRValue(bottom) << 8);
  v[1].Green = static_cast<uint16_t>(GetGValue(bottom) << 8);
  v[1].Blue = static_cast<uint16_t>(GetBValue(bottom) << 8);
  GRADIENT_RECT mesh{0, 1};
  GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
  Frame(dc, row, c.shadow, 1);
  const bool tones = IsToneContext();
  static const UINT labels[kColumnCount] = {4701, 4702, 4703, 4704, 4710, 4711, 4712, 4705};
  static const uint16_t keys[kColumnCount] = {MATERIALSORT_NAME,    MATERIALSORT_SIZE,  MATERIALSORT_TYPE,
                                              MATERIALSORT_DATE,    MATERIALSORT_DENSITY, MATERIALSORT_LINES,
                                              MATERIALSORT_ANGLE,   MATERIALSORT_DESCRIPTION};
  int x = row.left + 18;
  SetTextColor(dc, c.text);
  for (int col = 0; col < kColumnCount; ++col) {
    if (!tones && col >= 4 && col < 7) continue;
    const int right = x + m_columns[col];
    HPEN pen = CreatePen(PS_SOLID, 1, c.shadow);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, right - 1, row.top + 2, nullptr);
    LineTo(dc, right - 1, row.bottom - 2);
    SelectObject(dc, old);
    DeleteObject(pen);
    const bool sorted = (m_sortFlags & MATERIALSORT_KEYS) == keys[col];
    RECT label{x + 6, row.top + 4, right - (sorted ? 18 : 4), row.bottom};
    DrawTextA(dc, Text(labels[col]), -1, &label,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | (col == 1 ? DT_RIGHT : 0u));
    if (sorted) {
      const bool down = (m_sortFlags & MATERIALSORT_DESCENDING) != 0;
      const int left = right - 14, top = row.top + 6;
      POINT tri[3];
      if (down) {
        tri[0] = {left, top};
        tri[1] = {left + 8, top};
        tri[2] = {left + 4, top + 7};
      } else {
        tri[0] = {left + 4, top};
        tri[1] = {left + 8, top + 7};
        tri[2] = {left, top + 7};
      }
      HBRUSH b = CreateSolidBrush(c.dark);
      HPEN p = CreatePen(PS_SOLID, 1, c.dark);
      HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
      Polygon(dc, tri, 3);
      SelectObject(dc, ob);
      SelectObject(dc, op);
      DeleteObject(b);
      DeleteObject(p);
    }
    x = right;
  }
}

void CMaterialView::Present(const RECT *rect) {
  if (!m_hWnd || !m_back.IsValid()) return;
  ::InvalidateRect(m_hWnd, rect, FALSE);
}

void CMaterialView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_back.IsValid()) {
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, static_cast<HBITMAP>(m_back));
    const RECT &r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, from, r.left, r.top, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CMaterialView::RedrawItem(int index) {
  if (index < 0 || index >= GetItemCount() || !m_back.IsValid()) return;
  const RECT list = GetListRect();
  const RECT cell = GetItemRects(index).cell;
  if (!Intersects(cell, list)) return;
  UCAutoGDI gdi(this, m_back);
  if (!gdi) return;
  HDC dc = *gdi;
  HRGN clip = CreateRectRgn(list.left, std::max(list.top + (m_mode == 3 ? kHeaderHeight : 0), cell.top), list.right,
                            std::min(list.bottom, cell.bottom));
  SelectClipRgn(dc, clip);
  HGDIOBJ oldFont = SelectObject(dc, InterfaceFont());
  SetBkMode(dc, TRANSPARENT);
  Fill(dc, cell, colours().face);
  DrawItem(dc, index);
  SelectObject(dc, oldFont);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  Present(&cell);
}

void CMaterialView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  if (m_hWnd) ::KillTimer(m_hWnd, kRenameTimer);
  UpdateScrollBars();
  Render();
  Present(nullptr);
}

// ---------------------------------------------------------------- window

int CMaterialView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const RECT r = rect ? *rect : RECT{0, 0, 300, 200};
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, nullptr, r.left,
                                          r.top, r.right - r.left, r.bottom - r.top);
}

void CMaterialView::ResetControls() {
  if (!m_horzBar) m_horzBar = CreateScrollBar(RECT{0, 0, 10, colours().barHeight}, kHorzBar, 0);
  if (!m_vertBar) m_vertBar = CreateScrollBar(RECT{0, 0, colours().barWidth, 10}, kVertBar, 1);
  if (m_horzBar) ::ShowWindow(m_horzBar, SW_HIDE);
  if (m_vertBar) ::ShowWindow(m_vertBar, SW_HIDE);
  if (!m_edit.IsValid()) {
    m_edit.Create(m_hWnd, 0, 0, 40, 18, WS_CHILD | static_cast<DWORD>(ES_AUTOHSCROLL), WS_EX_CLIENTEDGE, kInlineEdit);
    ::SendMessageA(HWND(m_edit), WM_SETFONT, reinterpret_cast<WPARAM>(InterfaceFont()), 0);
    ::SendMessageA(HWND(m_edit), EM_LIMITTEXT, 256, 0);
  }
  CBaseWindow::ResetControls();
}

void CMaterialView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  UpdateScrollBars();
  Render();
  Present(nullptr);
}

void CMaterialView::OnScroll(int id, int delta, int kind) {
  const bool vertical = id == kVertBar;
  if (vertical && kind == kScrollLineUp) Scroll(1, 0, kScrollLineBack, 1);
  else if (vertical && kind == kScrollLineDown) Scroll(1, 0, kScrollLineForward, 1);
  else Scroll(vertical ? 1 : 0, delta, kScrollRelative, 1);
}

int CMaterialView::OnMouseWheel(POINT, int notches, int, int, int, int) {
  if (m_renameIndex >= 0 && m_hWnd) ::SetFocus(m_hWnd);
  Scroll(1, 0, notches < 0 ? kScrollLineForward : kScrollLineBack, 1);
  return 1;
}

void CMaterialView::OnDestroy() {
  if (m_hWnd) ::KillTimer(m_hWnd, kRenameTimer);
  StopThumbnails();
  DestroyGhost();
  CBaseWindow::OnDestroy();
}

int CMaterialView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  switch (msg) {
    case LISTTHUMBNAIL_MESSAGE:
      RedrawItem(static_cast<int>(lParam));
      result = 0;
      return 1;
    case WM_TIMER:
      if (wParam == kRenameTimer) {
        ::KillTimer(m_hWnd, kRenameTimer);
        BeginRename(m_renameIndex);
        result = 0;
        return 1;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kInlineEdit && HIWORD(wParam) == EN_KILLFOCUS) {
        EndRename(m_edit.IsCommit());
        result = 0;
        return 1;
      }
      break;
    default: break;
  }
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

void CMaterialView::StartThumbnails() {
  if ((m_mode == 0 || m_mode == 1) && m_hWnd && !m_items.empty()) m_worker.Restart(this);
}

void CMaterialView::StopThumbnails() { m_worker.Stop(); }

// ---------------------------------------------------------------- mouse

int CMaterialView::OnLButtonDown(POINT pt, int doubleClick) {
  if (m_hWnd) ::SetFocus(m_hWnd);
  const HitResult hit = HitTest(pt, 0);
  if (hit.flags & MATERIALHIT_HEADER) {
    if ((hit.flags & MATERIALHIT_DIVIDER) && hit.column >= 0) DragColumn(hit.column, pt);
    else if (hit.column >= 0) {
      static const uint16_t keys[kColumnCount] = {MATERIALSORT_NAME,    MATERIALSORT_SIZE,  MATERIALSORT_TYPE,
                                                  MATERIALSORT_DATE,    MATERIALSORT_DENSITY, MATERIALSORT_LINES,
                                                  MATERIALSORT_ANGLE,   MATERIALSORT_DESCRIPTION};
      const uint16_t key = keys[hit.column];
      if ((m_sortFlags & MATERIALSORT_KEYS) == key) Sort(m_sortFlags ^ MATERIALSORT_DESCENDING, 1);
      else Sort(key, 1);
    }
    return 1;
  }
  if (!(hit.flags & MATERIALHIT_ITEM)) {
    m_band = 1;
    m_bandFrom = pt;
    m_bandTo = pt;
    ::SetCapture(m_hWnd);
    return 1;
  }
  const int index = hit.index;
  const std::vector<uint8_t> before = m_selected;
  m_clickOnSelected = 0;
  if (!doubleClick) {
    if (::GetKeyState(VK_CONTROL) < 0) {
      m_selected[static_cast<size_t>(index)] ^= 1;
    } else if (::GetKeyState(VK_SHIFT) < 0) {
      int first = -1, last = -1;
      for (int i = 0; i < GetItemCount(); ++i)
        if (m_selected[static_cast<size_t>(i)]) {
          if (first < 0) first = i;
          last = i;
        }
      if (first < 0) first = last = 0;
      const int lo = std::min(first, index), hi = std::max(last, index);
      for (int i = 0; i < GetItemCount(); ++i) m_selected[static_cast<size_t>(i)] = i >= lo && i <= hi;
    } else if (m_selected[static_cast<size_t>(index)]) {
      m_clickOnSelected = 1;
    } else {
      for (int i = 0; i < GetItemCount(); ++i) m_selected[static_cast<size_t>(i)] = i == index;
    }
  }
  Render();
  Present(nullptr);
  CBrowseItem *item = m_items[static_cast<size_t>(index)];
  NotifyParent(doubleClick ? 2 : 1, item);
  if (index >= GetItemCount() || m_items[static_cast<size_t>(index)] != item) return 1;
  m_pressed = index;
  m_pressPoint = pt;
  CBaseApp *app = GetApp();
  const bool modal = app && app->GetModalDepth() > 0;
  if (!doubleClick && !modal && IsDraggable(*item)) {
    if (item->IsTone()) {
      m_previewItem = item;
      Fire(kEventPreview, item);
    }
    ::SetCapture(m_hWnd);
  }
  if (m_selected != before) SelectionChanged();
  return 1;
}

void CMaterialView::OnMouseMove(POINT pt) {
  if (::GetCapture() != m_hWnd) {
    const HitResult hit = HitTest(pt, 1);
    SetCursor(LoadCursorA(nullptr, (hit.flags & MATERIALHIT_DIVIDER) ? IDC_SIZEWE : IDC_ARROW));
    return;
  }
  if (m_columnDrag >= 0) {
    const int width = m_columnStartWidth + pt.x - m_bandFrom.x;
    if (width > 9 && width != m_columns[m_columnDrag]) {
      m_columns[m_columnDrag] = width;
      UpdateScrollBars();
      Render();
      Present(nullptr);
    }
    return;
  }
  if (m_band) {
    m_bandTo = pt;
    Render();
    if (m_back.IsValid()) {
      UCAutoGDI gdi(this, m_back);
      if (gdi) {
        RECT band{std::min(m_bandFrom.x, pt.x), std::min(m_bandFrom.y, pt.y), std::max(m_bandFrom.x, pt.x),
                  std::max(m_bandFrom.y, pt.y)};
        const RECT list = GetListRect();
        IntersectRect(&band, &band, &list);
        Frame(*gdi, band, colours().dark, 1);
      }
    }
    Present(nullptr);
    return;
  }
  if (m_pressed < 0) return;
  if (!m_dragging) {
    if (std::abs(pt.x - m_pressPoint.x) < kDragDistance && std::abs(pt.y - m_pressPoint.y) < kDragDistance) return;
    m_dragging = 1;
  }
  DragMove(pt);
}

int CMaterialView::OnLButtonUp(POINT pt) {
  const bool captured = ::GetCapture() == m_hWnd;
  if (captured) ::ReleaseCapture();
  if (m_columnDrag >= 0) {
    m_columnDrag = -1;
    return 1;
  }
  if (m_band) {
    m_band = 0;
    const RECT band{std::min(m_bandFrom.x, pt.x), std::min(m_bandFrom.y, pt.y), std::max(m_bandFrom.x, pt.x) + 1,
                    std::max(m_bandFrom.y, pt.y) + 1};
    const std::vector<uint8_t> before = m_selected;
    for (int i = 0; i < GetItemCount(); ++i) m_selected[static_cast<size_t>(i)] = Intersects(GetItemRects(i).cell, band);
    Render();
    Present(nullptr);
    if (m_selected != before) SelectionChanged();
    return 1;
  }
  if (m_dragging) {
    DragRelease(pt);
    ResetDrag();
    return 1;
  }
  if (m_clickOnSelected && m_pressed >= 0 && m_pressed < GetItemCount()) {
    const std::vector<uint8_t> before = m_selected;
    for (int i = 0; i < GetItemCount(); ++i) m_selected[static_cast<size_t>(i)] = i == m_pressed;
    Render();
    Present(nullptr);
    if (m_selected != before) SelectionChanged();
    const HitResult hit = HitTest(pt, 0);
    if (hit.index == m_pressed && (hit.flags & MATERIALHIT_NAME) && !m_items[static_cast<size_t>(m_pressed)]->IsProtected()) {
      m_renameIndex = m_pressed;
      ::SetTimer(m_hWnd, kRenameTimer, 250, nullptr);
    }
  }
  ResetDrag();
  return 1;
}

int CMaterialView::OnRButtonDown(POINT pt, int) {
  if (::GetCapture() == m_hWnd) return 1;
  const HitResult hit = HitTest(pt, 0);
  const std::vector<uint8_t> before = m_selected;
  if (hit.flags & MATERIALHIT_ITEM) {
    if (!m_selected[static_cast<size_t>(hit.index)])
      for (int i = 0; i < GetItemCount(); ++i) m_selected[static_cast<size_t>(i)] = i == hit.index;
  } else if (!(hit.flags & MATERIALHIT_HEADER)) {
    std::fill(m_selected.begin(), m_selected.end(), uint8_t{0});
  }
  if (m_selected != before) {
    Render();
    Present(nullptr);
    SelectionChanged();
  }
  return 1;
}

int CMaterialView::OnRButtonUp(POINT pt) {
  if (!m_contextMenu || !m_hWnd || ::GetCapture() == m_hWnd) return 1;
  CMenu menu;
  CMaterialViewMenuMap map;
  if (!menu.CreateFromMenuMap(map)) return 1;
  POINT screen = pt;
  ::ClientToScreen(m_hWnd, &screen);
  TrackContextMenu(menu, screen);
  return 1;
}

void CMaterialView::TrackContextMenu(CMenu &menu, POINT screen) {
  CBaseApp *app = GetApp();
  menu.TrackPopupMenu(screen, app ? app->GetMainWindow() : m_hWnd, 2, 0, 0);
}

namespace {
void CopyMenuNode(const CMenuItem &from, CMenuItem *holder, CMenuItem *parent) {
  CMenuItem *made = holder->AddItem(from.GetKind(), parent, from.GetCommandId(), from.GetTextId(), from.GetTipId(),
                                    from.GetReasonId(), from.GetName().IsEmpty() ? nullptr : from.GetName().GetStr());
  for (int i = 0; i < from.GetChildCount(); ++i) CopyMenuNode(*from.GetChild(i), made, made);
}
}  // namespace

CMaterialViewMenuMap::CMaterialViewMenuMap() {
  m_root = new CMenuItem;
  const CMaterialMenuMap whole;
  const CMenuItem &rows = *whole.GetRoot();
  for (int i = 0; i < rows.GetChildCount(); ++i) {
    CopyMenuNode(*rows.GetChild(i), m_root, nullptr);
    if (rows.GetChild(i)->GetCommandId() == 41014) break;
  }
}

CMaterialViewMenuMap::~CMaterialViewMenuMap() {
  delete m_root;
  m_root = nullptr;
}

void CMaterialView::DragColumn(int column, POINT from) {
  m_columnDrag = column;
  m_columnStartWidth = m_columns[column];
  m_bandFrom = from;
  ::SetCapture(m_hWnd);
}

CBrowseItem *CMaterialView::GetDraggedItem() const {
  if (m_pressed >= 0 && m_pressed < GetItemCount()) return m_items[static_cast<size_t>(m_pressed)];
  return GetFirstSelected();
}

void CMaterialView::DragMove(POINT pt) {
  POINT screen = pt;
  ::ClientToScreen(m_hWnd, &screen);
  CBrowseItem *dragged = GetDraggedItem();
  if (!m_ghost) {
    RECT area{};
    bool any = false;
    for (int i = 0; i < GetItemCount(); ++i) {
      if (!m_selected[static_cast<size_t>(i)] || !IsDraggable(*m_items[static_cast<size_t>(i)])) continue;
      const ItemRects r = GetItemRects(i);
      RECT both{};
      UnionRect(&both, &r.picture, &r.name);
      if (any) UnionRect(&area, &area, &both);
      else area = both;
      any = true;
    }
    if (any) {
      m_ghostOrigin = POINT{area.left, area.top};
      POINT corner{area.left, area.top};
      ::ClientToScreen(m_hWnd, &corner);
      const RECT onScreen{corner.x, corner.y, corner.x + (area.right - area.left), corner.y + (area.bottom - area.top)};
      m_ghost = std::make_unique<CWGhostWindow>();
      if (m_ghost->Create(onScreen, 0, 128)) {
        if (HDC dc = m_ghost->GetMemoryDC()) {
          for (int i = 0; i < GetItemCount(); ++i) {
            if (!m_selected[static_cast<size_t>(i)] || !IsDraggable(*m_items[static_cast<size_t>(i)])) continue;
            RECT picture = GetItemRects(i).picture;
            OffsetRect(&picture, -area.left, -area.top);
            UCCriticalSectionAutoLeave hold(&m_lock);
            m_items[static_cast<size_t>(i)]->Draw(dc, picture, MetricsOf(m_mode).drawFlags);
          }
          m_ghost->ReleaseMemoryDC();
        }
      } else {
        m_ghost.reset();
      }
    }
  }
  if (m_ghost && HWND(*m_ghost)) {
    POINT corner{m_ghostOrigin.x + pt.x - m_pressPoint.x, m_ghostOrigin.y + pt.y - m_pressPoint.y};
    ::ClientToScreen(m_hWnd, &corner);
    ::SetWindowPos(HWND(*m_ghost), HWND_TOPMOST, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    m_ghost->Show(TRUE);
  }
  if (SendDragEvent(1, screen, 0, dragged, this)) {
    if (m_dropTarget >= 0 || m_insertTarget >= 0) {
      m_dropTarget = m_insertTarget = -1;
      Render();
      Present(nullptr);
    }
    return;
  }
  const RECT list = GetListRect();
  const bool inside = PtInRect(&list, pt) != 0;
  int target = -1, insert = -1;
  if (inside && m_shown) {
    const int store = m_shown->GetStoreKind();
    const int virtualKind = m_shown->GetVirtualKind();
    const bool folderDrop = store == STOREKIND_USER_TONE || store == STOREKIND_USER_MATERIAL;
    const bool reorder = m_mode != 3 && virtualKind >= VIRTUAL_TONE_FAVORITES && virtualKind <= VIRTUAL_MATERIAL_FOUND;
    const HitResult hit = HitTest(pt, 0);
    if ((hit.flags & MATERIALHIT_ITEM) && hit.index != m_pressed) {
      CBrowseItem &under = *m_items[static_cast<size_t>(hit.index)];
      UCString full;
      under.GetPath().GetFullPath(full);
      if (folderDrop && under.IsFolder() && !under.IsSystemItem() && !under.IsMaterial() && full.GetLength() < 231)
        target = hit.index;
      else if (reorder)
        insert = hit.index;
    }
  }
  static HCURSOR dropCursor = LoadCursorA(CResourceID(129, 1).GetModuleHandle(), MAKEINTRESOURCEA(129));
  SetCursor(inside ? (dropCursor ? dropCursor : LoadCursorA(nullptr, IDC_ARROW)) : LoadCursorA(nullptr, IDC_NO));
  if (target != m_dropTarget || insert != m_insertTarget) {
    m_dropTarget = target;
    m_insertTarget = insert;
    Render();
    DrawDragMarks();
    Present(nullptr);
  }
}

// The inverted cell of a folder target, or the 2-pixel line of a reorder place: after the target when
// the drag runs down the list, before it when it runs up.
void CMaterialView::DrawDragMarks() {
  if (!m_back.IsValid()) return;
  UCAutoGDI gdi(this, m_back);
  if (!gdi) return;
  if (m_dropTarget >= 0) {
    const RECT cell = GetItemRects(m_dropTarget).cell;
    PatBlt(*gdi, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, DSTINVERT);
  }
  if (m_insertTarget >= 0) {
    const RECT cell = GetItemRects(m_insertTarget).cell;
    const bool before = m_pressed >= m_insertTarget;
    RECT line{};
    if (m_mode == 1) {
      const int y = before ? cell.top : cell.bottom - 2;
      line = RECT{cell.left, y, cell.right, y + 2};
    } else {
      const int x = before ? cell.left : cell.right - 2;
      line = RECT{x, cell.top, x + 2, cell.bottom};
    }
    PatBlt(*gdi, line.left, line.top, line.right - line.left, line.bottom - line.top, DSTINVERT);
  }
}

void CMaterialView::DragRelease(POINT pt) {
  DestroyGhost();
  if (m_dropTarget >= 0 && m_dropTarget < GetItemCount()) {
    const UCFilePath folder = m_items[static_cast<size_t>(m_dropTarget)]->GetPath();
    m_dropTarget = -1;
    StopThumbnails();
    int moved = 0;
    for (int i = GetItemCount() - 1; i >= 0; --i) {
      CBrowseItem &item = *m_items[static_cast<size_t>(i)];
      if (!m_selected[static_cast<size_t>(i)] || !IsDraggable(item) || item.IsProtected()) continue;
      if (CopyAndMaybeDelete(item, folder, 1)) {
        RemoveItemAt(i);
        ++moved;
      }
    }
    UpdateScrollBars();
    Render();
    Present(nullptr);
    if (moved) ContentChanged();
    StartThumbnails();
    return;
  }
  if (m_insertTarget >= 0 && m_insertTarget < GetItemCount() && m_mode != 3) {
    ReorderSelected();
    return;
  }
  Render();
  Present(nullptr);
  POINT screen = pt;
  ::ClientToScreen(m_hWnd, &screen);
  SendDragEvent(1, screen, 1, GetDraggedItem(), this);
}

// The selected items, in their old order, put at the insertion target; the shown list takes the order.
void CMaterialView::ReorderSelected() {
  StopThumbnails();
  int position = m_insertTarget;
  std::vector<CBrowseItem *> moved, rest;
  std::vector<uint8_t> restSelected;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_selected[static_cast<size_t>(i)]) {
      moved.push_back(m_items[static_cast<size_t>(i)]);
      if (i < m_insertTarget) --position;
    } else {
      rest.push_back(m_items[static_cast<size_t>(i)]);
      restSelected.push_back(0);
    }
  }
  if (m_pressed >= 0 && m_pressed < m_insertTarget) ++position;
  position = std::clamp(position, 0, static_cast<int>(rest.size()));
  rest.insert(rest.begin() + position, moved.begin(), moved.end());
  restSelected.insert(restSelected.begin() + position, moved.size(), uint8_t{1});
  m_items.swap(rest);
  m_selected.swap(restSelected);
  m_insertTarget = -1;
  const int virtualKind = m_shown ? m_shown->GetVirtualKind() : 0;
  static const int32_t categories[] = {ITEMLINK_TONE_FAVORITE, ITEMLINK_MATERIAL_FAVORITE, ITEMLINK_TONE_RECORD,
                                       ITEMLINK_MATERIAL_RECORD, ITEMLINK_TONE_FIND};
  const int32_t category = virtualKind >= VIRTUAL_TONE_FAVORITES && virtualKind <= VIRTUAL_TONE_FOUND
                               ? categories[virtualKind - VIRTUAL_TONE_FAVORITES]
                               : ITEMLINK_MATERIAL_FIND;
  CItemLink list(category, 1);
  list.SetItems(m_items);
  list.Save();
  Render();
  Present(nullptr);
  StartThumbnails();
  Fire(kEventFolders, nullptr);
}

HWND CMaterialView::GetDragImageWindow() const { return m_ghost ? HWND(*m_ghost) : nullptr; }

// The drag image's window goes with it; the object alone would leave it on the screen.
void CMaterialView::DestroyGhost() {
  if (m_ghost && HWND(*m_ghost) && ::IsWindow(HWND(*m_ghost))) ::DestroyWindow(HWND(*m_ghost));
  m_ghost.reset();
}

void CMaterialView::ResetDrag() {
  DestroyGhost();
  m_dropTarget = -1;
  m_insertTarget = -1;
  m_pressed = -1;
  m_dragging = 0;
  m_clickOnSelected = 0;
}

// A copy of the item into the folder; on success the copy is announced and the source deleted when asked.
int CMaterialView::CopyAndMaybeDelete(CBrowseItem &source, const UCFilePath &folder, int removeSource) {
  UCFilePath copied;
  if (!source.CopyInto(folder, nullptr, &copied)) return 0;
  CBrowseItem copy(copied);
  if (GetStoreKindOfPath(folder) == STOREKIND_USER_MATERIAL && copy.IsMaterial()) {
    CItemLink user(ITEMLINK_MATERIAL_USER, 1);
    user.Append(&copy, 1);
    user.Save();
  }
  Fire(kEventChanged, &copy);
  if (!removeSource) return 1;
  if (source.Delete(0)) {
    if (&source == m_previewItem) ClearPreviewItem();
    Fire(kEventRemoved, &source);
  }
  return 1;
}

void CMaterialView::RemoveItemAt(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  CBrowseItem *item = m_items[static_cast<size_t>(index)];
  if (item == m_previewItem) ClearPreviewItem();
  m_items.erase(m_items.begin() + index);
  m_selected.erase(m_selected.begin() + index);
  delete item;
}

void CMaterialView::AppendItem(CBrowseItem *item, int selected) {
  m_items.push_back(item);
  m_selected.push_back(selected ? 1 : 0);
}

// ---------------------------------------------------------------- renaming

int CMaterialView::BeginRename(int index) {
  if (index < 0 || index >= GetItemCount()) return 0;
  CBrowseItem &item = *m_items[static_cast<size_t>(index)];
  if (const int refused = item.IsProtected()) return refused;
  if (m_shown && m_shown->GetVirtualKind() >= 14 && m_shown->GetVirtualKind() <= 18) return m_shown->GetVirtualKind();
  if (!m_hWnd || !m_edit.IsValid()) return 0;
  const ItemRects r = GetItemRects(index);
  RECT name = r.name;
  if (m_mode == 3) InflateRect(&name, -6, -4);
  const UCString text = item.GetDisplayName();
  SIZE size{};
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, InterfaceFont());
  GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  const int width = size.cx < 30 ? 30 : size.cx + 10;
  RECT edit{};
  if (m_mode == 3 || m_mode == 1) {
    edit = RECT{name.left + (m_mode == 1 ? 2 : 0), name.top + (m_mode == 1 ? 2 : 0), 0, 0};
  } else {
    edit.left = name.left + (name.right - name.left - width) / 2;
    edit.top = name.top;
    if (m_mode == 2) {
      edit.left = std::max<LONG>(edit.left, 0);
      edit.top = std::max<LONG>(edit.top, 0);
    }
  }
  edit.right = edit.left + width;
  edit.bottom = edit.top + size.cy;
  InflateRect(&edit, 2, 2);
  m_renameIndex = index;
  m_editing = 1;
  ::MoveWindow(HWND(m_edit), edit.left, edit.top, edit.right - edit.left, edit.bottom - edit.top, TRUE);
  ::SetWindowTextA(HWND(m_edit), text);
  ::ShowWindow(HWND(m_edit), SW_SHOW);
  ::SetFocus(HWND(m_edit));
  ::SendMessageA(HWND(m_edit), EM_SETSEL, 0, -1);
  return 0;
}

void CMaterialView::EndRename(int accept) {
  // Enter and Escape hide the edit before its focus goes, so a hidden edit may still end a rename.
  if (!m_edit.IsValid() || !m_editing) return;
  m_editing = 0;
  if (::IsWindowVisible(HWND(m_edit))) ::ShowWindow(HWND(m_edit), SW_HIDE);
  const int index = m_renameIndex;
  m_renameIndex = -1;
  if (!accept || index < 0 || index >= GetItemCount()) return;
  char text[260] = {};
  ::GetWindowTextA(HWND(m_edit), text, sizeof text);
  CBrowseItem &item = *m_items[static_cast<size_t>(index)];
  const bool folder = item.IsFolder() && !item.IsMaterial();
  const UCFilePath before = item.GetPath();
  // Read before the rename: loading drops entries whose files are gone, as they would be after it.
  std::unique_ptr<CItemLink> user;
  if (folder) user = std::make_unique<CItemLink>(ITEMLINK_MATERIAL_USER, 1);
  if (!item.Rename(text)) return;
  StopThumbnails();
  if (user) {
    user->RenameFolder(before, item.GetPath());
    user->Save();
  }
  RedrawItem(index);
  StartThumbnails();
  ContentChanged();
  if (folder) Fire(kEventFolders, nullptr);
  else Fire(kEventChanged, &item);
}

// ---------------------------------------------------------------- editing

void CMaterialView::CutOrCopy(int cut) {
  if (!m_shown || !m_shown->IsFolder() || CountSelected() == 0) return;
  const int store = m_shown->GetStoreKind();
  if (store == STOREKIND_NONE) return;
  if (cut && store != STOREKIND_USER_TONE && store != STOREKIND_USER_MATERIAL) return;
  for (CBrowseItem *item : m_clipboard) delete item;
  m_clipboard.clear();
  m_clipboardCut = 0;
  m_clipboardKind = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    CBrowseItem &item = *m_items[static_cast<size_t>(i)];
    if (m_selected[static_cast<size_t>(i)] && (item.IsTone() || item.IsMaterial()))
      m_clipboard.push_back(new CBrowseItem(item));
  }
  if (!m_clipboard.empty()) {
    m_clipboardCut = cut ? 1 : 0;
    m_clipboardKind = store <= STOREKIND_USER_TONE ? 1 : 2;
  }
  Render();
  Present(nullptr);
}

void CMaterialView::Paste() {
  if (!m_shown || m_clipboard.empty()) return;
  const int store = m_shown->GetStoreKind();
  if (store != STOREKIND_USER_TONE && store != STOREKIND_USER_MATERIAL) return;
  if (m_clipboardKind == 1 && !(store == STOREKIND_USER_TONE && m_shown->IsToneFolder())) return;
  if (m_clipboardKind == 2 && store != STOREKIND_USER_MATERIAL) return;
  const UCFilePath target = m_shown->GetPath();
  if (target.IsEmpty()) return;
  auto emptyClipboard = [&] {
    for (CBrowseItem *item : m_clipboard) delete item;
    m_clipboard.clear();
    m_clipboardCut = 0;
    m_clipboardKind = 0;
  };
  if (m_clipboardCut) {
    UCFilePath from;
    m_clipboard.front()->GetPath().GetFolderPath(from);
    if (from == target) {
      ShowAlert(MATERIALVIEW_ALERT_SAME_FOLDER, nullptr);
      emptyClipboard();
      Render();
      Present(nullptr);
      return;
    }
  }
  UCString full;
  target.GetFullPath(full);
  if (full.GetLength() > kMaxTargetPath) {
    ShowAlert(MATERIALVIEW_ALERT_PATH_TOO_LONG, nullptr);
    return;
  }
  StopThumbnails();
  for (size_t i = 0; i < m_clipboard.size();) {
    CBrowseItem &source = *m_clipboard[i];
    if (!source.Exists()) {
      delete m_clipboard[i];
      m_clipboard.erase(m_clipboard.begin() + static_cast<long>(i));
      continue;
    }
    UCFilePath copied;
    if (source.CopyInto(target, nullptr, &copied)) {
      auto *item = new CBrowseItem(copied);
      AppendItem(item, 0);
      if (item->IsMaterial() && store == STOREKIND_USER_MATERIAL) {
        CItemLink user(ITEMLINK_MATERIAL_USER, 1);
        user.Append(item, 1);
        user.Save();
      }
      Fire(kEventChanged, item);
      if (m_clipboardCut && !source.IsOpenInWindow() && source.Delete(0)) Fire(kEventRemoved, &source);
    }
    ++i;
  }
  if (m_clipboardCut) emptyClipboard();
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
  ContentChanged();
}

void CMaterialView::DeleteSelected() {
  if (!m_shown) return;
  StopThumbnails();
  const int category = m_shown->IsVirtual() ? ShownLinkCategory() : 0;
  std::unique_ptr<CItemLink> list;
  if (category) list = std::make_unique<CItemLink>(category, 1);
  const bool real = !m_shown->IsVirtual();
  for (int i = 0; i < GetItemCount();) {
    if (!m_selected[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    CBrowseItem &item = *m_items[static_cast<size_t>(i)];
    if (real) {
      if (item.IsProtected()) {
        ++i;
        continue;
      }
      MATERIALFOLDERINFO *info = item.IsMaterial() ? item.GetMaterialInfo() : nullptr;
      // The material's own story or page file is what a document window shows.
      CBaseApp *app = GetApp();
      if (info && (info->materialKind == 1 || info->materialKind == 2) && app &&
          app->FindDocWindowByPath(info->mainFilePath, 0)) {
        ShowAlert(MATERIALVIEW_ALERT_OPEN_MATERIAL, item.GetDisplayName().GetStr());
        ++i;
        continue;
      }
      const bool material = item.IsMaterial();
      if (item.Delete(item.GetStoreKind() == 5)) Fire(material ? kEventRemoved : kEventDeleted, &item);
    } else if (list) {
      list->Remove(item);
      Fire(kEventRemoved, &item);
    }
    RemoveItemAt(i);
  }
  {
    CItemLink user(ITEMLINK_MATERIAL_USER, 1);
    user.RemoveMissing();
    user.Save();
  }
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
  ContentChanged();
  if (list) list->Save();
}

void CMaterialView::MoveSelectedTo(const UCFilePath &folder, int keepSources) {
  if (!m_shown || !m_shown->IsFolder()) return;
  const int store = GetStoreKindOfPath(folder);
  if (store != STOREKIND_USER_TONE && store != STOREKIND_USER_MATERIAL) return;
  CBrowseItem target(folder);
  const bool toneFolder = target.IsToneFolder();
  StopThumbnails();
  bool first = true;
  for (int i = 0; i < GetItemCount();) {
    CBrowseItem &item = *m_items[static_cast<size_t>(i)];
    if (!m_selected[static_cast<size_t>(i)] || item.IsProtected() || (item.IsTone() && !toneFolder) ||
        (item.IsMaterial() && toneFolder) || (!item.IsTone() && !item.IsMaterial())) {
      ++i;
      continue;
    }
    if (first) {
      first = false;
      UCFilePath from;
      item.GetPath().GetFolderPath(from);
      if (from == folder) {
        ShowAlert(MATERIALVIEW_ALERT_SAME_FOLDER, nullptr);
        break;
      }
    }
    if (CopyAndMaybeDelete(item, folder, !keepSources) && !keepSources) RemoveItemAt(i);
    else ++i;
  }
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
  ContentChanged();
}
