/*
 * Supplies the behaviour tools inherit: pointer and key events keep the pressed flag, the cursor
 * state and the drawn cursor in step, and activation loads the pane layout that deactivation
 * saves. UpdateCursor is the centre of it; it sorts the pointer's place into one of three states,
 * which IsBrushCursorShape reads later. The parameter block has to be set before Activate, as
 * settings are skipped without one. The tool owns its drawn cursor, made in Activate and deleted
 * in Deactivate, but not the block. The rest scrolls the view at its edges, tests whether the
 * current layer can be edited and builds hint and title texts.
 */
#include "app/tools/tool.h"

#include <cstdio>

#include "app/shell/accelerator.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/sprigapp.h"
#include "common/base/ucexception.h"
#include "app/tools/toolparam.h"
#include "app/shell/toolmanager.h"
#include "app/view/pageview.h"
#include "common/pref/ucregkey.h"
#include "common/window/uccursor.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"

namespace {
ToolEventWatcher &watcher() {
  static ToolEventWatcher w = nullptr;
  return w;
}
bool isCurrent(CToolManager *manager, CTool *tool) { return manager && manager->GetCurrentTool() == tool; }
}  // namespace

// The watcher is called first and does not replace the application: when both exist, both get the
// event.
void ToolBroadcast(int type, intptr_t value, void *pointer) {
  if (watcher()) watcher()(type, value, pointer);
  if (CBaseApp *app = GetApp()) app->FireEvent(type, value, pointer, nullptr);
}

void SetToolEventWatcherForTests(ToolEventWatcher w) { watcher() = w; }

CTool::CTool(const TOOLKINDINFO &descriptor) : m_info(descriptor) {}

CTool::CTool(const TOOLDESCRIPTOR &descriptor) : m_layout(descriptor) {
  if (const TOOLKINDINFO *k = FindToolKindInfo(descriptor.toolId))
    m_info = *k;
  else
    m_info.Set(0, descriptor.kind, descriptor.toolId, descriptor.name, nullptr);
}

CTool::CTool(uint32_t id, int32_t nameId, uint16_t key, bool hidden)
    : m_key(key), m_hidden(hidden ? 1 : 0), m_nameId(nameId) {
  if (const TOOLKINDINFO *k = FindToolKindInfo(id))
    m_info = *k;
  else
    m_info.Set(0, 0, id, "", nullptr);
  // Only the id is filled in; the kind stays 0 and the strings stay empty.
  m_layout.toolId = id;
}

CTool::~CTool() { delete m_cursorDraw; }

CToolParam *CTool::CreateParam() { return new CToolParam(&GetNoneToolKindInfo()); }

void CTool::GetIconID(CResourceID &out) { out = CResourceID(); }

void CTool::OnLButtonDown(const TOOL_EVENT &e) {
  // IsIdle answers from this flag until the release clears it.
  m_pressed = 1;
  UpdateCursor(e.view, e.window.x, e.window.y, 0);
  if (m_cursorDraw) m_cursorDraw->Update(e.view, e.window.x, e.window.y);
}

void CTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (m_cursorDraw) m_cursorDraw->Update(e.view, e.window.x, e.window.y);
}

void CTool::OnLButtonUp(const TOOL_EVENT &e) {
  m_pressed = 0;
  if (m_cursorDraw) m_cursorDraw->Update(e.view, e.window.x, e.window.y);
}

void CTool::OnPointerMove(const TOOL_EVENT &e) { UpdateCursor(e.view, e.window.x, e.window.y, 0); }
void CTool::OnPointerLeave(const TOOL_EVENT &e) { UpdateCursor(e.view, e.window.x, e.window.y, 1); }

void CTool::OnKeyDown(const TOOL_EVENT &e) {
  CResourceID controlCursor;
  // A control that claims the point keeps its cursor, so the tool leaves it untouched.
  if (e.view && e.view->ControlsMove(e.window, 0, controlCursor)) return;
  UpdateCursor(e.view, e.window.x, e.window.y, 0);
}

void CTool::OnKeyUp(const TOOL_EVENT &e) { UpdateCursor(e.view, e.window.x, e.window.y, 0); }

