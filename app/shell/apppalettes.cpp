/*
 * Keeps the application's list of palettes and works on it as a group: it stores and restores
 * their placement, hides and shows them, puts one at a point, and takes the shell into and out of
 * modal mode. GetPalettesInZOrder supplies the list that the group toggle and modal mode walk.
 * Both note each palette's visibility before hiding it and read that record back to undo the
 * change. modalDepth counts nested modal levels; the outermost one hides palettes or disables
 * documents, while each level remembers the tool to go back to.
 */
#include <algorithm>
#include <cassert>
#include <cstdio>

#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/windows/docwindow.h"
#include "app/windows/palettewindow.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucwenv.h"
#include "platform/win/menu/winmenu.h"

namespace {

inline constexpr uint32_t TOOL_HAND = 0x48414E44u;  // 'HAND'
inline constexpr int32_t kMaxStoredPalettes = 256;

const char *palettePlacementKey() { return MakeRegKeyPath("WindowPlacement", "PalettePlacement"); }

void enableClose(HWND hwnd, bool enable) {
  if (!hwnd) return;
  // FALSE asks for the window's own copy of the system menu, where TRUE would reset that menu to
  // its default. SC_CLOSE is a command id and not a position, hence MF_BYCOMMAND.
  if (HMENU menu = GetSystemMenu(hwnd, FALSE)) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  DrawMenuBar(hwnd);
}

bool visible(const CPaletteWindow *p) { return p->IsValid() && IsWindowVisible(*p); }

struct StoredPlacement {
  uint32_t kind;
  CPaletteWindow::_PLACEMENT placement;
};

}  // namespace

void CBaseApp::AddPalette(CPaletteWindow *palette) {
  if (palette) palettes.Add(palette);
}

// If two palettes share a kind, the one registered first is returned; null means no palette of
// that kind is registered.
CPaletteWindow *CBaseApp::FindPalette(uint32_t kind) const {
  for (int i = 0; i < palettes.GetSize(); ++i)
    if (palettes[i]->GetKind() == kind) return palettes[i];
  return nullptr;
}

// Entries are numbered from 1 in registration order. An entry that can't be opened is skipped
// while the count keeps the full size, so the reader has to accept gaps.
void CBaseApp::SavePalettePlacement() {
  UCRegKey root;
  if (!userEnvironment || !root.Open(userEnvironment->GetPreferenceFolder(), palettePlacementKey(), UCRegKey::kWrite))
    return;
  root.SetValue(static_cast<int32_t>(palettes.GetSize()), "PaletteCount");
  for (int i = 0; i < palettes.GetSize(); ++i) {
    // Room for any int: 16 letters, at most 11 characters of number and the terminator make 28.
    char name[32];
    std::snprintf(name, sizeof name, "PalettePlacement%d", i + 1);
    UCRegKey sub;
    if (!sub.Open(root, name, UCRegKey::kWrite)) continue;
    CPaletteWindow::_PLACEMENT p{};
    palettes[i]->GetCurrentPlacement(p);
    sub.SetValue(palettes[i]->GetKind(), "Kind");
    sub.SetValue(p.visible, "Visible");
    sub.SetValue(p.shaded, "Shade");
    sub.SetValue(RECT{p.left, p.top, p.right, p.bottom}, "WindowRect");
  }
}

