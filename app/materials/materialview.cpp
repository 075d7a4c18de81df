/*
 * Keeps the material list's items and works out their order, selection, geometry and scroll
 * position. ShowFolder, or BeginListing, AddItem and EndListing, fill m_items, which owns its
 * pointers; m_selected runs parallel to it, so Sort permutes both together. Positions are computed
 * on demand: GetListRect gives the room, GetColumnCount and GetCellWidth the grid, GetItemRects
 * the parts of a cell, and HitTest and SelectItem work from those rectangles. A change of contents
 * or mode follows one order: stop the thumbnail worker, change the items, sort, update the scroll
 * bars, render, present, and start the worker again.
 */
#include "app/materials/materialview.h"

#include <algorithm>
#include <numeric>

#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolders.h"
#include "app/materials/materialview_p.h"
#include "app/shell/baseapp.h"
#include "app/shell/ghostwindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/ucgdi.h"
#include "core/tones/qvtone.h"

using namespace materialview;

namespace {

// Folding to -1, 0 or 1 lets CompareMaterialItems negate the result for a descending sort;
// negating INT_MIN itself would overflow.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares with < alone, so unsigned 64-bit sizes order correctly where a subtraction would wrap:
// 5 against 7 gives -1.
template <class T>
int Three(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A folder that is itself a material does not count here and is sorted among the ordinary items.
bool IsFolderFirst(CBrowseItem &item) { return item.IsFolder() && !item.IsMaterial(); }

}  // namespace

// Groups plain folders ahead of the rest, then applies the one key in the low byte of flags. A key
// with two bits set matches no case and gives 0, so callers must pass a single key bit.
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
        // A size that cannot be read counts as 0, so such items sort with the empty files and the
        // name decides among them.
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
        // Items with a date come before those without; two undated items fall back to the name.
        // Mixing the rules this way stays consistent because dated and undated items form two
        // separate groups.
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
        // Without a tone context the tone keys leave r at 0, so items compare equal and ToneValue
        // is not called.
        if (tones) {
          r = Three(ToneValue(a, key), ToneValue(b, key));
          if (!r) r = byName();
        }
        break;
      default: r = 0; break;
    }
  }
  // The descending bit reverses the whole answer, the folder grouping included, so plain folders
  // then go last.
  return (flags & MATERIALSORT_DESCENDING) ? -r : r;
}

// Mode 3 has width 0 here because its row width depends on the column widths; GetCellWidth
// supplies it. The small-icon values also serve any mode number not listed.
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

// The worker stops first because it reaches this view's items, lock and window through the owner
// interface. Items are freed only after that, and the lock goes last. Clipboard items are owned
// apart from m_items and need their own delete.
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

// The worker must already be stopped. m_previewItem may point into m_items, so it is reset here,
// but without an event; a caller that must announce the loss has to note beforehand that a preview
// existed.
void CMaterialView::DeleteItems() {
  for (CBrowseItem *item : m_items) delete item;
  m_items.clear();
  m_selected.clear();
  m_previewItem = nullptr;
}

void CMaterialView::Fire(int type, CBrowseItem *item) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, item, this);
}

// Fires at most once for a preview: with m_previewItem already null it does nothing.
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

