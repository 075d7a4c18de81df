/*
 * Stacks a host window's panes from the top down and sizes the host to fit them. View mode 0
 * places the views plainly, mode 1 puts a folding caption over titled panes, and mode 2 shows the
 * selected titled pane under a tab strip. AttachHost comes before AddPane, since captions and tabs
 * need the host; Layout then places the panes and ends in SizeHost. Clicks and drags on captions
 * arrive through OnCaptionNotify, change the pane states and run Layout again.
 */
#include "app/palettes/panecontainer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/controls/basecontrol.h"
#include "app/controls/captionctrl.h"
#include "app/controls/tabctrl.h"
#include "app/shell/ghostwindow.h"
#include "app/windows/palettewindow.h"
#include "common/pref/ucregkey.h"

int PaneTabStripHeight() {
  // The tabs write their text 5 pixels below the strip's top and keep its last row for the base line; a
  // UI face taller than the one the strip was drawn for would lose the bottom of its letters.
  int text = 0;
  HDC screen = GetDC(nullptr);
  for (int i = 0; i < 2; ++i) {
    HGDIOBJ old = SelectObject(screen, GetSharedUIFont(i));
    TEXTMETRICA m{};
    if (GetTextMetricsA(screen, &m)) text = std::max<int>(text, m.tmHeight);
    SelectObject(screen, old);
  }
  ReleaseDC(nullptr, screen);
  // Five pixels above the text and one row below it: a face 20 pixels high needs 26, unless
  // PANE_TAB_HEIGHT is larger.
  return std::max(PANE_TAB_HEIGHT, text + 6);
}

// Destroys the views still held as well. The host is used to take out the captions and the strip,
// so m_host must be alive or null here.
CPaneContainer::~CPaneContainer() {
  ReleaseAll(true);
  if (m_tab) {
    if (m_host) m_host->RemoveControl(m_tab);
    delete m_tab;
  }
}

void CPaneContainer::AttachHost(CBaseWindow *host) {
  if (m_tab) {
    if (m_host) m_host->RemoveControl(m_tab);
    delete m_tab;
    m_tab = nullptr;
  }
  m_host = host;
  if (!host) return;
  // The unique_ptr keeps the strip until the host has accepted it, so an exception on the way
  // frees it.
  auto tab = std::make_unique<CTabCtrl>(TABCTRL_LEFT | TABCTRL_ARROW);
  tab->Create(host, PANE_TAB_ID, RECT{0, 0, 10, 10});
  tab->Show(0, 0);
  host->AddControl(tab.get());
  m_tab = tab.release();
}

void CPaneContainer::AddPane(CWPaneViewDlg *view, const ::PANEINFO &desc) {
  // One past the highest tab index in use: indices 0, 1 and -1 give 2, and with nothing above -1
  // the first tab gets 0.
  int nextTab = 0;
  for (int i = 0; i < m_panes.GetSize(); ++i) nextTab = std::max(nextTab, m_panes[i]->tabIndex + 1);
  const int n = m_panes.GetSize();
  auto pane = std::make_unique<PANEINFO>();
  pane->view = view;
  pane->desc = desc;
  // The title is a fixed array; the forced last zero ends a title that fills it completely.
  pane->desc.title[sizeof pane->desc.title - 1] = 0;
  const bool titled = pane->desc.title[0] != 0;
  if (m_viewMode == 1 && titled && m_host) {
    auto caption = std::make_unique<CCaptionCtrl>(CAPTION_FOLDBOX);
    caption->SetTitle(pane->desc.title, 0);
    caption->Create(m_host, n + 1, RECT{0, 0, 10, PANE_CAPTION_HEIGHT});
    m_host->AddControl(caption.get());
    pane->caption = caption.release();
  }
  if (m_viewMode == 2 && titled && m_tab) {
    m_tab->AddTab(pane->desc.title, 0);
    pane->tabIndex = nextTab;
  }
  try {
    m_panes.Add(pane.get());
  } catch (...) {
    // The host already knows the caption, so it must be removed there before it is deleted, or the
    // host would keep a dangling pointer. The unique_ptr frees the record; the view is not
    // touched.
    if (pane->caption) {
      m_host->RemoveControl(pane->caption);
      delete pane->caption;
    }
    throw;
  }
  pane.release();
}

