// The multiple-document client and the default procedures of the frame and its document windows. The
// client keeps which document is active; documents are ordinary child windows with WS_EX_MDICHILD.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/controls/controls_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/winctl.h"

namespace qvw {

namespace {

// One per client window, allocated in WM_NCCREATE, reached through the window's extra bytes and
// freed in WM_NCDESTROY.
struct MdiState {
  // Can outlive its window for a while, so users check it with IsWindow before sending to it or
  // returning it.
  HWND active = nullptr;
  CLIENTCREATESTRUCT create{};
  std::vector<HWND> order;  // the documents as they were made; each has the id idFirstChild + its place
  int listed = 0;           // items the client added to the end of the window menu, its separator with them
};

// Null before WM_NCCREATE has stored the state and again after WM_NCDESTROY has cleared it.
MdiState *stateOf(HWND client) { return reinterpret_cast<MdiState *>(GetWindowLongPtrA(client, 0)); }

bool isDocument(HWND h) { return IsWindow(h) && (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_MDICHILD); }

// Takes the client's items off the end of the window menu, which relies on nothing having been
// appended after them. With two documents listed, three items go: both entries and the separator.
// If the menu no longer exists, only the count is reset.
void unlist(MdiState &s) {
  HMENU menu = s.create.hWindowMenu;
  for (; s.listed > 0 && IsMenu(menu); --s.listed) DeleteMenu(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), MF_BYPOSITION);
  s.listed = 0;
}

// The documents keep their ids in the order they were made, with no gap where one was closed, and the
// window menu lists them under a separator, the active one checked.
void renumber(HWND client, HWND gone = nullptr) {
  // The gone argument names a document being destroyed: its handle still passes every test below,
  // so it has to be excluded by name.
  MdiState *s = stateOf(client);
  if (!s) return;
  std::vector<HWND> now;
  // Known documents keep their relative order; closed ones and those moved to another parent drop
  // out.
  for (HWND h : s->order)
    if (h != gone && isDocument(h) && GetParent(h) == client) now.push_back(h);
  std::vector<HWND> added;
  // Picks up children not listed yet. The walk runs from the top of the z-order down, so A, B and
  // C made in that order are met as C, B, A and go in reversed.
  for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (c != gone && isDocument(c) && std::find(now.begin(), now.end(), c) == now.end()) added.push_back(c);
  now.insert(now.end(), added.rbegin(), added.rend());  // the lowest in z-order was made first
  s->order = now;
  // An id is always the first id plus the place in the order; DefFrameProcA relies on this to turn
  // a command back into a document.
  for (size_t i = 0; i < now.size(); ++i)
    SetWindowLongPtrA(now[i], GWLP_ID, static_cast<LONG_PTR>(s->create.idFirstChild + i));
  // The old entries must go before new ones are appended, while they are still the last items of
  // the menu.
  unlist(*s);
  HMENU menu = s->create.hWindowMenu;
  if (!IsMenu(menu)) return;
  int shown = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    // Tests the style bit of the document itself, because IsWindowVisible would also demand
    // visible ancestors. A hidden document keeps its id but gets no entry.
    if (!(GetWindowLongA(now[i], GWL_STYLE) & WS_VISIBLE)) continue;  // listed while the frame is still hidden
    if (shown++ == 0) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    char title[256] = "";
    GetWindowTextA(now[i], title, sizeof title);
    // The visible number counts entries, the command id counts places. With first id 100, a hidden
    // first document and a visible second one, the entry reads "1" and sends 101.
    const std::string text = "&" + std::to_string(shown) + " " + title;
    AppendMenuA(menu, MF_STRING | (now[i] == s->active ? MF_CHECKED : 0u), s->create.idFirstChild + i, text.c_str());
  }
  // The separator counts as well: two entries make 3, none makes 0.
  s->listed = shown ? shown + 1 : 0;
}