// The record lives on the stack, so the parent may use it only while the notification call runs.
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
  // An item without a path has no file name or extension to test, so it is listed as it is.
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
  // The rename index and its pending timer refer to a position in the present list, so both must
  // end before the items change.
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
    // Children are gathered in a local vector while the old list stays in place. If listing
    // reports a failure or throws, the gathered ones are freed, the worker resumes and the view
    // still shows its former contents.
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
  // DeleteItems clears m_previewItem, so its presence is remembered here and the event follows
  // once the new list is up.
  const bool hadPreview = m_previewItem != nullptr;
  // The copy is made before DeleteItems because folder may be one of the listed items, whose
  // memory is about to be freed.
  m_shown = std::make_unique<CBrowseItem>(*folder);
  DeleteItems();
  m_items = std::move(children);
  m_selected.assign(m_items.size(), 0);
  m_scrollX = m_scrollY = 0;
  uint16_t flags = m_sortFlags;
  // Tone keys mean nothing outside a tone context, so the sort falls back to ascending name:
  // 0x1020 becomes 0x0001. Sort stores the result, so the earlier key does not return with the
  // next tone folder.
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
    // ShowFolder replaces or resets m_shown, so it is given a local copy that outlives the change.
    CBrowseItem shown(*m_shown);
    ShowFolder(&shown);
    return;
  }
  StopThumbnails();
  // Runs from the end so that removing an item does not shift the indexes still to be visited.
  // Virtual items have no file to check and stay.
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
  // With category 0 m_collecting stays empty, and AddItem and EndListing then fill the view
  // without writing a link list.
  m_collecting.reset(category ? new CItemLink(category, 1) : nullptr);
}

// The view lists its own item built from the path, so the caller keeps ownership of the one passed
// in. Items without a path are ignored.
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

// The same mode or one outside 0 to 3 is ignored. The items are sorted again because link lists
// keep their stored order in modes 0 to 2 but follow the sort flags in mode 3. The worker starts
// again only if the new mode is 0 or 1.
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

// Returns 0 when the shown folder is not backed by a link list; Sort takes that as the sign to
// compare by the flags.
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

// Sorts an index array and then rebuilds m_items and m_selected from it, so each selection mark
// stays with its item. The worker must not read m_items during the swap; it is restarted if it was
// running or a repaint was asked for. The flags are stored even when a link list dictates the
// order.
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
    // An item's rank is its first matching position in the stored list. Items not found keep the
    // rank GetCount() and go to the end: in a list of 5 they get 5, behind 0 to 4.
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

// Clears bits, then sets others. A tone key outside a tone context is refused and leaves the order
// alone.
void CMaterialView::ChangeSortFlags(uint16_t clear, uint16_t set, int repaint) {
  const uint16_t tones = MATERIALSORT_DENSITY | MATERIALSORT_LINES | MATERIALSORT_ANGLE;
  if ((set & tones) && !IsToneContext()) return;
  uint16_t flags = static_cast<uint16_t>((m_sortFlags & ~clear) | set);
  // Passing the descending bit as both clear and set means toggle: 0x0001 becomes 0x1001, and the
  // next call brings back 0x0001.
  if (clear == MATERIALSORT_DESCENDING && set == MATERIALSORT_DESCENDING)
    flags = static_cast<uint16_t>(m_sortFlags ^ MATERIALSORT_DESCENDING);
  Sort(flags, repaint);
}

// ---------------------------------------------------------------- selection

int CMaterialView::CountSelected() const {
  // Counts entries equal to exactly 1, so m_selected may hold only 0 and 1; SetSelected normalises
  // other values for this reason.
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
  // An empty list has no 0 entry either, so it returns here without drawing.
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

// Makes index the sole selected item and scrolls it into view. The answer is 1 only if a mark or
// the scroll position changed, not whenever the index is valid. Scroll is called without repaint
// so that one Render covers both changes.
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
  // In the table the header covers the top of the list, so a row must lie below it to be visible.
  const int top = m_mode == 3 ? list.top + kHeaderHeight : list.top;
  if (r.cell.top < top) changed |= Scroll(1, r.cell.top - top, kScrollRelative, 0);
  else if (r.cell.bottom > list.bottom) changed |= Scroll(1, r.cell.bottom - list.bottom, kScrollRelative, 0);
  if (changed) {
    Render();
    Present(nullptr);
  }
  return changed;
}

// Looks for the very same pointer first, then compares paths. The path search does not stop at a
// match, so the last one wins.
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
      // For a tone an equal path is not enough: both must be tones of the same type from 1 to 3
      // with the same pattern.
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

// The 18 pixels are the picture strip before the name column, as in GetItemRects. With the default
// widths a row takes 698 pixels, or 878 when the three tone columns show; it is never narrower
// than the list.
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