// Reads the entries first and then matches them to palettes by kind, not by number, so a changed
// registration order does no harm. A palette without an entry stays as it is.
void CBaseApp::RestorePalettePlacement() {
  UCRegKey root;
  if (!userEnvironment || !root.Open(userEnvironment->GetPreferenceFolder(), palettePlacementKey(), UCRegKey::kRead))
    return;
  int32_t count = 0;
  root.GetValue(count, "PaletteCount");
  // A damaged count must not walk billions of missing entries; no program has this many palettes.
  count = std::min(count, kMaxStoredPalettes);
  std::vector<StoredPlacement> stored;
  for (int32_t i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "PalettePlacement%d", i);
    UCRegKey sub;
    if (!sub.Open(root, name, UCRegKey::kRead)) continue;
    StoredPlacement s{};
    RECT r{};
    sub.GetValue(s.kind, "Kind");
    sub.GetValue(r, "WindowRect");
    sub.GetValue(s.placement.visible, "Visible");
    sub.GetValue(s.placement.shaded, "Shade");
    s.placement.left = r.left;
    s.placement.top = r.top;
    s.placement.right = r.right;
    s.placement.bottom = r.bottom;
    stored.push_back(s);
  }
  for (int i = 0; i < palettes.GetSize(); ++i) {
    CPaletteWindow *palette = palettes[i];
    for (const StoredPlacement &s : stored) {
      if (s.kind != palette->GetKind()) continue;
      CPaletteWindow::_PLACEMENT p = s.placement;
      const uint32_t kind = palette->GetKind();
      // For these kinds just the stored corner counts: a stored 40, 50, 440, 650 with a preferred
      // size of 200 by 300 becomes 40, 50, 240, 350.
      if (kind == PALETTE_COLOR || kind == PALETTE_PROPERTY || kind == PALETTE_TOOLOPTION) {
        // These size themselves to their content.
        const SIZE size = palette->GetPreferredSize();
        p.right = p.left + size.cx;
        p.bottom = p.top + size.cy;
      }
      palette->SetPlacement(PlacementOnScreen(p));
      // The first stored entry of a kind wins; later ones of the same kind are ignored.
      break;
    }
  }
}

void CBaseApp::TogglePaletteVisible(CPaletteWindow *palette) {
  if (!palette || !palette->IsValid()) return;
  ShowWindow(*palette, IsWindowVisible(*palette) ? SW_HIDE : SW_SHOWNOACTIVATE);
  if (HWND main = GetMainWindow()) SetFocus(main);
}

// A result of 0 can mean either that no palette of the kind exists or what ToggleShade itself
// returned.
int CBaseApp::TogglePaletteShade(uint32_t kind) {
  CPaletteWindow *palette = FindPalette(kind);
  return palette ? palette->ToggleShade() : 0;
}

// A non-empty m_toggledPalettes marks that the palettes were hidden here, so the next call undoes
// that. Otherwise one visible palette is enough to hide them all, and with none visible all valid
// ones are shown. The records hold plain pointers, so a palette must stay alive while it is
// recorded.
void CBaseApp::TogglePalettes() {
  if (!m_toggledPalettes.empty()) {
    for (auto it = m_toggledPalettes.rbegin(); it != m_toggledPalettes.rend(); ++it)
      if (it->visible && !visible(it->palette)) ShowWindow(*it->palette, SW_SHOWNOACTIVATE);
    m_toggledPalettes.clear();
    return;
  }
  UCTArray<CPaletteWindow *, 0> list;
  GetPalettesInZOrder(list);
  bool any = false;
  for (int i = 0; i < list.GetSize(); ++i) any = any || visible(list[i]);
  if (any) {
    for (int i = 0; i < list.GetSize(); ++i) {
      const bool shown = visible(list[i]);
      // Hidden palettes are recorded too, with 0, so that the undo leaves them hidden.
      m_toggledPalettes.push_back(PaletteState{list[i], shown ? 1 : 0});
      if (shown) ShowWindow(*list[i], SW_HIDE);
    }
  } else {
    for (int i = 0; i < list.GetSize(); ++i)
      if (list[i]->IsValid()) ShowWindow(*list[i], SW_SHOWNOACTIVATE);
  }
}

namespace {

// Carries the arguments through the LPARAM of the enumeration. It may live on the caller's stack
// because EnumThreadWindows returns only after the last callback.
struct ZOrderWalk {
  HWND main;
  const UCTArray<CPaletteWindow *, 0> *palettes;
  UCTArray<CPaletteWindow *, 0> *out;
};

// Picks the main window's popup tool windows and appends those that belong to a registered
// palette. It returns TRUE even after a match, since FALSE would stop the enumeration and lose the
// palettes behind.
BOOL collectPalette(HWND hwnd, LPARAM lParam) {
  auto *walk = reinterpret_cast<ZOrderWalk *>(lParam);
  if (GetParent(hwnd) != walk->main && GetWindow(hwnd, GW_OWNER) != walk->main) return TRUE;
  if (!(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_POPUP)) return TRUE;
  if (!(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW)) return TRUE;
  for (int i = 0; i < walk->palettes->GetSize(); ++i)
    if (static_cast<HWND>(*(*walk->palettes)[i]) == hwnd) {
      walk->out->Add((*walk->palettes)[i]);
      break;
    }
  return TRUE;
}

}  // namespace