// The list is emptied first and the work done on a copy, so code that runs while a view is
// destroyed finds no half-deleted panes. With destroyViews false the views live on and belong to
// the caller.
void CPaneContainer::ReleaseAll(bool destroyViews) {
  UCTArray<PANEINFO *> panes = m_panes;
  m_panes.SetSize(0);
  for (int i = 0; i < panes.GetSize(); ++i) {
    PANEINFO *p = panes[i];
    if (p->view && destroyViews) {
      p->view->Destroy();
      delete p->view;
    }
    if (p->caption) {
      if (m_host) m_host->RemoveControl(p->caption);
      delete p->caption;
    }
    delete p;
  }
}

void CPaneContainer::DestroyAllPanes() {
  ReleaseAll(true);
  if (m_tab) {
    m_tab->DeleteAllTabs();
    m_tab->Show(0, 0);
  }
}

void CPaneContainer::DetachAllPanes() {
  ReleaseAll(false);
  if (m_tab) {
    // Emptied together with the panes, so that the tab index 0 given to the next titled pane again
    // matches the first tab.
    m_tab->DeleteAllTabs();
    m_tab->Show(0, 0);
  }
}

// Covers caption and visible view together in screen pixels; a folded pane yields its caption
// alone. A bad index or a missing host leaves the empty rectangle.
void CPaneContainer::GetPaneScreenRect(int index, RECT *out) const {
  *out = RECT{0, 0, 0, 0};
  if (index < 0 || index >= m_panes.GetSize() || !m_host) return;
  const PANEINFO &p = *m_panes[index];
  RECT r{0, 0, 0, 0};
  if (p.caption) r = p.caption->GetRect();
  if (p.view && IsWindowVisible(*p.view)) {
    const RECT v = WindowRectIn(*p.view, *m_host);
    if (IsRectEmpty(&r))
      r = v;
    else
      UnionRect(&r, &r, &v);
  }
  MapWindowPoints(*m_host, nullptr, reinterpret_cast<POINT *>(&r), 2);
  *out = r;
}

