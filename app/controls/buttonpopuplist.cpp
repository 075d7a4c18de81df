/*
 * Drops a column of toggle buttons, one for each entry of the owner button, and closes it on a
 * choice, on Escape or when the focus leaves. WM_CREATE builds the buttons, widens them to the
 * longest caption and places the column; a click arrives as WM_COMMAND, which sets the owner's
 * value and tells its parent. The owner must be set and have a window before this one is created.
 */
#include "app/controls/buttonpopuplist.h"

#include <new>

#include "app/palettes/monitorfit.h"

// The window goes first, while this object can still handle its WM_DESTROY. The font goes last,
// because WM_SETFONT does not hand it over to the buttons.
UCWButtonPopupList::~UCWButtonPopupList() {
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  DeleteItems();
  if (m_font) DeleteObject(m_font);
}

void UCWButtonPopupList::DeleteItems() { m_items.AllDelete(); }

int UCWButtonPopupList::OnCreate() {
  // Returning -1 from WM_CREATE makes the creation of the window fail.
  if (!m_owner || !HWND(*m_owner)) return -1;
  if (!m_font) {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) m_font = CreateFontIndirectA(&ncm.lfStatusFont);
  }
  const int current = m_owner->GetValue(), n = m_owner->GetEntryCount();
  RECT oc;
  ::GetClientRect(HWND(*m_owner), &oc);
  const int w = oc.right, h = oc.bottom;
  HDC dc = GetDC(m_hWnd);
  HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
  const uint32_t layout = m_owner->GetStyle() & UCWFB_IMAGELEFT ? UCWFB_IMAGELEFT : UCWFB_IMAGETOP;
  int y = 0, currentY = 0, widest = 0;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    auto *item = new (std::nothrow) UCWFlatButton(UCWFB_TOGGLE | UCWFB_TEXTLEFT | layout);
    auto *entry = item ? new (std::nothrow) UCWFBResource(*m_owner->GetEntry(i)) : nullptr;
    if (!item || !entry) {
      delete item;
      ok = false;
      break;
    }
    entry->m_caption = entry->m_toolTip;
    SIZE size{};
    if (!entry->m_caption.IsEmpty()) GetTextExtentPoint32A(dc, entry->m_caption, entry->m_caption.GetLength(), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
    try {
      // Once added, the button is freed through m_items, so later failures just leave the loop,
      // and DeleteItems cleans up after the device context is released.
      m_items.Add(item);
    } catch (...) {
      delete item;
      delete entry;
      ok = false;
      break;
    }
    item->SetResource(entry, 0, m_owner->GetToolTipOwner(), 1, 1);
    // Ids start at 1, so WM_COMMAND finds the entry's index as id - 1. The button stays hidden
    // until the common width is known.
    if (!item->Create(m_hWnd, 0, y, w, h, WS_CHILD, 0, static_cast<UINT>(i + 1))) {
      ok = false;
      break;
    }
    SendMessageA(HWND(*item), WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    if (i == current) {
      currentY = y;
      item->SetCheck(1, 0);
    }
    y += h + 2;
  }
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(m_hWnd, dc);
  if (!ok) {
    DeleteItems();
    return -1;
  }
  const int width = w + widest + 10;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    SetWindowPos(HWND(*m_items[i]), nullptr, 0, 0, width, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(HWND(*m_items[i]), SW_SHOWNA);
  }
  const int bx = GetSystemMetrics(SM_CXDLGFRAME), by = GetSystemMetrics(SM_CYDLGFRAME);
  RECT owner;
  ::GetWindowRect(HWND(*m_owner), &owner);
  // Shifts the window up by the current entry's place and the frame: with buttons 24 high, entry 2
  // lies 52 pixels down, so the column starts that much higher.
  const RECT r{owner.left - bx, owner.top - currentY - by, owner.left - bx + width + 2 * bx,
               owner.top - currentY - by + n * (h + 2) - 2 + 2 * by};
  FitWindowRectToMonitor(m_hWnd, &r);
  return 0;
}

BOOL UCWButtonPopupList::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD) {
  result = 0;
  switch (msg) {
    case WM_CREATE:
      result = OnCreate();
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) != 0 || id < 1 || id > m_items.GetSize() || !m_owner) break;
      UCWFlatButton *owner = m_owner;
      // The value is set before the parent is told, so its handler reads the new choice. That
      // handler may also close the list, hence the IsWindow test afterwards.
      owner->SetValue(id - 1, 1);
      if (HWND parent = GetParent(HWND(*owner)))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(HWND(*owner))), UCWFB_NOTIFY_POPUPLIST),
                     reinterpret_cast<LPARAM>(HWND(*owner)));
      if (IsWindow(hwnd)) ::DestroyWindow(hwnd);
      return TRUE;
    }
    case WM_KILLFOCUS: {
      result = DefWindowProc(msg, wParam, lParam);
      HWND next = reinterpret_cast<HWND>(wParam);
      // Focus that moves to one of the list's own buttons must not close it.
      if (next != hwnd && !(next && IsChild(hwnd, next))) ::DestroyWindow(hwnd);
      return TRUE;
    }
    case WM_KEYDOWN:
      // Escape closes the list without a choice, as any open list of a desktop.
      if (wParam != VK_ESCAPE) break;
      ::DestroyWindow(hwnd);
      return TRUE;
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its children are destroyed, so the buttons still have
      // their windows here.
      DeleteItems();
      return TRUE;
  }
  BOOL handled = FALSE;
  result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  return handled;
}
