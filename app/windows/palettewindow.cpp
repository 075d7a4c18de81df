/*
 * Keeps a palette's place, its rolled-up state and the page it shows. A placement is read from the
 * settings, applied to the window, read back from it and written out; while the window is rolled
 * up, m_unshaded holds the full rectangle that the window no longer has. The page side compares
 * the handle noted when the palette drew with the page in front, and a mismatch refreshes the
 * palette and refuses the press. The pane palette adds a container, which is attached to its host
 * before the controls are reset and emptied before the base hears of the destruction.
 */
#include "app/windows/palettewindow.h"

#include <algorithm>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucregkey.h"

// The bytes are taken from the highest down, so 0x4C594552 reads "LYER" whatever the machine's
// byte order.
UCString PaletteKindText(uint32_t kind) {
  const char text[5] = {static_cast<char>(kind >> 24), static_cast<char>(kind >> 16), static_cast<char>(kind >> 8),
                        static_cast<char>(kind), 0};
  return UCString(text);
}

// The name also picks the settings keys, so two unnamed palettes of one kind share one placement
// and one set of data.
CPaletteWindow::CPaletteWindow(uint32_t kind, const char *name) {
  SetKind(kind);
  if (name) {
    SetName(name);
  } else {
    UCString own("Palette");
    own += PaletteKindText(kind);
    SetName(own);
  }
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

// The application was handed this pointer in the constructor and must drop it before the object
// goes, or the next event would reach a dead palette.
CPaletteWindow::~CPaletteWindow() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

// A null or no longer valid window clears the note.
void CPaletteWindow::NoteShownPage(CPageWindow *window) {
  m_shownPage = window && window->IsValid() ? static_cast<HWND>(*window) : nullptr;
}

CPageWindow *CPaletteWindow::GetShownPage() const {
  return m_shownPage ? dynamic_cast<CPageWindow *>(GetDocWindowFromHandle(m_shownPage)) : nullptr;
}

// Two nulls match, so a palette showing no page answers 1 for no page. On a mismatch the refresh
// comes after the comparison: this press is lost and the next one can pass.
int CPaletteWindow::ShowsPage(CPageWindow *window) {
  if (window == GetShownPage()) return 1;
  ShowFrontPage();
  return 0;
}

// With no page in front the answer is 0 even if the palette shows none, unlike ShowsPage(nullptr).
int CPaletteWindow::ShowsFrontPage() {
  if (CPageWindow *front = GetActivePageWindow()) return ShowsPage(front);
  ShowFrontPage();
  return 0;
}

void CPaletteWindow::ShowFrontPage() {
  // As when the active document changes: the palette and its views read the page in front again.
  OnEvent(1, 0, nullptr);
  // The count is read again on every turn, so a view that removes children while it answers does
  // not send the loop past the end.
  for (int i = 0; i < GetChildWindowCount(); ++i) GetChildWindow(i)->OnEvent(1, 0, nullptr);
}

int CPaletteWindow::SendPageCommand(int id) {
  CBaseApp *app = GetApp();
  if (!app || !ShowsFrontPage()) return 0;
  return app->DispatchCommand(id);
}

// The rectangle is the outer window, not the client: {40, 50, 240, 350} makes a window 200 wide
// and 300 high.
int CPaletteWindow::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, PALETTE_STYLE, PALETTE_EXSTYLE, 0, "",
                                          given ? rect->left : CW_USEDEFAULT, given ? rect->top : CW_USEDEFAULT,
                                          given ? rect->right - rect->left : CW_USEDEFAULT,
                                          given ? rect->bottom - rect->top : CW_USEDEFAULT);
}