void CBaseApp::GetPalettesInZOrder(UCTArray<CPaletteWindow *, 0> &out) {
  out.SetSize(0);
  HWND main = GetMainWindow();
  if (main) {
    ZOrderWalk walk{main, &palettes, &out};
    EnumThreadWindows(GetWindowThreadProcessId(main, nullptr), collectPalette, reinterpret_cast<LPARAM>(&walk));
  }
  // A shortfall, such as 7 windows found for 8 registered palettes or no main window, drops the
  // z-order and falls back to registration order, so that no palette is missing from the result.
  if (out.GetSize() != palettes.GetSize()) {
    out.SetSize(0);
    for (int i = 0; i < palettes.GetSize(); ++i) out.Add(palettes[i]);
  }
}

// Moves the palette so that one corner lies on the point, and returns the new rectangle. The low
// bit of side selects the bottom edge and the next bit the right edge: 300 by 260 at 400, 300 with
// side 3 gives 100, 40, 400, 300.
RECT CBaseApp::PlacePaletteAt(CPaletteWindow *palette, int x, int y, int side, int useUnshaded) {
  if (!palette) return RECT{x, y, x, y};
  RECT window{}, client{};
  if (palette->IsValid()) {
    GetWindowRect(*palette, &window);
    GetClientRect(*palette, &client);
  }
  RECT source = palette->IsShaded() ? palette->GetUnshadedRect() : window;
  LONG width = source.right - source.left, height = source.bottom - source.top;
  // A width or height of 9 or less counts as no usable size, as with the zero rectangle of an
  // invalid window; the preferred client size plus the window's frame is taken instead.
  if (!useUnshaded || width <= 9 || height <= 9) {
    const SIZE wanted = palette->GetPreferredSize();
    width = wanted.cx + (window.right - window.left) - (client.right - client.left);
    height = wanted.cy + (window.bottom - window.top) - (client.bottom - client.top);
    if (palette->IsShaded()) height = wanted.cy + (source.bottom - source.top) - (client.bottom - client.top);
  }
  RECT r{};
  r.left = side == 0 || side == 1 ? x : x - width;
  r.top = side == 0 || side == 2 ? y : y - height;
  r.right = r.left + width;
  r.bottom = r.top + height;
  // Visibility is carried over, but shaded is passed as 0, so a rolled-up palette comes down
  // unrolled.
  const CPaletteWindow::_PLACEMENT p{visible(palette) ? 1 : 0, 0, r.left, r.top, r.right, r.bottom};
  palette->SetPlacement(p);
  return r;
}

// True when palettes that hold modal levels account for the whole depth, which includes depth 0
// with no holder. With depth 2 and one holder of 1 level it is false. Holders are appended to the
// list even then, and the list is not cleared first.
bool CBaseApp::ModalModeYieldsToQuit(std::vector<CModalModeHolder *> *holders) const {
  int held = 0;
  for (int i = 0; i < palettes.GetSize(); ++i)
    if (auto *holder = dynamic_cast<CModalModeHolder *>(palettes[i]); holder && holder->HeldModalLevels() > 0) {
      held += holder->HeldModalLevels();
      if (holders) holders->push_back(holder);
    }
  return held == modalDepth;
}

