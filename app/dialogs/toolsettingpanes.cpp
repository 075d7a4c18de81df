/*
 * Runs the tool and variant buttons and the sample stroke of the tool option palette. Both panes
 * look the palette up through the application whenever they need it, and cope with its absence.
 * The first pane refreshes its icon and names from the bound block and hands button clicks to the
 * palette's menus. The second creates or drops its stroke preview to follow the palette's setting,
 * then redraws it when a change event touches the brush. The preview object belongs to its host
 * window, so the two are always let go together.
 */
#include "app/dialogs/toolsettingpanes.h"

#include <algorithm>

#include "app/controls/strokectrl.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/baseapp.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolparam.h"
#include "app/windows/palettewindow.h"
#include "platform/res/qvres.h"

namespace {

// Null when there is no application, no such palette, or a palette of another class; callers must
// check.
CToolOptionPalette *optionPalette() {
  CBaseApp *app = GetApp();
  return app ? dynamic_cast<CToolOptionPalette *>(app->FindPalette(PALETTE_TOOLOPTION)) : nullptr;
}

void setTip(UCWFlatButton &button, const char *text, HWND owner) { button.SetToolTip(text, 0, owner); }

// Screen point of a button's bottom edge: its left end, or its centre.
POINT below(HWND button, int centre) {
  // In screen coordinates, as GetWindowRect gives them. A button from 100 to 140 yields x 100, or
  // 120 when centred.
  RECT r{};
  ::GetWindowRect(button, &r);
  return POINT{centre ? (r.left + r.right) / 2 : r.left, r.bottom};
}

}  // namespace

// ---- CWToolSettingDlg

void CWToolSettingDlg::AttachControls() {
  AttachControl(kToolButton, m_tool);
  AttachControl(kVariantButton, m_variant);
  AttachControl(kMenuButton, m_menu);
}

int CWToolSettingDlg::DataToControls() {
  UCString text;
  text.LoadStringA(15103);
  setTip(m_tool, text, m_hWnd);
  m_menu.LoadIcon(20060, 0, qvResGetModule());
  text.LoadStringA(4100);
  setTip(m_menu, text, m_hWnd);
  return CWToolOptionDlg::DataToControls();
}

void CWToolSettingDlg::UpdateControls() {
  if (!m_param || !m_hWnd) return;
  CBaseApp *app = GetApp();
  if (CTool *tool = ToolOfVariant(app ? app->GetToolManager() : nullptr, m_param)) {
    CResourceID icon;
    // The pane's tool button is small: it shows the tool's second, small picture, or its first where the
    // second is no icon.
    tool->GetSubIconID(icon);
    // Two attempts, ending in id 0 when neither picture loads, so GetToolIconId never reports an
    // icon that failed to load.
    if (!icon.GetID() || !m_tool.LoadIcon(icon.GetID(), 0, qvResGetModule())) {
      tool->GetIconID(icon);
      if (icon.GetID() && !m_tool.LoadIcon(icon.GetID(), 0, qvResGetModule())) icon = CResourceID();
    }
    m_toolIcon = icon.GetID();
  }
  m_variant.SetText(m_param->m_name, 0);
  // Rebuilt from the string resource on each update, giving the text followed by the variant's
  // name in square brackets.
  m_variantTip.LoadStringA(15104);
  m_variantTip += " [";
  m_variantTip += m_param->m_name;
  m_variantTip += "]";
  setTip(m_variant, m_variantTip, m_hWnd);
}

BOOL CWToolSettingDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  // Without a bound block the clicks go to the base class, since each menu below needs m_param.
  if (msg == WM_COMMAND && map == 0 && HIWORD(wParam) == BN_CLICKED && m_param) {
    const int id = LOWORD(wParam);
    CToolOptionPalette *palette = optionPalette();
    if (id == kToolButton || id == kVariantButton || id == kMenuButton) {
      if (palette) {
        const POINT at = below(GetDlgItem(m_hWnd, id), id == kVariantButton);
        if (id == kToolButton) {
          palette->ShowToolMenu(m_param, at.x, at.y, m_hWnd, 0);
        } else if (id == kVariantButton) {
          palette->ShowVariantList(m_hWnd, at.x, at.y, m_param);
        } else if (const int command = palette->ShowOptionMenu(m_param, at.x, at.y, m_hWnd, 0)) {
          palette->DoMenuCommand(m_param, command);
        }
      }
      // The click counts as handled even when there was no palette to show a menu.
      result = 0;
      return TRUE;
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWBrushCommonToolDlg

// The host goes first: the preview's worker must stop before anything it reads.
CWBrushCommonToolDlg::~CWBrushCommonToolDlg() { DropPreview(); }

// The window is already gone here, so unlike DropPreview this only frees the host and forgets the
// pointer into it.
void CWBrushCommonToolDlg::OnFinalMessage(HWND) {
  m_preview = nullptr;
  m_host.reset();
}

void CWBrushCommonToolDlg::MakePreview() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Leaves 3 pixels at each side: a client width of 200 gives 3 to 197. The minimum of 4 keeps the
  // preview at least one pixel wide in a very narrow pane.
  const RECT r{3, 0, std::max<LONG>(4, client.right - 3), kPreviewHeight};
  auto host = std::make_unique<CBaseControlWndObject>();
  auto preview = std::make_unique<CStrokeCtrl>();
  host->Create(m_hWnd, kPreviewId, preview.get(), r, 1);
  // From here the host owns the control and m_preview merely points to it.
  m_preview = preview.release();
  m_host = std::move(host);
}

void CWBrushCommonToolDlg::DropPreview() {
  // The window is destroyed while its host object still exists to receive the closing messages.
  if (m_host && static_cast<HWND>(*m_host)) ::DestroyWindow(static_cast<HWND>(*m_host));
  m_host.reset();
  m_preview = nullptr;
}

void CWBrushCommonToolDlg::Redraw() {
  if (!m_preview) return;
  ++m_redraws;
  m_preview->Update();
}

void CWBrushCommonToolDlg::SetParam(CToolParam *param) {
  CWToolOptionDlg::SetParam(param);
  if (m_preview) m_preview->SetToolParam(param);
}

void CWBrushCommonToolDlg::UpdateControls() {
  if (!m_hWnd) return;
  CToolOptionPalette *palette = optionPalette();
  // With no palette to ask, the preview is shown.
  const int wanted = palette ? palette->GetParameterPreview() : 1;
  if (!wanted) {
    DropPreview();
    return;
  }
  if (!m_preview) MakePreview();
  if (!m_preview) return;
  m_preview->SetToolParam(m_param);
  Redraw();
}

void CWBrushCommonToolDlg::OnEvent(int type, intptr_t value, void *pointer) {
  // Events that carry this pane's own window as their pointer are skipped, as are all types but 6.
  if (type != 6 || !m_preview || pointer == static_cast<void *>(m_hWnd)) return;
  if (value == TOOL_CHANGE_HEAD) m_preview->SetToolParam(m_param);
  // A range test on the change codes: it relies on the redraw-worthy ones being numbered together
  // between these two.
  if (value >= TOOL_CHANGE_BRUSH_SIZE && value <= TOOL_CHANGE_CURVES) Redraw();
}

BOOL CWBrushCommonToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  // Repaints the host without erasing its background, and only when the message carries 1 and a
  // host window exists.
  if (msg == 0x496 && map == 0 && wParam == 1 && m_host && static_cast<HWND>(*m_host)) {
    ::InvalidateRect(static_cast<HWND>(*m_host), nullptr, FALSE);
    result = 0;
    return TRUE;
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