int CTool::DoCommand(uint32_t id) {
  PARAM_COMMAND command{id, 0};
  // The block answers non-zero for a command it took, the reverse of this method's own result.
  if (!m_param || !m_param->DoCommand(command)) return 1;
  // A change kind of 0 asks only the option palette to show the block again; it reads the block itself.
  if (command.changeKind == 0) return 0;
  ToolBroadcast(TOOLEVENT_OPTIONS_REFRESH, static_cast<intptr_t>(command.changeKind), nullptr);
  UCPoint at;
  // No pointer event follows a command, so for kinds 1 and 8 the drawn cursor is refreshed where
  // it last stood. One without a last position is left alone.
  if ((command.changeKind == 1 || command.changeKind == 8) && m_cursorDraw && m_cursorDraw->GetLastPosition(at))
    m_cursorDraw->Update(m_cursorDraw->GetWindow(), at.x, at.y);
  return 0;
}

int CTool::Activate() {
  // A refusal by the block comes before anything else has changed, so the settings, the drawn
  // cursor and the hint stay as they were.
  if (m_param && !m_param->Activate()) return 0;
  LoadSettings(nullptr);
  delete m_cursorDraw;
  m_cursorDraw = CreateCursorDraw();
  UpdateHint(1);
  return 1;
}

int CTool::Deactivate() {
  UCString name;
  if (m_param) {
    m_param->Deactivate();
    name = m_param->m_name;
  }
  SaveSettings(name);
  if (m_cursorDraw) {
    // The system cursor may be hidden in favour of the drawn one, so it is shown again before the
    // drawn one goes.
    if (m_cursorDraw->GetWindow()) UCCursor::Show();
    delete m_cursorDraw;
    m_cursorDraw = nullptr;
  }
  return 1;
}

int CTool::SetParam(CToolParam *param) {
  // The former block is neither deactivated nor deleted here; that stays with the caller. Null is
  // accepted, and the methods here test for it.
  m_param = param;
  return 1;
}

void CTool::SetTarget(QVDummyLayerManager *scratch, CPageView *, QVLayer *, QVSelectArea *, int) {
  if (scratch) scratch->UnsetDummyLayer();
}

void CTool::SetCursor(CPageView *, int, int, UCCursor &cursor) { cursor.SetStandardCursor(0); }

void CTool::UpdateCursor(CPageView *view, int x, int y, int outside) {
  if (!view) return;
  UCRect rect;
  view->GetViewRect(rect, 1);
  POINT screen{x, y};
  const HWND hwnd = *view;
  ClientToScreen(hwnd, &screen);
  const int inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
  // State 3 is outside, 1 is over the view where the tool cannot start, 2 is ready. Capture
  // excuses a point beyond the view rectangle, so a drag may leave it, but a point over another
  // window gives 3 even then.
  if (outside == 1 || (GetCapture() != hwnd && !inside) || WindowFromPoint(screen) != hwnd)
    m_cursorState = 3;
  else
    m_cursorState = CanStart(view) ? 2 : 1;

  UCCursor cursor(hwnd);
  if (m_cursorState == 3) {
    UCCursor::Show();
    cursor.SetStandardCursor(0);
  } else if (m_cursorState == 1) {
    UCCursor::Show();
    cursor.SetCursor(LoadCursorA(nullptr, IDC_NO));
  } else if (m_cursorDraw && m_cursorDraw->HasDrawRoutine() && m_cursorDraw->IsShownAt(x, y)) {
    // The system cursor is hidden only where the drawn one really shows; the other branches all
    // bring it back, or the pointer would vanish.
    UCCursor::Hide();
  } else {
    UCCursor::Show();
    SetCursor(view, x, y, cursor);
  }
  if (m_cursorDraw) {
    if (m_cursorState == 3) {
      m_cursorDraw->Hide();
      UCCursor::Show();
    } else {
      m_cursorDraw->Update(view, x, y);
    }
  }
}

void CTool::HideCursorDraw(UCWindow *window) {
  if (!m_cursorDraw || !window) return;
  m_cursorDraw->Hide();
  UCCursor::Show();
}

void CTool::ReleaseCapture(CBaseWindow *window) {
  if (window) window->ReleaseCapture();
}

void CTool::UpdateHint(int withText) {
  CBaseApp *app = GetApp();
  auto *frame = app ? dynamic_cast<CWMainFrm *>(app->GetMainFrame()) : nullptr;
  if (!frame) return;
  UCString text;
  if (withText) {
    // The tool's name leads, so that the bar tells which tool takes the pen.
    if (const int32_t name = GetNameID()) text.LoadStringA(static_cast<unsigned>(name));
    UCString hint;
    GetHintText(hint);
    if (!hint.IsEmpty() && !text.IsEmpty()) text += "   ";
    text += hint;
  }
  static UCString shown;  // the bar keeps no text of its own to compare with
  // One copy serves all tools and is updated only here, so text put into the bar by another route
  // goes unnoticed.
  if (shown == text) return;
  shown = text;
  frame->GetStatusBar().SetPartText(text);
}