void CPaletteWindow::Create(HWND parent, const RECT *rect) {
  CreateUnshown(parent, rect);
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

void CPaletteWindow::CreateUnshown(HWND parent, const RECT *rect) {
  // The qualified call matters: a plain Create would be this class's override, which calls back
  // here without end.
  CBaseWindow::Create(parent, rect);
  if (!rect) {
    // A popup left to the system's default size may come out any size; the palette takes its own.
    const SIZE size = GetPreferredSize();
    // This is a client size, and SetWindowPos takes an outer one, hence the adjustment by the
    // frame.
    RECT r{0, 0, size.cx, size.cy};
    AdjustWindowRectEx(&r, PALETTE_STYLE, FALSE, PALETTE_EXSTYLE);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Frame height is window height less client height, so it comes out the same rolled up or not: 300
// less a client of 276 gives 24. Without a window it is worked out from the styles around an empty
// client.
int CPaletteWindow::ShadedHeight() const {
  RECT r{0, 0, 0, 0};
  if (m_hWnd) {
    RECT client;
    ::GetWindowRect(m_hWnd, &r);
    ::GetClientRect(m_hWnd, &client);
    return r.bottom - r.top - client.bottom;
  }
  AdjustWindowRectEx(&r, PALETTE_STYLE, FALSE, PALETTE_EXSTYLE);
  return r.bottom - r.top;
}

SIZE CPaletteWindow::GetPreferredSize() const {
  if (!m_hWnd) return SIZE{0, 0};
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (!m_shaded) return SIZE{client.right, client.bottom};
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  // Rolled up, the frame is all the window has; the unrolled client lies within the kept rectangle.
  const int frameWidth = window.right - window.left - client.right;
  return SIZE{m_unshaded.right - m_unshaded.left - frameWidth, m_unshaded.bottom - m_unshaded.top - ShadedHeight()};
}

void CPaletteWindow::OnShowWindow(int show) {
  if (show) Update(0, nullptr);
}

// While unrolled, m_unshaded may be out of date, so the live window is measured; rolled up or
// without a window, the kept rectangle is the answer.
void CPaletteWindow::GetCurrentPlacement(_PLACEMENT &p) const {
  RECT r = m_unshaded;
  if (!m_shaded && m_hWnd) ::GetWindowRect(m_hWnd, &r);
  p = _PLACEMENT{m_hWnd && ::IsWindowVisible(m_hWnd) ? 1 : 0, m_shaded, r.left, r.top, r.right, r.bottom};
}

void CPaletteWindow::SetPlacement(const _PLACEMENT &p) {
  if (!m_hWnd) return;
  // A shown palette moves in view: unmapped and mapped again at once, a window manager may keep it unmapped.
  if (!p.visible) ::ShowWindow(m_hWnd, SW_HIDE);
  m_unshaded = RECT{p.left, p.top, p.right, p.bottom};
  // A stored roll-up state is dropped for a palette that cannot roll up.
  m_shaded = p.shaded && CanShade() ? 1 : 0;
  const int height = m_shaded ? ShadedHeight() : p.bottom - p.top;
  ::MoveWindow(m_hWnd, p.left, p.top, p.right - p.left, height, TRUE);
  if (p.visible) ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

int CPaletteWindow::ToggleShade() {
  SetShade(!m_shaded);
  return m_shaded;
}

// Asking for the state it already has must do nothing: a second roll-up would overwrite the kept
// rectangle with the caption-high one.
void CPaletteWindow::SetShade(int on) {
  if (!m_hWnd || (on ? 1 : 0) == m_shaded) return;
  if (m_shaded) {
    // Set before the move, since MoveWindow sends its size messages before it returns and their
    // handlers should see the new state.
    m_shaded = 0;
    ::MoveWindow(m_hWnd, m_unshaded.left, m_unshaded.top, m_unshaded.right - m_unshaded.left,
                 m_unshaded.bottom - m_unshaded.top, TRUE);
  } else {
    ::GetWindowRect(m_hWnd, &m_unshaded);
    m_shaded = 1;
    ::MoveWindow(m_hWnd, m_unshaded.left, m_unshaded.top, m_unshaded.right - m_unshaded.left, ShadedHeight(), TRUE);
  }
}

namespace {

int openOwnKey(const CPaletteWindow &palette, const UCFilePath &root, UCRegKey &reg, uint16_t mode) {
  return reg.Open(root, MakeRegKeyPath("WindowPlacement", palette.GetName()), mode);
}

}  // namespace

int CPaletteWindow::LoadPlacement(_PLACEMENT &p) {
  const UCFilePath *root = GetAppSettingsFolder();
  return root ? LoadPlacementFrom(*root, p) : 0;
}

void CPaletteWindow::SavePlacement() {
  if (const UCFilePath *root = GetAppSettingsFolder()) SavePlacementTo(*root);
}

int CPaletteWindow::OpenSettingsKey(UCRegKey &key, int mode) const {
  const UCFilePath *root = GetAppSettingsFolder();
  return root ? key.Open(*root, MakeRegKeyPath("Data", GetName()), static_cast<uint16_t>(mode)) : 0;
}

// The placement is filled in after every read has succeeded, so a failed load leaves the caller's
// values untouched.
int CPaletteWindow::LoadPlacementFrom(const UCFilePath &root, _PLACEMENT &p) {
  UCRegKey reg;
  RECT r{};
  int32_t visible = 0, shaded = 0;
  if (!openOwnKey(*this, root, reg, UCRegKey::kRead) || !reg.GetValue(r, "WindowRect") ||
      !reg.GetValue(visible, "Visible") || (CanShade() && !reg.GetValue(shaded, "Shade")))
    return 0;
  p = _PLACEMENT{visible, shaded, r.left, r.top, r.right, r.bottom};
  return 1;
}

void CPaletteWindow::SavePlacementTo(const UCFilePath &root) {
  UCRegKey reg;
  if (!openOwnKey(*this, root, reg, UCRegKey::kWrite)) return;
  _PLACEMENT p{};
  GetCurrentPlacement(p);
  reg.SetValue(p.visible, "Visible");
  if (CanShade()) reg.SetValue(p.shaded, "Shade");
  reg.SetValue(RECT{p.left, p.top, p.right, p.bottom}, "WindowRect");
}

// The whole rectangle is shifted and its size kept. With a work area from 0 to 1920, a palette at
// 2000 to 2200 moves by -280 to 1720; one at 100 to 2100 is too wide and moves by -100, to the
// left edge.
CPaletteWindow::_PLACEMENT PlacementOnScreen(const CPaletteWindow::_PLACEMENT &placement) {
  RECT r{placement.left, placement.top, placement.right, placement.bottom};
  MONITORINFO info{};
  // GetMonitorInfoA fails unless the size is filled in first.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return placement;
  const RECT &work = info.rcWork;
  // The top-left corner wins where the palette is larger than the area: its caption stays reachable.
  const LONG dx = std::max(work.left - r.left, std::min<LONG>(0, work.right - r.right));
  const LONG dy = std::max(work.top - r.top, std::min<LONG>(0, work.bottom - r.bottom));
  CPaletteWindow::_PLACEMENT p = placement;
  p.left += dx;
  p.right += dx;
  p.top += dy;
  p.bottom += dy;
  return p;
}

// ---- CPaneContainerPalette

CPaneContainerPalette::~CPaneContainerPalette() {
  // Destroyed here, so that the panes go while the container is still whole.
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CPaneContainerPalette::ResetControls() {
  m_container.SetCreated(1);
  m_container.AttachHost(this);
  CPaletteWindow::ResetControls();
}

// The cap comes after the base has had its say, so the base cannot push the size past it.
void CPaneContainerPalette::OnSizing(SIZE &client, int edge) {
  CPaletteWindow::OnSizing(client, edge);
  client.cx = std::min<LONG>(client.cx, PANE_HOST_MAX_WIDTH);
  client.cy = std::min<LONG>(client.cy, PANE_HOST_MAX_HEIGHT);
}

// The panes go while the container still has its host.
void CPaneContainerPalette::OnDestroy() {
  m_container.DestroyAllPanes();
  m_container.AttachHost(nullptr);
  CPaletteWindow::OnDestroy();
}

SIZE CPaneContainerPalette::GetFullSize() const {
  RECT r = m_unshaded;
  if (!m_shaded && m_hWnd) ::GetWindowRect(m_hWnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void CPaneContainerPalette::LoadSettings() {
  UCRegKey key;
  if (OpenSettingsKey(key, UCRegKey::kRead)) m_container.LoadViewMode(key);
}

void CPaneContainerPalette::SaveSettings() {
  UCRegKey key;
  if (OpenSettingsKey(key, UCRegKey::kWrite)) m_container.SaveViewMode(key);
}

int CPaneContainerPalette::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!sent) {
    if (m_container.OnCaptionNotify(control, code, GetPaneViewStates())) return 1;
  } else if (m_container.IsTabStrip(control) && m_container.GetViewMode() == 2 && code == 1) {
    // The host must carry the new index before the layout runs, as the container lays out against
    // this host.
    SetActiveTabIndex(m_container.GetSelectedTab());
    m_container.ExpandTabs();
    ApplyLayout();
    return 1;
  } else if (sent && PaneHostTabNotify(m_container, *this, control, code)) {
    return 1;
  }
  return CPaletteWindow::OnControlNotify(control, sent, code, record);
}

// Code 3 expands the tabs and then lays out, code 4 lays out alone; anything else answers 0, and
// the pane palette passes it to its base.
int PaneHostTabNotify(CPaneContainer &container, CPaneHost &host, CBaseControl *control, int code) {
  if (!container.IsTabStrip(control) || container.GetViewMode() != 2) return 0;
  if (code == 3) container.ExpandTabs();
  if (code == 3 || code == 4) {
    container.ApplyLayout(host);
    return 1;
  }
  return 0;
}