// Visible documents from the top of the z-order down. Unlike the menu list, this is empty while
// the client or its frame is hidden.
std::vector<HWND> documents(HWND client) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if ((GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_MDICHILD) && IsWindowVisible(c)) out.push_back(c);
  return out;
}

// Moves the activation from one document to another; a null child only deactivates the old one.
// Asking for the document that is already active does nothing, which also ends the requests that
// come back while this one is running.
void activateDocument(HWND client, HWND child, HWND gone = nullptr) {
  MdiState *s = stateOf(client);
  if (!s || s->active == child) return;
  HWND old = IsWindow(s->active) ? s->active : nullptr;
  // Set before any message goes out, so a handler that asks for the active document, or activates
  // the same one again, sees the new state.
  s->active = child;
  if (old) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    // Both windows get the same pair, the one losing the activation in wParam and the one gaining
    // it in lParam, so each can tell its role by comparing with its own handle.
    SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (!child) return;
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  // The handlers just called may have destroyed the document.
  if (IsWindow(child)) SetFocus(child);
  // Rebuilds the menu so that the check mark moves to the new document.
  renumber(client, gone);
}

// The dying window is still in the z-order: it gets no messages, and the one under it comes forward.
void activateNext(HWND client, HWND gone) {
  MdiState *s = stateOf(client);
  // Cleared first, so that activateDocument finds no old window and sends nothing to the dying
  // one.
  s->active = nullptr;
  for (HWND h : documents(client))
    if (h != gone) {
      activateDocument(client, h, gone);
      return;
    }
  // No other visible document is left; the menu still has to lose the entry of the closed one.
  renumber(client, gone);
}

LRESULT clientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiState *s = stateOf(hwnd);
  switch (msg) {
    case WM_NCCREATE: {
      auto *st = new MdiState;
      auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
      // Copied, so the caller's structure needn't outlive the creation. Without one the state
      // keeps a null menu and first id 0.
      if (cs && cs->lpCreateParams) st->create = *static_cast<const CLIENTCREATESTRUCT *>(cs->lpCreateParams);
      SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
      // The default procedure has to answer this message, since a zero result would abort the
      // creation.
      break;
    }
    case WM_NCDESTROY:
      delete s;
      // Messages arriving later find null instead of the freed state.
      SetWindowLongPtrA(hwnd, 0, 0);
      return 0;
    case WM_MDICREATE: {
      auto *mc = reinterpret_cast<const MDICREATESTRUCTA *>(lParam);
      if (!mc) return 0;
      HWND child = CreateWindowExA(WS_EX_MDICHILD, mc->szClass, mc->szTitle,
                                   mc->style | WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, mc->x, mc->y, mc->cx, mc->cy,
                                   hwnd, nullptr, reinterpret_cast<HINSTANCE>(mc->hOwner), const_cast<MDICREATESTRUCTA *>(mc));
      // The creation may already have listed the document through WM_PARENTNOTIFY; numbering again
      // gives the same result.
      if (child) {
        renumber(hwnd);
        activateDocument(hwnd, child);
      }
      return reinterpret_cast<LRESULT>(child);
    }
    case WM_PARENTNOTIFY:
      // A document made or closed without the client's messages still takes its place in the list, and
      // the active one closed by any path hands the activation on, so nothing goes on showing it.
      if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY) {
        HWND child = reinterpret_cast<HWND>(lParam);
        // Descendants further down are reported here too, so only direct children that are
        // documents count.
        if (!isDocument(child) || GetParent(child) != hwnd) return 0;
        const bool gone = LOWORD(wParam) == WM_DESTROY;
        renumber(hwnd, gone ? child : nullptr);
        // Runs after the renumbering and only for the active document; closing any other leaves
        // the activation where it is.
        if (gone && s && s->active == child) activateNext(hwnd, child);
      }
      return 0;
    case WM_MDISETMENU: {
      HWND frame = GetParent(hwnd);
      // Read before SetMenu replaces it, because the old frame menu is the result of this message.
      HMENU old = frame ? GetMenu(frame) : nullptr;
      if (s && lParam) {
        // The count of listed items refers to the old window menu, so its entries are removed
        // before the handle changes.
        unlist(*s);
        s->create.hWindowMenu = reinterpret_cast<HMENU>(lParam);
      }
      if (wParam && frame) SetMenu(frame, reinterpret_cast<HMENU>(wParam));
      renumber(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU: {
      renumber(hwnd);
      HWND frame = GetParent(hwnd);
      return reinterpret_cast<LRESULT>(frame ? GetMenu(frame) : nullptr);
    }
    case WM_MDIDESTROY: {
      HWND child = reinterpret_cast<HWND>(wParam);
      // Ignores handles that are not inside this client.
      if (!IsChild(hwnd, child)) return 0;
      DestroyWindow(child);
      renumber(hwnd);
      return 0;
    }
    case WM_MDIACTIVATE: activateDocument(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDIGETACTIVE: {
      HWND a = s && IsWindow(s->active) ? s->active : nullptr;
      // The caller may pass no address for the maximized flag.
      if (lParam) *reinterpret_cast<BOOL *>(lParam) = a && IsZoomed(a);
      return reinterpret_cast<LRESULT>(a);
    }
    case WM_MDINEXT: {
      std::vector<HWND> docs = documents(hwnd);
      // The first entry is the topmost document. With A, B, C from the top down, a nonzero lParam
      // activates B and zero activates C. A single document has nowhere to go.
      if (docs.size() > 1) activateDocument(hwnd, lParam ? docs[1] : docs.back());
      return 0;
    }
    case WM_MDIMAXIMIZE: ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED); return 0;
    case WM_MDIRESTORE: ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE); return 0;
    case WM_MDICASCADE: return CascadeWindows(hwnd, static_cast<UINT>(wParam), nullptr, 0, nullptr);
    case WM_MDITILE: return TileWindows(hwnd, static_cast<UINT>(wParam), nullptr, 0, nullptr);
    case WM_MDIICONARRANGE: return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_APPWORKSPACE));
      return 1;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void registerMdiClient() { registerControlClass("MDIClient", clientProc, 0, 1, nullptr); }

}  // namespace qvw