// Gives the views the client's width and the height the strip leaves: a client of 200 by 300 under
// a strip of 26 makes them 200 by 274. A folded strip changes nothing, and two or more captioned
// panes keep their own heights.
void CPaneContainer::FitPanesToClient(SIZE client) {
  int height = client.cy;
  if (m_tab && m_tab->IsVisible()) {
    if (IsTabCollapsed()) return;
    height -= m_tab->GetRect().Height();
  }
  for (int i = 0; i < m_panes.GetSize(); ++i) {
    CWPaneViewDlg *view = m_panes[i]->view;
    if (!view || (m_panes.GetSize() >= 2 && m_viewMode == 1)) continue;
    SetWindowPos(*view, nullptr, 0, 0, client.cx, std::max(0, height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CPaneContainer::GetDefaultStates(UCTArray<PANEVIEWSTATE> &out) const {
  out.SetSize(0);
  for (int i = 0; i < m_panes.GetSize(); ++i) out.Add(PANEVIEWSTATE{m_panes[i]->desc.kind, 0});
}

int CPaneContainer::GetSelectedTab() const { return m_tab ? m_tab->GetCurSel() : -1; }

// The strip keeps any index it is given; only one of its tabs is chosen here.
void CPaneContainer::SelectTab(int index) {
  if (m_tab && index >= 0 && index < m_tab->GetTabCount()) m_tab->SetCurSel(index, 1);
}

// The strip's arrow button is its collapse button: pointing right, the strip is folded.
int CPaneContainer::IsTabCollapsed() const { return m_tab && m_tab->GetArrowDirection() ? 1 : 0; }

void CPaneContainer::ExpandTabs() {
  if (IsTabCollapsed()) m_tab->SetArrowDirection(0, 1);
}

int CPaneContainer::IsTabStrip(const CBaseControl *control) const { return m_tab && control == m_tab ? 1 : 0; }

void CPaneContainer::Layout(UCTArray<PANEVIEWSTATE> *states) {
  UCTArray<PANEVIEWSTATE> temporary;
  if (!states) {
    GetDefaultStates(temporary);
    states = &temporary;
  }
  const int n = m_panes.GetSize();
  bool applicable = false;
  if (m_viewMode == 1 && n > 0 && states->GetSize() == n) {
    // Marks panes already matched, so that panes of one kind are used once each: kinds 1, 2, 2
    // with states 2, 1, 2 come out as second, first, third pane.
    std::vector<bool> taken(static_cast<size_t>(n), false);
    UCTArray<PANEINFO *> order;
    for (int s = 0; s < n; ++s)
      for (int i = 0; i < n; ++i)
        if (!taken[static_cast<size_t>(i)] && m_panes[i]->desc.kind == (*states)[s].kind) {
          taken[static_cast<size_t>(i)] = true;
          order.Add(m_panes[i]);
          break;
        }
    // A state that finds no pane leaves the old order, and every view is then shown, since the
    // states cannot be paired with the panes.
    if (order.GetSize() == n) {
      m_panes = order;
      applicable = true;
    }
  }

  int width = 0;
  for (int i = 0; i < n; ++i) {
    PANEINFO &p = *m_panes[i];
    if (p.caption && i < states->GetSize()) p.caption->SetFolded((*states)[i].shade, 0);
    if (!p.view) continue;
    if (m_created) FitPaneHeight(*p.view);
    RECT r;
    GetWindowRect(*p.view, &r);
    width = std::max(width, static_cast<int>(r.right - r.left));
  }
  if (width == 0 && m_host) {
    RECT client;
    GetClientRect(*m_host, &client);
    width = client.right;
  }

  int y = 0;
  // Puts a view at the running height y and moves y below it: views 80 and 50 high land at 0 and
  // 80, and the host becomes 130 high.
  const auto place = [&y](CWPaneViewDlg &view) {
    SetPanePosition(view, 0, y);
    view.ShowPane(1);
    y += WindowHeight(view);
  };
  if (m_viewMode != 2 && m_tab) m_tab->Show(0, 0);
  if (m_viewMode == 0) {
    for (int i = 0; i < n; ++i)
      if (m_panes[i]->view) place(*m_panes[i]->view);
  } else if (m_viewMode == 1) {
    for (int i = 0; i < n; ++i) {
      PANEINFO &p = *m_panes[i];
      if (p.caption) {
        p.caption->SetRect(RECT{0, y, width, y + PANE_CAPTION_HEIGHT}, 0);
        y += PANE_CAPTION_HEIGHT;
      }
      if (!p.view) continue;
      if (applicable && (*states)[i].shade) {
        p.view->ShowPane(0);
        // A folded pane takes one pixel, which keeps its caption apart from the next.
        y += 1;
      } else {
        place(*p.view);
      }
    }
  } else if (m_viewMode == 2) {
    bool anyTitled = false;
    int stripTop = 0;
    for (int i = 0; i < n; ++i) {
      PANEINFO &p = *m_panes[i];
      if (!p.view) continue;
      if (!p.desc.title[0]) {
        p.tabIndex = -1;
        place(*p.view);
        continue;
      }
      // The strip's room is reserved once, above the first titled pane; untitled panes before it
      // stay on top and have no tab.
      if (!anyTitled) {
        anyTitled = true;
        stripTop = y;
        y += PaneTabStripHeight();
      }
      if (m_tab && p.tabIndex == m_tab->GetCurSel() && !IsTabCollapsed())
        place(*p.view);
      else
        p.view->ShowPane(0);
    }
    if (m_tab) {
      if (anyTitled) {
        m_tab->SetRect(RECT{0, stripTop, width, stripTop + PaneTabStripHeight()}, 1);
        m_tab->SetCurSel(m_tab->GetCurSel(), 1);
        m_tab->Show(1, 0);
      } else {
        m_tab->Show(0, 0);
      }
    }
  }
  SizeHost(width, y);
}

// Takes a client size and adds the frame the host's styles ask for, keeping its top left corner. A
// palette goes through SetPlacement so that its visible and shaded states are carried along.
void CPaneContainer::SizeHost(int width, int height) {
  if (!m_host || !*m_host) return;
  HWND host = *m_host;
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(host, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(host, GWL_EXSTYLE)));
  RECT now;
  GetWindowRect(host, &now);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (auto *palette = dynamic_cast<CPaletteWindow *>(m_host)) {
    const CPaletteWindow::_PLACEMENT placement{IsWindowVisible(host) ? 1 : 0, palette->IsShaded(), now.left, now.top,
                                               now.left + w, now.top + h};
    palette->SetPlacement(placement);
  } else {
    m_host->MoveWindow(now.left, now.top, w, h, 0);
  }
}

// A null caption gives -1; without that test it would match the first pane that has no caption.
int CPaneContainer::FindCaption(const CBaseControl *caption) const {
  for (int i = 0; i < m_panes.GetSize(); ++i)
    if (caption && m_panes[i]->caption == caption) return i;
  return -1;
}

void CPaneContainer::ToggleShade(CCaptionCtrl *caption, UCTArray<PANEVIEWSTATE> *states) {
  if (m_viewMode != 1) return;
  const int i = FindCaption(caption);
  if (i < 0) return;
  UCTArray<PANEVIEWSTATE> temporary;
  if (!states) {
    GetDefaultStates(temporary);
    states = &temporary;
  }
  // The caption's own fold state is copied into the pane's state, which Layout reads. Without a
  // caller's list the change lasts for this layout only.
  if (i < states->GetSize()) (*states)[i].shade = caption->IsFolded();
  Layout(states);
}

void CPaneContainer::DragPane(CCaptionCtrl *caption, UCTArray<PANEVIEWSTATE> *states) {
  if (m_viewMode != 1 || !m_host) return;
  const int dragged = FindCaption(caption);
  if (dragged < 0) return;
  UCTArray<PANEVIEWSTATE> temporary;
  if (!states) {
    GetDefaultStates(temporary);
    states = &temporary;
  }
  HWND host = *m_host;
  const int n = m_panes.GetSize();
  // Measured once, as the panes stay where they are until the button is released.
  std::vector<RECT> rects(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) GetPaneScreenRect(i, &rects[static_cast<size_t>(i)]);
  RECT clientOnScreen;
  GetClientRect(host, &clientOnScreen);
  MapWindowPoints(host, nullptr, reinterpret_cast<POINT *>(&clientOnScreen), 2);

  // The marker goes on the host's own surface, clipped to its client area; drawn twice it is gone.
  HDC dc = GetDC(host);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, clientOnScreen.right - clientOnScreen.left, clientOnScreen.bottom - clientOnScreen.top);
  SetROP2(dc, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(dc, pen);
  const auto drawMarker = [&](int screenY) {
    const RECT &r = rects[static_cast<size_t>(dragged)];
    POINT a{r.left, screenY}, b{r.right, screenY};
    ScreenToClient(host, &a);
    ScreenToClient(host, &b);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  };

  CWGhostWindow ghost;
  const RECT start = rects[static_cast<size_t>(dragged)];
  if (ghost.Create(start, 1, 128)) ghost.Show(TRUE);
  POINT origin;
  GetCursorPos(&origin);
  POINT last = origin;
  // Stays -1 until the cursor moves, so a plain click on a caption reorders nothing.
  int position = -1, markerY = 0;
  while (IsPrimaryButtonDown()) {
    POINT p;
    GetCursorPos(&p);
    if (p.x == last.x && p.y == last.y) continue;
    last = p;
    if (ghost) {
      SetWindowPos(ghost, nullptr, start.left, start.top + p.y - origin.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int found = n, lineY = n > 0 ? rects[static_cast<size_t>(n - 1)].bottom - 1 : 0;
    if (PtInRect(&clientOnScreen, p)) {
      for (int i = 0; i < n; ++i) {
        const RECT &r = rects[static_cast<size_t>(i)];
        const int h = r.bottom - r.top;
        // The upper half of a pane means before it, the lower half after it: over a pane from 100
        // to 200, y 120 gives i and y 170 gives i + 1.
        if (r.top < p.y && p.y < r.top + h / 2) {
          found = i;
          lineY = r.top + 1;
          break;
        }
        if (r.top + h / 2 < p.y && p.y < r.bottom) {
          found = i + 1;
          lineY = r.bottom - 1;
          break;
        }
      }
    } else if (p.y < clientOnScreen.top && n > 0) {
      found = 0;
      lineY = rects[0].top + 1;
    }
    if (found != position) {
      if (position >= 0) drawMarker(markerY);
      position = found;
      markerY = lineY;
      drawMarker(markerY);
    }
  }
  if (position >= 0) drawMarker(markerY);
  if (ghost) ghost.Destroy();
  // This also takes the pen out of the DC; a pen still selected must not be deleted.
  RestoreDC(dc, saved);
  DeleteObject(pen);
  ReleaseDC(host, dc);

  if (position < 0 || dragged >= states->GetSize()) return;
  // The position was counted with the dragged pane still in the list. Moving the first of 1, 2, 3
  // to position 2 becomes index 1 once it is removed, giving 2, 1, 3.
  if (dragged < position) --position;
  position = std::min(position, states->GetSize() - 1);
  const PANEVIEWSTATE moved = (*states)[dragged];
  states->RemoveAt(dragged);
  states->InsertAt(position, moved);
  Layout(states);
  RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The saved tab is chosen before Layout, which shows the selected tab's view. An index beyond the
// last tab falls back to the first; a negative one keeps the present choice.
void CPaneContainer::ApplyLayout(CPaneHost &host) {
  UCTArray<PANEVIEWSTATE> *states = host.GetPaneViewStates();
  const int active = host.GetActiveTabIndex();
  if (m_viewMode == 2 && active >= 0 && m_tab && m_tab->GetTabCount() > 0)
    SelectTab(active < m_tab->GetTabCount() ? active : 0);
  Layout(states);
}

// Changes the stored mode only. Captions and tabs are made in AddPane for the mode set at that
// time, so panes already held do not gain or lose them here.
int CPaneContainer::SetViewMode(int mode) {
  if (mode == m_viewMode) return 0;
  if (mode >= 0 && mode <= 2) m_viewMode = static_cast<uint16_t>(mode);
  return 1;
}

void CPaneContainer::LoadViewMode(UCRegKey &key) {
  uint16_t mode = m_viewMode;
  // A missing value or one above 2 keeps the present mode.
  if (key.GetValue(mode, "ViewMode") && mode <= 2) m_viewMode = mode;
}

void CPaneContainer::SaveViewMode(UCRegKey &key) const { key.SetValue(m_viewMode, "ViewMode"); }

// Returns 0 for a control that is not one of the captions, so the caller can handle it; codes
// other than 1 (fold) and 2 (drag) are taken without effect.
int CPaneContainer::OnCaptionNotify(CBaseControl *control, int code, UCTArray<PANEVIEWSTATE> *states) {
  const int i = FindCaption(control);
  if (i < 0) return 0;
  CCaptionCtrl *caption = m_panes[i]->caption;
  if (code == 1) ToggleShade(caption, states);
  if (code == 2) DragPane(caption, states);
  return 1;
}