void CBaseApp::SetModalMode(int begin, const MODALREQUEST *request) {
  // A null request acts like a default-built one. Ending a level doesn't look at the request at
  // all.
  const MODALREQUEST none;
  const MODALREQUEST &req = request ? *request : none;
  if (begin) {
    if (modalDepth == 0) {
      m_modalPalettes.clear();
      m_modalPalettesHidden = 0;
      if (req.flags & MODAL_HIDE_PALETTES) {
        m_modalKeep[0] = req.keepPalette1;
        m_modalKeep[1] = req.keepPalette2;
        UCTArray<CPaletteWindow *, 0> list;
        GetPalettesInZOrder(list);
        for (int i = 0; i < list.GetSize(); ++i) {
          CPaletteWindow *p = list[i];
          // Recorded before hiding, and for kept palettes as well. Keeping means not being hidden;
          // a kept palette that was already hidden is not shown.
          m_modalPalettes.push_back(PaletteState{p, visible(p) ? 1 : 0});
          if (p != m_modalKeep[0] && p != m_modalKeep[1] && p->IsValid()) ShowWindow(*p, SW_HIDE);
          enableClose(*p, false);
        }
        m_modalPalettesHidden = 1;
      }
      m_modalDisabled.clear();
      m_modalDocumentsDisabled = 0;
      if (req.flags & MODAL_DISABLE_DOCUMENTS) {
        // The handle is stored, not the object, so the end can ask IsWindow whether the document
        // still exists.
        m_modalKeepDocument = req.keepDocument ? static_cast<HWND>(*req.keepDocument) : nullptr;
        for (CDocWindow *w = FindDocWindow(0); w; w = FindNextDocWindow(w, 0)) {
          if (w != req.keepDocument) m_modalDisabled.push_back(*w);
          enableClose(*w, false);
        }
        // Disabling waits until the walk over the documents is done, because EnableWindow sends
        // messages to the window before it returns.
        for (HWND w : m_modalDisabled) EnableWindow(w, FALSE);
        m_modalDocumentsDisabled = 1;
      }
    }
    // One entry is pushed per level, null without a tool manager, so that the index in
    // m_modalTools matches the depth.
    m_modalTools.push_back(toolManager ? toolManager->GetCurrentTool() : nullptr);
    if ((req.flags & MODAL_SWITCH_TOOL) && toolManager)
      if (CTool *tool = toolManager->FindTool(req.toolKind ? req.toolKind : TOOL_HAND)) toolManager->SelectTool(tool);
    enableClose(GetMainWindow(), false);
    ++modalDepth;
  } else {
    // An end without its begin would send the depth below zero and leave every later level adrift.
    assert(modalDepth > 0 && "modal mode ended more often than begun");
    if (modalDepth <= 0) return;
    --modalDepth;
    if (modalDepth == 0) {
      if (m_modalDocumentsDisabled) {
        // A document may have been closed during the mode, so each handle is checked before use.
        for (auto it = m_modalDisabled.rbegin(); it != m_modalDisabled.rend(); ++it)
          if (IsWindow(*it)) EnableWindow(*it, TRUE);
        for (CDocWindow *w = FindDocWindow(0); w; w = FindNextDocWindow(w, 0)) enableClose(*w, true);
        if (m_modalKeepDocument && IsWindow(m_modalKeepDocument))
          SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_modalKeepDocument), 0);
        m_modalDisabled.clear();
        m_modalKeepDocument = nullptr;
        m_modalDocumentsDisabled = 0;
      }
      if (m_modalPalettesHidden) {
        for (auto it = m_modalPalettes.rbegin(); it != m_modalPalettes.rend(); ++it) {
          CPaletteWindow *p = it->palette;
          if (p == m_modalKeep[0] || p == m_modalKeep[1] || !p->IsValid()) continue;
          // The recorded state wins over changes made during the mode: a palette that was hidden
          // before and shown meanwhile is hidden again.
          ShowWindow(*p, it->visible ? SW_SHOWNOACTIVATE : SW_HIDE);
          if (!it->visible && p->GetKind() == PALETTE_PROPERTY) p->Update(0, nullptr);
          enableClose(*p, true);
        }
        m_modalPalettes.clear();
        m_modalKeep[0] = m_modalKeep[1] = nullptr;
        m_modalPalettesHidden = 0;
      }
    }
    // The depth is already lowered, so it indexes the entry of the level just ended: with pen and
    // hand stored, the inner end takes entry 1, hand, and the outer end entry 0, pen.
    if (static_cast<size_t>(modalDepth) < m_modalTools.size()) {
      CTool *tool = m_modalTools[static_cast<size_t>(modalDepth)];
      m_modalTools.erase(m_modalTools.begin() + modalDepth);
      if (tool && toolManager) toolManager->SelectTool(tool);
    }
    enableClose(GetMainWindow(), true);
  }
  // Fires for nested levels too, after the state has changed. An unmatched end returns earlier and
  // fires nothing.
  FireEvent(APP_EVENT_MODAL_MODE, begin ? 1 : 0, nullptr, nullptr);
}