// A point on an edge already counts as outside. With the left edge at 0, x 0 and x -5 both give
// -12, while x -40 gives -40; an axis on which the point lies inside stays 0.
void AutoScrollStep(UCPoint &step, const UCRect &rect, const UCPoint &p) {
  step = UCPoint(0, 0);
  if (p.x <= rect.left)
    step.x = p.x - rect.left < -12 ? p.x - rect.left : -12;
  else if (p.x >= rect.right)
    step.x = p.x - rect.right > 12 ? p.x - rect.right : 12;
  if (p.y <= rect.top)
    step.y = p.y - rect.top < -12 ? p.y - rect.top : -12;
  else if (p.y >= rect.bottom)
    step.y = p.y - rect.bottom > 12 ? p.y - rect.bottom : 12;
}

int CTool::AutoScroll(UCPoint &moved, CPageView *view, const UCPoint *where) {
  moved = UCPoint(0, 0);
  CBaseApp *app = GetApp();
  // Only a preference that is present and off stops the scrolling; without an application or
  // preferences it goes on.
  if (!view || (app && app->GetPreferences() && !app->GetPreferences()->m_pageAutoScroll)) return 0;
  UCPoint p;
  if (where) {
    p = *where;
  } else {
    POINT c{};
    GetCursorPos(&c);
    ScreenToClient(*view, &c);
    p = UCPoint(c.x, c.y);
  }
  UCRect rect;
  view->GetViewRect(rect, 1);
  if (p.x > rect.left && p.x < rect.right && p.y > rect.top && p.y < rect.bottom) return 0;
  UCPoint step;
  AutoScrollStep(step, rect, p);
  const int h = view->GetHScrollPos(), v = view->GetVScrollPos();
  // A quarter of the step is scrolled, fraction dropped: 12 moves 3, 45 moves 11.
  view->SetHScrollPos(h + step.x / 4);
  view->SetVScrollPos(v + step.y / 4);
  if (view->GetHScrollPos() != h || view->GetVScrollPos() != v) InvalidateRect(*view, nullptr, FALSE);
  // The positions are read back because the view may not go as far as asked. The caller gets the
  // real movement, and 0 when nothing moved.
  moved = UCPoint(view->GetHScrollPos() - h, view->GetVScrollPos() - v);
  return moved.x || moved.y;
}

int CTool::CanEditCurrentLayer(CPageView *view, uint32_t flags) {
  QVLayer *layer = view ? view->GetCurrentLayer() : nullptr;
  if (!layer) return 0;
  // This bit loosens the test to essential visibility alone: locks and drawability are not asked
  // about. The type check below still applies.
  if (flags & 0x10000000u) {
    if (!layer->IsEssentialVisibility()) return 0;
  } else {
    if (!layer->IsVisibility() || !layer->IsEssentialVisibility() || layer->IsEssentialLocked()) return 0;
    if ((flags & 3) && !layer->IsDrawable()) return 0;
  }
  switch (layer->GetLayerType()) {
    // Each group of types answers to its own bit. Flags 3 accept type 1 and type 513, flags 1
    // refuse 513, and a type not listed is refused whatever the flags.
    case 1: case 5: case 257: case 0x8001: case 0x100001: case 0x200001: case 0x1000001: case 0x20000001:
      return (flags & 1) != 0;
    case 513: case 0x80001:
      return (flags & 2) != 0;
    case 0x2000001:
      return (flags & 4) != 0;
    case 0x400001:
      return (flags & 8) != 0;
    default:
      return 0;
  }
}

int CTool::OpenSettings(UCRegKey &key, int mode) {
  UCFilePath root;
  GetToolDataFolder(root);
  return key.Open(root, m_info.folderName, static_cast<uint16_t>(mode));
}

void CTool::LoadSettings(UCString *variantName) {
  if (!m_info.folderName[0] || !m_param) return;
  // The defaults go in first, so that a failed open still leaves a usable layout.
  m_param->GetDefaultPanes(m_panes);
  UCRegKey key;
  if (!OpenSettings(key, 1)) return;
  m_settingsPath = key.GetFilePath();
  m_param->LoadPaneState(key, m_panes, m_activePane);
  if (variantName) key.GetValue(*variantName, "ToolCurrentVariant");
}

