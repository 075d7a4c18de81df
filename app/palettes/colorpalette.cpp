/*
 * Builds a tool palette that shows three colour slots as clickable chips above or beside a pane of
 * colour controls. The palette creates both views and registers itself as event and command
 * handler, so events and command queries reach the views through it. The drawing view turns a chip
 * notice into a call on the application's slots, and event type 3 later brings the chips back in
 * line with them. Creation has a fixed order: view windows, colour sets and stored settings, then
 * panes. Destruction saves first, while views and container still exist.
 */
#include "app/palettes/colorpalette.h"

#include <cstdio>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/colorchip.h"
#include "app/controls/menu.h"
#include "app/controls/tabctrl.h"
#include "app/palettes/colorctrlview.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "platform/res/qvres.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "core/render/qvcolorset.h"

namespace {

// These ids tie three places together: the menu items, the check marks from GetCommandState and
// the choice handled in ProcessWindowMessage.
constexpr int kTabViewCommand = 41500, kListViewCommand = 41501;
constexpr int kSlotTips[3] = {6050, 6051, 6052};

CBaseControl *newColorIcon() { return new CColorIcon; }

// Null without an application, so callers test the result before touching a slot.
CAppColorSet *slots() {
  CBaseApp *app = GetApp();
  return app ? app->GetColorSlots() : nullptr;
}

HWND mainWindow() {
  CBaseApp *app = GetApp();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

// ---- the base of the views

int CWColorViewBase::TrackViewMenu(const CMenuMap &map, HWND button) {
  CMenu menu;
  // 0 doubles as the answer for a missing button or a menu that could not be built; it equals no
  // command id, so callers need no separate error path.
  if (!button || !menu.CreateFromMenuMap(map)) return 0;
  RECT r;
  ::GetWindowRect(button, &r);
  // Anchors the popup at the middle of the button's bottom edge: a button from x 10 to 30 with its
  // bottom at 50 gives (20, 50).
  const POINT at{(r.left + r.right) / 2, r.bottom};
  return menu.TrackPopupMenu(at, mainWindow(), 2, 1, 0);
}

void CWColorViewBase::FocusParent() {
  if (HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr) ::SetFocus(parent);
}

CColorViewMenuMap::CColorViewMenuMap() {
  // The root belongs to this map and is freed by its destructor, so a map must outlive the menu
  // call it is passed to.
  m_root = new CMenuItem;
  m_root->AddItem(CMenuItem::COMMAND, nullptr, kTabViewCommand, 31040, 51600, 56600, "TOOLOPTION_TAB_VIEW");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, kListViewCommand, 31041, 51601, 56601, "TOOLOPTION_LIST_VIEW");
}

CColorViewMenuMap::~CColorViewMenuMap() { delete m_root; }

// ---- the drawing colour view

CWColorDrawingColorView::~CWColorDrawingColorView() {
  for (CBaseControlWndObject *&chip : m_chips) {
    // The window goes before its host object is deleted. The hosted control is not deleted here;
    // CreateSlotCtrlWnd frees it itself only when Create fails.
    if (chip) chip->Destroy();
    delete chip;
    chip = nullptr;
  }
  // Windows destroys child windows along with their parent, so these handles may already be dead
  // when the view goes; hence the IsWindow test.
  for (int i = 0; i < m_separators.GetSize(); ++i)
    if (::IsWindow(m_separators[i])) ::DestroyWindow(m_separators[i]);
}

SLOTCTRLINFO CWColorDrawingColorView::MakeSlotCtrlInfo(int id, int type) {
  SLOTCTRLINFO info;
  info.id = id;
  info.userFlag = type == 2 ? 0 : 1;
  // A type outside 0 to 2 takes the first tip, which keeps the index inside the table.
  info.tip.LoadStringA(static_cast<UINT>(kSlotTips[type < 0 || type > 2 ? 0 : type]));
  info.factory = newColorIcon;
  // Without slots the defaults of SLOTCTRLINFO stand: enabled, unchecked, colour 0.
  if (CAppColorSet *s = slots()) {
    info.enabled = s->IsSlotEnabled(type);
    info.checked = s->GetCurrentSlot() == type;
    info.color = s->GetItemColorWithOpacity(type);
  }
  return info;
}

// Puts a new chip in a slot, replacing the one there. The slot indexes m_chips unchecked, so it
// must be 0 to 2.
void CWColorDrawingColorView::CreateSlotCtrlWnd(HWND parent, const SLOTCTRLINFO &info, int slot) {
  auto *host = new CBaseControlWndObject;
  CBaseControl *control = info.factory ? info.factory() : newColorIcon();
  try {
    host->Create(parent, info.id, control, info.rect, 1);
  } catch (const UCException &) {
    // A failed Create leaves both objects with this method; they are freed before the exception
    // goes on, and the slot keeps its former chip.
    delete control;
    delete host;
    throw;
  }
  control->Enable(info.enabled, 1);
  // A factory may supply another kind of control; that one gets only its enabled state and tip.
  if (auto *chip = dynamic_cast<CColorIcon *>(control)) {
    chip->SetUserFlag(info.userFlag);
    chip->SetCheck(info.checked, 1);
    chip->SetColor(info.color, 1);
  }
  control->SetToolTipText(info.tip, 0, nullptr);
  if (m_chips[slot]) {
    m_chips[slot]->Destroy();
    delete m_chips[slot];
  }
  m_chips[slot] = host;
}

CBaseControl *CWColorDrawingColorView::GetChip(int slot) const {
  return slot >= 0 && slot < 3 && m_chips[slot] ? m_chips[slot]->GetHostedControl() : nullptr;
}

void CWColorDrawingColorView::AttachControls() { AttachControl(kMenuButton, m_menuButton); }

int CWColorDrawingColorView::DataToControls() {
  // Chip ids run from kChip0 in slot order, 1000 to 1002, because OnChip finds the slot by
  // subtracting kChip0.
  for (int t = 0; t < 3; ++t) CreateSlotCtrlWnd(m_hWnd, MakeSlotCtrlInfo(kChip0 + t, t), t);
  m_menuButton.LoadIcon(20060, 0, qvResGetModule());
  UCString tip;
  tip.LoadStringA(4100);
  m_menuButton.SetToolTip(tip, 0, m_hWnd);
  if (m_menuButton.IsValid()) ::ShowWindow(m_menuButton, SW_HIDE);
  for (int id : {kSeparator0, kSeparator1}) {
    HWND line = ::CreateWindowExA(WS_EX_STATICEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 34, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (line) m_separators.Add(line);
  }
  // Chips and lines were created at provisional positions, so the layout has to follow both loops.
  LayoutSlots();
  return 0;
}

void CWColorDrawingColorView::LayoutSlots() {
  // With chips 30 wide, the first two cover 4-34 and 36-66, a line stands at 68, the third chip
  // covers 71-101 and the second line stands at 103. Changing a chip's width or place means moving
  // the lines too.
  static const int kChipX[3] = {4, 36, 71};
  for (int t = 0; t < 3; ++t)
    if (m_chips[t] && m_chips[t]->IsValid()) ::MoveWindow(*m_chips[t], kChipX[t], 2, 30, 30, TRUE);
  static const int kLineX[2] = {68, 103};
  for (int i = 0; i < m_separators.GetSize() && i < 2; ++i) ::MoveWindow(m_separators[i], kLineX[i], 0, 1, 34, TRUE);
}

// Copies the slots' present state to the chips. Unlike MakeSlotCtrlInfo it takes the tip from the
// slot's own text, and it leaves the user flag as set at creation.
void CWColorDrawingColorView::RefreshSlots() {
  CAppColorSet *s = slots();
  if (!s) return;
  for (int t = 0; t < 3; ++t) {
    CBaseControl *control = GetChip(t);
    // Casting a null control yields null, so the one test below covers both an absent chip and a
    // control of another kind.
    auto *chip = dynamic_cast<CColorIcon *>(control);
    if (!chip) continue;
    chip->Enable(s->IsSlotEnabled(t), 1);
    chip->SetCheck(s->GetCurrentSlot() == t, 1);
    chip->SetColor(s->GetItemColorWithOpacity(t), 1);
    UCString name;
    s->GetSlotText(name, t);
    chip->SetToolTipText(name, 0, nullptr);
  }
}

int CWColorDrawingColorView::GetCommandState(int id) {
  // Mode 2 means tabs; another mode, or no palette, counts as list. In mode 2 command 41500 is
  // checked and 41501 merely enabled.
  const int tabs = m_palette && m_palette->GetViewMode() == 2;
  if (id == kTabViewCommand) return tabs ? APPCMD_CHECKED : APPCMD_ENABLED;
  if (id == kListViewCommand) return tabs ? APPCMD_ENABLED : APPCMD_CHECKED;
  return APPCMD_DISABLED;
}

void CWColorDrawingColorView::OnEvent(int type, intptr_t, void *) {
  // The palette is registered for events from its constructor on, before this view has a window,
  // so the window is tested first.
  if (type == 3 && m_hWnd) RefreshSlots();
}

void CWColorDrawingColorView::OnChip(int id, int code) {
  const int slot = id - kChip0;
  CAppColorSet *s = slots();
  // The id comes from whichever control sent the notice; 1005, for instance, gives slot 5 and is
  // ignored.
  if (!s || slot < 0 || slot > 2) return;
  // Code 0 makes the slot current and gives the focus away; code 1 opens the colour for editing
  // with this view as owner. Neither touches the chips, which follow event 3.
  if (code == 0) {
    s->SetCurrentSlot(slot);
    FocusParent();
  } else if (code == 1) {
    s->EditSlotColor(m_hWnd, slot);
  }
}

BOOL CWColorDrawingColorView::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD map) {
  if (hwnd == m_hWnd && msg == QV_CONTROL_POSTNOTIFY) {
    // The notice carries its code in wParam and the sending control in lParam.
    if (auto *control = reinterpret_cast<CBaseControl *>(lParam)) OnChip(control->GetID(), static_cast<int>(wParam));
    result = 0;
    return TRUE;
  }
  // No return here: the base class still gets the size message.
  if (hwnd == m_hWnd && msg == WM_SIZE) LayoutSlots();
  // A high word of 0 is BN_CLICKED, so other notices of the button fall through to the base.
  if (hwnd == m_hWnd && msg == WM_COMMAND && LOWORD(wParam) == kMenuButton && HIWORD(wParam) == 0) {
    // The temporary map lives until the end of this statement, which covers the whole time the
    // menu is open.
    const int chosen = TrackViewMenu(CColorViewMenuMap(), m_menuButton);
    if (m_palette && chosen == kTabViewCommand) m_palette->SetViewMode(2);
    else if (m_palette && chosen == kListViewCommand) m_palette->SetViewMode(1);
    FocusParent();
    return TRUE;
  }
  return CWColorViewBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the palette

SIZE CColorPalette::GetPreferredSize() const {
  if (m_hWnd && m_container.GetPaneCount() > 0) return CPaletteWindow::GetPreferredSize();
  return SIZE{200, 150};
}

CColorPalette::CColorPalette()
    : CPaneContainerPalette(PALETTE_COLOR, "ColorPalette"),
      m_sets(new QVColorSets),
      m_drawing(new CWColorDrawingColorView(this)),
      m_control(new CWColorCtrlView(this)) {
  // The views exist by now but have no windows until ResetControls. An event arriving in between
  // is passed on to them.
  if (CBaseApp *app = GetApp()) {
    app->AddEventHandler(this);
    app->AddCommandHandler(this);
  }
}

CColorPalette::~CColorPalette() {
  // Unregistering comes first, so that no event is sent to the palette while its views are being
  // destroyed.
  if (CBaseApp *app = GetApp()) {
    app->RemoveEventHandler(this);
    app->RemoveCommandHandler(this);
  }
  // Destroying the window hands the views to the container, which deletes them; views never shown as
  // panes are still this palette's.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  // After OnDestroy both pointers are null and nothing is deleted here. A palette that was never
  // given a window still owns two windowless views, and these lines free them.
  if (m_drawing && !m_drawing->IsValid()) delete m_drawing;
  if (m_control && !m_control->IsValid()) delete m_control;
  m_drawing = nullptr;
  m_control = nullptr;
  // The sets go last because OnDestroy still saves them while the window is being destroyed.
  delete m_sets;
}

void CColorPalette::ResetControls() {
  CPaneContainerPalette::ResetControls();
  // The order matters: LoadColorSets lets the views read their settings, so they are created
  // before it, and the panes are built after it so that they follow the stored view mode.
  m_drawing->Create(m_hWnd);
  m_control->Create(m_hWnd);
  LoadColorSets();
  m_drawing->SetColorSets(m_sets);
  m_control->SetColorSets(m_sets);
  RebuildPanes();
  ::SetTimer(m_hWnd, COLOR_PALETTE_TIMER, 50, nullptr);
}

int CColorPalette::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  // A window timer repeats until killed, so killing it on the first tick makes this a single
  // second layout, about 50 ms after creation.
  if (msg == WM_TIMER && wParam == COLOR_PALETTE_TIMER) {
    ApplyLayout();
    ::KillTimer(m_hWnd, COLOR_PALETTE_TIMER);
    result = 0;
    return 1;
  }
  return CPaneContainerPalette::DefProc(msg, wParam, lParam, result);
}

void CColorPalette::Update(int hint, void *param) {
  CPaneContainerPalette::Update(hint, param);
  if (m_drawing) m_drawing->UpdateView();
  if (m_control) m_control->UpdateView();
}

void CColorPalette::OnDestroy() {
  // Saving reads the view mode, the tab and the views' own settings, so it must come before the
  // base call that takes the panes down.
  SaveColorSets();
  CPaneContainerPalette::OnDestroy();
  // The container deleted the views with their panes.
  m_drawing = nullptr;
  // Clearing the pointers keeps the destructor from deleting the views again and makes later
  // updates, events and command queries skip them.
  m_control = nullptr;
}

int CColorPalette::GetActiveTabIndex() {
  CTabCtrl *tab = m_container.GetTabCtrl();
  return tab ? tab->GetCurSel() : -1;
}

void CColorPalette::SetActiveTabIndex(int index) {
  if (CTabCtrl *tab = m_container.GetTabCtrl()) tab->SetCurSel(index, 0);
}

int CColorPalette::SetViewMode(int mode) {
  const int changed = CPaneContainerPalette::SetViewMode(mode);
  // Only a result of 1 from the base leads to a rebuild; the result itself is passed on unchanged.
  if (changed == 1) RebuildPanes();
  return changed;
}

void CColorPalette::RebuildPanes() {
  if (!m_hWnd || !m_drawing || !m_control) return;
  // The focus moves to the main window before the panes are detached, so it does not stay in a
  // view being taken out.
  if (HWND main = mainWindow()) ::SetFocus(main);
  // Read before the panes are detached, and put back below only in tab mode.
  const int active = GetActiveTabIndex();
  // Detaching leaves the views alive: the same two objects are added again below.
  m_container.DetachAllPanes();
  if (m_container.GetViewMode() == 2) SetActiveTabIndex(active);
  ::PANEINFO drawing{PANE_COLOR_DRAWING, 3, {}};
  ::PANEINFO control{PANE_COLOR_CONTROL, 3, {}};
  m_container.AddPane(m_drawing, drawing);
  m_container.AddPane(m_control, control);
  ApplyLayout();
  UCString title;
  title.LoadStringA(4900);
  ::SetWindowTextA(m_hWnd, title);
  Update(0, nullptr);
}

void CColorPalette::ResetPaneViewStates() {
  m_states.SetSize(0);
  // The default order, and also the list of kinds LoadSettings accepts. It names three kinds
  // although RebuildPanes adds two panes, so a stored list must have three entries.
  for (uint32_t kind : {PANE_COLOR_DRAWING, PANE_COLOR_SETS, PANE_COLOR_CONTROL}) m_states.Add(PANEVIEWSTATE{kind, 0});
}

void CColorPalette::LoadColorSets() {
  UCFilePath folder;
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  // Each step catches its own exception, so a failure in one does not keep the next from running.
  try {
    if (env) env->GetUserDataPath(folder, UE_COLORSET, 1);
  } catch (const UCException &) {
  }
  try {
    if (env) m_sets->Load(folder);
  } catch (const UCException &) {
  }
  try {
    LoadSettings();
  } catch (const UCException &) {
  }
  // Guarantees at least one set with a valid current index before the views are handed the sets.
  if (m_sets->GetCount() == 0) {
    auto *set = new QVColorSet;
    set->SetDefault();
    m_sets->PushBack(set);
    m_sets->SetCurrentIndex(0);
  }
}

void CColorPalette::SaveColorSets() {
  // A UCException ends here, so OnDestroy still reaches its base call. Without a user environment
  // the sets are skipped but the settings are saved.
  try {
    CBaseApp *app = GetApp();
    if (CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr) {
      UCFilePath folder;
      env->GetUserDataPath(folder, UE_COLORSET, 1);
      m_sets->Save(folder);
    }
    SaveSettings();
  } catch (const UCException &) {
  }
}

void CColorPalette::LoadSettings() {
  // The defaults go in first, so an early return below leaves a complete pane list.
  ResetPaneViewStates();
  UCRegKey key;
  if (!OpenSettingsKey(key, UCRegKey::kRead)) return;
  uint16_t mode = m_container.GetViewMode();
  if (key.GetValue(mode, "ViewMode") && mode <= 2) m_container.SetViewMode(mode);
  // Starts from the present tab, since the result of the read is not checked.
  int32_t tab = GetActiveTabIndex();
  key.GetValue(tab, "ActiveTabIndex");
  SetActiveTabIndex(tab);
  int32_t current = m_sets->GetCurrentIndex();
  key.GetValue(current, "CurrentColorSetIndex");
  // Needs the sets loaded beforehand: a stored index of 4 with only two sets falls back to 0.
  m_sets->SetCurrentIndex(m_sets->CheckIndexRange(current) ? current : 0);
  int32_t count = 0;
  // A count of 2 against the three defaults ends the load here: mode, tab and current set are
  // already applied, but the pane order and the views' settings are not read.
  if (!key.GetValue(count, "ViewCount") || count != m_states.GetSize()) return;
  // Entries are gathered apart, so a list that breaks off halfway does not disturb m_states.
  UCTArray<PANEVIEWSTATE> read;
  for (int n = 1; n <= count; ++n) {
    char kindName[16], shadeName[16];
    // Value names count from 1, so entry 0 of the list is Kind1 and Shade1, as SaveSettings writes
    // them.
    std::snprintf(kindName, sizeof kindName, "Kind%d", n);
    std::snprintf(shadeName, sizeof shadeName, "Shade%d", n);
    PANEVIEWSTATE state;
    if (!key.GetValue(state.kind, kindName) || !key.GetValue(state.shade, shadeName)) return;
    read.Add(state);
  }
  for (int i = 0; i < read.GetSize(); ++i) {
    // One kind missing from the defaults rejects the whole stored list, not just that entry.
    bool known = false;
    for (int k = 0; k < m_states.GetSize(); ++k) known = known || m_states[k].kind == read[i].kind;
    if (!known) return;
  }
  m_states = read;
  m_drawing->LoadSettings(key);
  m_control->LoadSettings(key);
}

void CColorPalette::SaveSettings() {
  UCRegKey key;
  if (!OpenSettingsKey(key, UCRegKey::kWrite)) return;
  // The casts fix the stored types, which match the variables LoadSettings reads into: 16 bits for
  // the mode, signed 32 bits for the others. Change both sides together.
  key.SetValue(static_cast<uint16_t>(m_container.GetViewMode()), "ViewMode");
  key.SetValue(static_cast<int32_t>(GetActiveTabIndex()), "ActiveTabIndex");
  key.SetValue(static_cast<int32_t>(m_sets->GetCurrentIndex()), "CurrentColorSetIndex");
  key.SetValue(static_cast<int32_t>(m_states.GetSize()), "ViewCount");
  for (int n = 1; n <= m_states.GetSize(); ++n) {
    char kindName[16], shadeName[16];
    std::snprintf(kindName, sizeof kindName, "Kind%d", n);
    std::snprintf(shadeName, sizeof shadeName, "Shade%d", n);
    key.SetValue(m_states[n - 1].kind, kindName);
    key.SetValue(m_states[n - 1].shade, shadeName);
  }
  if (m_drawing) m_drawing->SaveSettings(key);
  if (m_control) m_control->SaveSettings(key);
}

int CColorPalette::GetCommandState(int id) {
  const int state = m_drawing ? m_drawing->GetCommandState(id) : APPCMD_DISABLED;
  // Disabled also means that the drawing view does not know the command, so only then is the
  // control view asked.
  if (state != APPCMD_DISABLED) return state;
  return m_control ? m_control->GetCommandState(id) : APPCMD_DISABLED;
}

void CColorPalette::OnEvent(int type, intptr_t value, void *pointer) {
  if (m_drawing) m_drawing->OnEvent(type, value, pointer);
  if (m_control) m_control->OnEvent(type, value, pointer);
}