using namespace qvw;

LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      // The client fills the frame's client area; what else the frame holds is placed by the program.
      if (client) MoveWindow(client, 0, 0, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)), TRUE);
      return 0;
    case WM_COMMAND: {
      // An entry of the window menu's list brings its document to the front.
      MdiState *s = client ? stateOf(client) : nullptr;
      // Menu commands carry a zero lParam, control notifications a window handle. With first id
      // 100 and three documents, 100 to 102 are taken here; all else falls through to the default
      // procedure.
      const UINT id = LOWORD(wParam);
      if (!s || lParam || id < s->create.idFirstChild || id >= s->create.idFirstChild + s->order.size()) break;
      HWND doc = s->order[id - s->create.idFirstChild];
      // A minimized document is restored first, or it would become active while still an icon.
      if (IsIconic(doc)) ShowWindow(doc, SW_RESTORE);
      SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(doc), 0);
      return 0;
    }
    case WM_SETFOCUS:
      if (client) {
        // The frame keeps no focus itself: it passes it to the active document, or to the client
        // when there is none.
        HWND active = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
        SetFocus(active ? active : client);
      }
      return 0;
  }
  return DefWindowProcA(frame, msg, wParam, lParam);
}

LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = GetParent(child);
  switch (msg) {
    case WM_CHILDACTIVATE:
    case WM_MOUSEACTIVATE:
      // The client ignores this if the document is already active, so sending it on each mouse
      // press does no harm.
      if (client) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
      return msg == WM_MOUSEACTIVATE ? LRESULT{MA_ACTIVATE} : LRESULT{0};
    case WM_CLOSE:
      // Closing goes through the client, which destroys the window and renumbers the rest.
      if (client) SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
      return 0;
    case WM_SETTEXT: {
      // The new title has to be stored first, because the refresh reads it back from the window to
      // build the menu entry.
      LRESULT r = DefWindowProcA(child, msg, wParam, lParam);
      if (client) SendMessageA(client, WM_MDIREFRESHMENU, 0, 0);
      return r;
    }
    case WM_SYSCOMMAND:
      // The low four bits of the command are used by the system, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessageA(child, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
  }
  return DefWindowProcA(child, msg, wParam, lParam);
}