// Never returns 0, because callers divide by it. A further column is granted when it nearly fits:
// large thumbnails may lack 26 pixels, so a width of 238 gives (238 + 26) / 132 = 2 columns while
// 237 gives 1.
int CMaterialView::GetColumnCount() const {
  if (m_mode == 1 || m_mode == 3) return 1;
  const RECT list = GetListRect();
  const int width = list.right - list.left;
  const int cell = GetCellWidth();
  if (width / cell == 0) return 1;
  return m_mode == 0 ? (width + 2 * 132 / 10) / 132 : (width + 3 * 64 / 10) / 64;
}

// Expects index to be 0 or more. Parts the mode does not have keep their zeroed rectangles, which
// no point can hit.
CMaterialView::ItemRects CMaterialView::GetItemRects(int index) const {
  ItemRects r{};
  const int n = GetColumnCount();
  const int w = GetCellWidth(), h = MetricsOf(m_mode).cellHeight;
  const int column = index % n, row = index / n;
  RECT cell{column * w, row * h, column * w + w, row * h + h};
  // Neighbouring cells overlap by one pixel to share a border: with a width of 132, column 1
  // starts at 131. Table rows move up by one more, so row 0 also shares the header's bottom line.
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
    case 1: {
      r.picture = RECT{x + 2, y + 2, x + 130, y + 98};
      r.name = RECT{x + 132, y + 2, cell.right, y + 20};
      const int e = y + 20, middle = (r.name.left + r.name.right) / 2;
      // Information lines are 18 pixels high at a spacing of 20. The left half holds type, date,
      // size and description from top to bottom, the right half density, lines and angle.
      const auto row = [&](int left, int right, int line) { return RECT{left, e + 4 + 20 * line, right, e + 22 + 20 * line}; };
      r.info[1] = row(r.name.left, middle, 0);
      r.info[2] = row(r.name.left, middle, 1);
      r.info[0] = row(r.name.left, middle, 2);
      r.info[3] = row(r.name.left, middle, 3);
      for (int line = 0; line < 3; ++line) r.info[4 + line] = row(middle, r.name.right, line);
      break;
    }
    case 3: {
      r.picture = RECT{x + 2, y + 2, x + 16, cell.bottom};
      r.name = RECT{x + 18, y, x + 18 + m_columns[0], cell.bottom};
      // Columns size, type, date, density, lines, angle, description; the tone columns only for tones.
      static const int part[kColumnCount] = {-1, 0, 1, 2, 4, 5, 6, 3};
      const bool tones = IsToneContext();
      int left = r.name.right;
      for (int c = 1; c < kColumnCount; ++c) {
        if (!tones && c >= 4 && c < 7) continue;
        r.info[part[c]] = RECT{left, y, left + m_columns[c], cell.bottom};
        left += m_columns[c];
      }
      break;
    }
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
      // The divider reaches 4 pixels to each side and is tested before the column body, so it also
      // claims the start of the next column. With the list at x = 1, unscrolled, and the default
      // name width of 160, the first divider covers 175 to 182.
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
    // Points before the first column or past the last belong to the header but leave column at -1.
    hit.flags = MATERIALHIT_HEADER;
    return hit;
  }
  if (headerOnly) return hit;
  if (!PtInRect(&list, pt)) return hit;
  for (int i = 0; i < GetItemCount(); ++i) {
    const ItemRects r = GetItemRects(i);
    // Tops never decrease with the index, so no later cell can contain the point. On a shared
    // border pixel the lower index wins, being tested first.
    if (r.cell.top > list.bottom) break;
    if (!PtInRect(&r.cell, pt)) continue;
    hit.flags = MATERIALHIT_ITEM;
    hit.index = i;
    if (PtInRect(&r.picture, pt)) {
      hit.flags |= MATERIALHIT_PICTURE;
    } else if (PtInRect(&r.name, pt)) {
      hit.flags |= MATERIALHIT_NAME;
    } else {
      for (int part = 0; part < 7; ++part)
        if (PtInRect(&r.info[part], pt)) {
          // The shift relies on info being in the order of the hit flags: part 3 gives 64 << 3 =
          // 512, the description.
          hit.flags |= MATERIALHIT_SIZE << part;
          break;
        }
    }
    return hit;
  }
  return hit;
}