void CTool::SaveSettings(const UCString &variantName) {
  if (!m_info.folderName[0] || !m_param) return;
  // Deactivate calls this before it cleans up the drawn cursor, so an escaping exception would
  // leave the tool half switched off.
  try {
    UCRegKey key;
    if (!OpenSettings(key, 2)) return;
    m_param->SavePaneState(key, m_panes, m_activePane);
    key.SetValue(static_cast<const char *>(variantName), "ToolCurrentVariant");
    key.Close();
  } catch (const UCException &) {
    // a settings folder that cannot be written costs the pane layout only
  }
}

void CTool::BeginTemporaryUse() {
  if (m_manager && isCurrent(m_manager, this)) {
    if (m_param) m_param->Resume();
    UpdateHint(1);
  } else {
    Activate();
    // Activate has just written the tool's hint; this empties the bar again.
    UpdateHint(0);
  }
}

void CTool::EndTemporaryUse() {
  // The choice is made afresh, so the manager's current tool must be the same as at
  // BeginTemporaryUse. Otherwise a full Activate would be paired with a mere Suspend.
  if (!m_manager || !isCurrent(m_manager, this)) {
    Deactivate();
  } else {
    if (m_param) m_param->Suspend();
    if (m_cursorDraw) m_cursorDraw->Hide();
  }
}

// Bits 0, 1 and 2 of the modifiers stand for Ctrl, Shift and Alt, so 5 gives "Ctrl + Alt : " and
// then the loaded string.
void CTool::AppendKeyHint(UCString &text, uint32_t modifiers, int32_t stringId) {
  static const char *const kNames[3] = {"Ctrl", "Shift", "Alt"};
  // Hints appended one after another stay apart, as the leads of the wrappers keep them.
  const int length = text.GetLength();
  if (length > 0 && text[length - 1] != ' ') text += "  ";
  bool first = true;
  for (int i = 0; i < 3; ++i)
    if (modifiers & (1u << i)) {
      if (!first) text += " + ";
      text += kNames[i];
      first = false;
    }
  text += " : ";
  UCString s;
  s.LoadStringA(static_cast<unsigned>(stringId));
  text += s;
}

namespace {
void appendLead(UCString &text, int32_t leadId) {
  if (!text.IsEmpty()) text += "  ";
  UCString s;
  s.LoadStringA(static_cast<unsigned>(leadId));
  text += s;
  // This closing space keeps AppendKeyHint from adding its own two-space gap between the lead and
  // the keys.
  text += " ";
}
}  // namespace

void CTool::AppendKeyHint1(UCString &text, uint32_t modifiers, int32_t stringId) {
  appendLead(text, 6400);
  AppendKeyHint(text, modifiers, stringId);
}

void CTool::AppendKeyHint2(UCString &text, uint32_t modifiers, int32_t stringId) {
  appendLead(text, 6401);
  AppendKeyHint(text, modifiers, stringId);
}

void CTool::AppendKeyHint3(UCString &text, uint32_t modifiers, int32_t stringId) {
  text += " / ";
  AppendKeyHint(text, modifiers, stringId);
}

void CTool::BuildTitle(UCString &title, CTool *tool, CToolParam *param, uint32_t flags) {
  title.Empty();
  if (flags & 1) {
    if (tool && tool->GetNameID()) title.LoadStringA(static_cast<unsigned>(tool->GetNameID()));
    CBaseApp *app = GetApp();
    CAccelerator *keys = app ? app->GetShortcuts() : nullptr;
    // Without a shortcut table, a tool or an assigned key this is 0 and the brackets are left out.
    const uint16_t key = keys && tool ? keys->GetToolKeyCode(tool->GetKindId()) : 0;
    if (key) {
      char text[8];
      std::snprintf(text, sizeof text, "(%c)", static_cast<char>(key));
      title += text;
    }
    if (param && param->GetVariant()) {
      title += " [";
      title += param->m_name;
      title += "]";
    }
  }
  // Bit 1 asks for the block's drawn description, which the previews give.
}

int CTool::IsBrushCursorShape() const {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  int32_t type = 0, direction = 0;
  if (!prefs || !prefs->GetToolCursor(m_info.id, type, direction)) return 0;
  // The state dates from the last UpdateCursor call, so the answer is only as fresh as that.
  return type == 5 && m_cursorState == 2;
}

void CTool::FormatVersion(UCString &out, uint16_t version) {
  // The high byte is the first number and the two low half-bytes the others: 0x0140 gives 1.4.0.
  // The last two can reach 15 at most.
  out.Format("%d.%d.%d", (version >> 8) & 0xFF, (version >> 4) & 0xF, version & 0xF);
}
