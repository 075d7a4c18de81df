// The material view's mouse: clicks that select, the context menu, and drags that reorder, copy or move items.
#include "app/materials/materialview.h"

#include <algorithm>

#include "app/materials/itemlink.h"
#include "app/materials/materialview_p.h"
#include "app/shell/baseapp.h"
#include "app/shell/ghostwindow.h"
#include "app/controls/menu.h"
#include "app/shell/appmenumap.h"

using namespace materialview;

// ---------------------------------------------------------------- mouse

int CMaterialView::OnLButtonDown(POINT pt, int doubleClick) {
  if (m_hWnd) ::SetFocus(m_hWnd);
  const HitResult hit = HitTest(pt, 0);
  if (hit.flags & MATERIALHIT_HEADER) {
    // The divider is tested first because such a hit carries a column too, and would otherwise
    // sort instead of resizing.
    if ((hit.flags & MATERIALHIT_DIVIDER) && hit.column >= 0) DragColumn(hit.column, pt);
    else if (hit.column >= 0) {
      // Indexed by column number, so the order must follow the columns' order.
      static const uint16_t keys[kColumnCount] = {MATERIALSORT_NAME,    MATERIALSORT_SIZE,  MATERIALSORT_TYPE,
                                                  MATERIALSORT_DATE,    MATERIALSORT_DENSITY, MATERIALSORT_LINES,
                                                  MATERIALSORT_ANGLE,   MATERIALSORT_DESCRIPTION};
      const uint16_t key = keys[hit.column];
      // A second click on the sorting column flips the direction bit and keeps the other flags.
      // Another column starts with its bare key, without the descending bit.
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
  // Kept to compare at the end, so SelectionChanged runs only when the click really altered the
  // selection.
  const std::vector<uint8_t> before = m_selected;
  m_clickOnSelected = 0;
  if (!doubleClick) {
    if (::GetKeyState(VK_CONTROL) < 0) {
      m_selected[static_cast<size_t>(index)] ^= 1;
    } else if (::GetKeyState(VK_SHIFT) < 0) {
      // Shift stretches the selection's outer bounds to take in the click. With 3 to 5 selected, a
      // click on 8 gives 3 to 8, one on 1 gives 1 to 5, and one on 4 leaves 3 to 5. With nothing
      // selected the range starts at item 0.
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
      // Pressing a selected item keeps the whole selection, so that several items can be dragged.
      // OnLButtonUp narrows it to this one if no drag followed.
      m_clickOnSelected = 1;
    } else {
      for (int i = 0; i < GetItemCount(); ++i) m_selected[static_cast<size_t>(i)] = i == index;
    }
  }
  Render();
  Present(nullptr);
  CBrowseItem *item = m_items[static_cast<size_t>(index)];
  NotifyParent(doubleClick ? 2 : 1, item);
  // The parent may react by changing the list, for instance by opening a folder. Unless the same
  // pointer still sits at this index, neither the item nor the index may be used further.
  if (index >= GetItemCount() || m_items[static_cast<size_t>(index)] != item) return 1;
  m_pressed = index;
  m_pressPoint = pt;
  CBaseApp *app = GetApp();
  const bool modal = app && app->GetModalDepth() > 0;
  // Without the capture OnMouseMove never gets as far as a drag, so a double click, a modal state
  // or an item that can't be dragged ends as a plain click.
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

// The capture marks a gesture in progress. Column resizing and the selection band are handled
// before item drags, and each returns, so only one of them sees a move.
void CMaterialView::OnMouseMove(POINT pt) {
  if (::GetCapture() != m_hWnd) {
    const HitResult hit = HitTest(pt, 1);
    SetCursor(LoadCursorA(nullptr, (hit.flags & MATERIALHIT_DIVIDER) ? IDC_SIZEWE : IDC_ARROW));
    return;
  }
  if (m_columnDrag >= 0) {
    // Worked out from the width at the press, not from the last move, so errors don't add up: 80
    // wide, pressed at x 200 and now at 230, gives 110. Widths below 10 are ignored and the last
    // accepted one stays. m_bandFrom serves as the press point here.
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
    // Render wipes the previous band from the back buffer; the new one is drawn over it before
    // Present shows both together.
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
    // Moves below kDragDistance on both axes still count as a click. Once m_dragging is set the
    // test is skipped, so returning to the press point doesn't end the drag.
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
    // The added pixel gives even an unmoved press an area: down and up at (40, 60) makes 40, 60,
    // 41, 61. Such a band on empty ground meets no cell and so clears the selection.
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
  // The selection that OnLButtonDown held back is narrowed now, since no drag came of the press.
  if (m_clickOnSelected && m_pressed >= 0 && m_pressed < GetItemCount()) {
    const std::vector<uint8_t> before = m_selected;
    for (int i = 0; i < GetItemCount(); ++i) m_selected[static_cast<size_t>(i)] = i == m_pressed;
    Render();
    Present(nullptr);
    if (m_selected != before) SelectionChanged();
    const HitResult hit = HitTest(pt, 0);
    if (hit.index == m_pressed && (hit.flags & MATERIALHIT_NAME) && !m_items[static_cast<size_t>(m_pressed)]->IsProtected()) {
      // The index is handed to the timer through m_renameIndex, because ResetDrag below clears
      // m_pressed. The delay leaves time for a second click to arrive.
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
    // A right click on a selected item keeps the whole selection for the menu; an unselected item
    // becomes the only one. Empty ground clears the selection, and the header leaves it alone.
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
// Copies a node and then, depth first, its children. A top row has the root as holder and no
// parent; further down the new node is both. An empty name is passed as null.
void CopyMenuNode(const CMenuItem &from, CMenuItem *holder, CMenuItem *parent) {
  CMenuItem *made = holder->AddItem(from.GetKind(), parent, from.GetCommandId(), from.GetTextId(), from.GetTipId(),
                                    from.GetReasonId(), from.GetName().IsEmpty() ? nullptr : from.GetName().GetStr());
  for (int i = 0; i < from.GetChildCount(); ++i) CopyMenuNode(*from.GetChild(i), made, made);
}
}  // namespace

CMaterialViewMenuMap::CMaterialViewMenuMap() {
  m_root = new CMenuItem;
  // This full map lives only until the constructor ends, so its rows are copied rather than
  // pointed to.
  const CMaterialMenuMap whole;
  const CMenuItem &rows = *whole.GetRoot();
  for (int i = 0; i < rows.GetChildCount(); ++i) {
    CopyMenuNode(*rows.GetChild(i), m_root, nullptr);
    // The row with this command is still copied, and everything after it is left out.
    if (rows.GetChild(i)->GetCommandId() == 41014) break;
  }
}

CMaterialViewMenuMap::~CMaterialViewMenuMap() {
  delete m_root;
  m_root = nullptr;
}

// Stores the starting width and x position that OnMouseMove measures from. A value of 0 or more in
// m_columnDrag is what marks the resize as running.
void CMaterialView::DragColumn(int column, POINT from) {
  m_columnDrag = column;
  m_columnStartWidth = m_columns[column];
  m_bandFrom = from;
  ::SetCapture(m_hWnd);
}

// The pressed item comes first; the first selected one stands in when the pressed index is unset
// or out of range.
CBrowseItem *CMaterialView::GetDraggedItem() const {
  if (m_pressed >= 0 && m_pressed < GetItemCount()) return m_items[static_cast<size_t>(m_pressed)];
  return GetFirstSelected();
}

void CMaterialView::DragMove(POINT pt) {
  POINT screen = pt;
  ::ClientToScreen(m_hWnd, &screen);
  CBrowseItem *dragged = GetDraggedItem();
  // The drag image is built on the first move and reused after that. If Create fails the pointer
  // is reset, so the next move tries again and the drag goes on without an image.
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
            // From list to image coordinates: with the area starting at x 100, a picture at 120 is
            // drawn at 20.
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
    // The image keeps its offset from the pointer: starting at x 100 and pressed at 110, it stands
    // at 140 when the pointer is at 150.
    POINT corner{m_ghostOrigin.x + pt.x - m_pressPoint.x, m_ghostOrigin.y + pt.y - m_pressPoint.y};
    ::ClientToScreen(m_hWnd, &corner);
    ::SetWindowPos(HWND(*m_ghost), HWND_TOPMOST, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    m_ghost->Show(TRUE);
  }
  // The third argument is 0 while hovering and 1 on release. A nonzero answer means the drag was
  // taken by a receiver, so the view's own marks are withdrawn.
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
    // At most one of target and insert is set: a fitting folder takes the drop, otherwise the
    // place counts for reordering if the shown list allows it. The pressed item itself is neither.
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
  // Repainted only when the mark moves. Render has to come first, as the marks invert pixels and
  // inverting an already marked cell would erase the mark.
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
    // Pressed 5 over target 2 runs up the list, so the line goes before item 2; pressed 2 over
    // target 5 puts it after item 5. ReorderSelected must place the items to match.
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
    // A copy of the path, because the loop deletes items and shifts the indexes.
    const UCFilePath folder = m_items[static_cast<size_t>(m_dropTarget)]->GetPath();
    m_dropTarget = -1;
    StopThumbnails();
    int moved = 0;
    // Runs backwards so that RemoveItemAt shifts only items already dealt with.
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
  // From A B C D E, dragging B onto D: 3, less 1 for B leaving, plus 1 for dragging down, is 3,
  // giving A C D B E. Dragging D onto B keeps 1 and gives A D B C E.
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
  // Needed when the target is itself selected: with both of two items moving, the first dragged
  // onto the second gives 1, but rest is empty and only 0 is valid.
  position = std::clamp(position, 0, static_cast<int>(rest.size()));
  rest.insert(rest.begin() + position, moved.begin(), moved.end());
  restSelected.insert(restSelected.begin() + position, moved.size(), uint8_t{1});
  m_items.swap(rest);
  m_selected.swap(restSelected);
  m_insertTarget = -1;
  const int virtualKind = m_shown ? m_shown->GetVirtualKind() : 0;
  // Indexed by distance from VIRTUAL_TONE_FAVORITES, so the order must follow the virtual kinds.
  // Any other kind falls to ITEMLINK_MATERIAL_FIND.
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

// Ends an item drag or click only. The band, the column resize and m_renameIndex are left alone,
// the last because a rename timer may be waiting on it.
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
  if (GetStoreKindOfPath(folder) == STOREKIND_USER_MATERIAL && copy.IsMaterial())
    CSharedItemLink()->Append(&copy, 1);
  Fire(kEventChanged, &copy);
  if (!removeSource) return 1;
  if (source.Delete(0)) {
    // The preview pointer is dropped before the event, so no handler finds it still naming a
    // deleted item.
    if (&source == m_previewItem) ClearPreviewItem();
    Fire(kEventRemoved, &source);
  }
  return 1;
}

// Deletes the object, so references to it end here and later indexes drop by one. m_items and
// m_selected are parallel and must change together.
void CMaterialView::RemoveItemAt(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  CBrowseItem *item = m_items[static_cast<size_t>(index)];
  if (item == m_previewItem) ClearPreviewItem();
  m_items.erase(m_items.begin() + index);
  m_selected.erase(m_selected.begin() + index);
  delete item;
}

// Takes ownership of the item and adds the matching selection entry, keeping both vectors the same
// length.
void CMaterialView::AppendItem(CBrowseItem *item, int selected) {
  m_items.push_back(item);
  m_selected.push_back(selected ? 1 : 0);
}