// Must run after the item count, mode, column widths or window size change, because it also pulls
// the scroll positions back into range.
void CMaterialView::UpdateScrollBars() {
  // The bars take room from each other: decide twice so that one shown makes the other's page right.
  for (int pass = 0; pass < 2; ++pass) {
    const RECT list = GetListRect();
    const int listWidth = list.right - list.left, listHeight = list.bottom - list.top;
    const int contentWidth = m_mode == 3 ? GetRowWidth() : 0;
    const int n = GetColumnCount();
    // Rounds up for a partly filled last row: 7 items in 3 columns make 3 rows, or 354 pixels at a
    // cell height of 118.
    const int rows = GetItemCount() / n + (GetItemCount() % n ? 1 : 0);
    const int contentHeight = rows * MetricsOf(m_mode).cellHeight;
    const int page = listHeight - (m_mode == 3 ? kHeaderHeight : 0);
    m_horzShown = m_mode == 3 && contentWidth > listWidth + (m_horzShown ? 0 : 0);
    m_vertShown = contentHeight > page;
    // The comparison guards std::clamp, whose upper bound must not be below the lower one.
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
        // The scroll bar's maximum is inclusive. For a content of 354 and a page of 200, nMax is
        // 353 and the thumb stops at 353 - 200 + 1 = 154, the same limit that m_scrollY is clamped
        // to.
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

// Returns true only if the position moved. Unless repaint is set, the caller must draw.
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
      // Steps back to the nearest row boundary, or a whole row when already on one: with rows of
      // 118, position 250 goes to 236 and 236 to 118. Forward steps snap likewise, from 250 to
      // 354.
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
  // The max is applied last, so content smaller than the page gives 0 rather than a negative
  // position.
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

// ---------------------------------------------------------------- window

int CMaterialView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const RECT r = rect ? *rect : RECT{0, 0, 300, 200};
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, nullptr, r.left,
                                          r.top, r.right - r.left, r.bottom - r.top);
}

// Each control is created only if missing, so the function can run again on the same window. The
// bars stay hidden until UpdateScrollBars decides on them.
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
  // Taking the focus from the inline edit ends the rename through EN_KILLFOCUS in DefProc, before
  // the row moves away from under it.
  if (m_renameIndex >= 0 && m_hWnd) ::SetFocus(m_hWnd);
  // One row per message, whatever the number of notches.
  Scroll(1, 0, notches < 0 ? kScrollLineForward : kScrollLineBack, 1);
  return 1;
}

void CMaterialView::OnDestroy() {
  if (m_hWnd) ::KillTimer(m_hWnd, kRenameTimer);
  // The worker is stopped while m_hWnd is still valid, since it gets that window through
  // GetThumbnailWindow.
  StopThumbnails();
  DestroyGhost();
  CBaseWindow::OnDestroy();
}

int CMaterialView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  switch (msg) {
    case LISTTHUMBNAIL_MESSAGE:
      // lParam carries the item index, and the drawing happens here, on the window's own thread.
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
        // Losing the focus is what closes the inline edit; IsCommit tells whether the typed name
        // is accepted.
        EndRename(m_edit.IsCommit());
        result = 0;
        return 1;
      }
      break;
    default: break;
  }
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

// Modes 2 and 3, a missing window or an empty list leave the worker as it is, so callers may call
// this unconditionally after a change.
void CMaterialView::StartThumbnails() {
  if ((m_mode == 0 || m_mode == 1) && m_hWnd && !m_items.empty()) m_worker.Restart(this);
}

// Needed before items are deleted or reordered, because GetThumbnailItem hands the worker raw
// pointers out of m_items.
void CMaterialView::StopThumbnails() { m_worker.Stop(); }