namespace {
// The windows to arrange. A list from the caller is taken as it stands; otherwise these are the
// parent's visible children that are not minimized, topmost first.
std::vector<HWND> arranged(HWND parent, UINT count, const HWND *kids, bool skipDisabled) {
  std::vector<HWND> out;
  if (kids) {
    out.assign(kids, kids + count);
  } else {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsWindowVisible(c) && !IsIconic(c)) out.push_back(c);
  }
  if (skipDisabled) out.erase(std::remove_if(out.begin(), out.end(), [](HWND h) { return !IsWindowEnabled(h); }), out.end());
  return out;
}

// The caller's rectangle if there is one, otherwise the parent's whole client area.
RECT areaOf(HWND parent, const RECT *rect) {
  RECT r{0, 0, 0, 0};
  if (rect)
    r = *rect;
  else
    GetClientRect(parent, &r);
  return r;
}
}  // namespace

WORD CascadeWindows(HWND parent, UINT how, const RECT *rect, UINT count, const HWND *kids) {
  std::vector<HWND> w = arranged(parent, count, kids, how & MDITILE_SKIPDISABLED);
  RECT area = areaOf(parent, rect);
  // One caption and frame height per step keeps the title bar of each covered window in sight.
  const int step = metric(SM_CYCAPTION) + metric(SM_CYFRAME);
  // Each window gets three quarters of the area: 800 by 600 gives 600 by 450.
  const int width = (area.right - area.left) * 3 / 4, height = (area.bottom - area.top) * 3 / 4;
  // The bottom window of the z-order goes first, so the top one ends at the front.
  int i = 0;
  for (auto it = w.rbegin(); it != w.rend(); ++it, ++i) {
    // Restored first, so that the new size applies to a normal window and not to a maximized one.
    if (IsZoomed(*it)) ShowWindow(*it, SW_RESTORE);
    // Each window is put on top of those before it, shifted by one step: with a step of 24 the
    // third one stands at 48, 48 from the corner of the area.
    SetWindowPos(*it, HWND_TOP, area.left + i * step, area.top + i * step, width, height, SWP_NOACTIVATE);
  }
  return static_cast<WORD>(w.size());
}

WORD TileWindows(HWND parent, UINT how, const RECT *rect, UINT count, const HWND *kids) {
  std::vector<HWND> w = arranged(parent, count, kids, how & MDITILE_SKIPDISABLED);
  if (w.empty()) return 0;
  RECT area = areaOf(parent, rect);
  const int n = static_cast<int>(w.size());
  const int width = area.right - area.left, height = area.bottom - area.top;
  for (int i = 0; i < n; ++i) {
    if (IsZoomed(w[static_cast<size_t>(i)])) ShowWindow(w[static_cast<size_t>(i)], SW_RESTORE);
    // Horizontal tiling stacks strips of full width, otherwise the windows stand side by side at
    // full height. Each size is the difference of two rounded edges, so no pixels are lost: height
    // 100 for three windows has edges 0, 33, 66, 100 and strips of 33, 33 and 34.
    if (how & MDITILE_HORIZONTAL)
      MoveWindow(w[static_cast<size_t>(i)], area.left, area.top + height * i / n, width, height * (i + 1) / n - height * i / n, TRUE);
    else
      MoveWindow(w[static_cast<size_t>(i)], area.left + width * i / n, area.top, width * (i + 1) / n - width * i / n, height, TRUE);
  }
  return static_cast<WORD>(n);
}
