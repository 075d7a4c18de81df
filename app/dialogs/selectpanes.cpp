/*
 * Shows and edits the settings of the selection tools in option panes that have no OK step. Each
 * pane casts the shared m_param to the parameter type it knows. UpdateControls copies that
 * parameter into the controls, and ProcessWindowMessage writes a click or an edit straight back
 * into it. When the cast fails or the message is not one of the pane's own commands,
 * CWToolOptionDlg gets it instead.
 */
#include "app/dialogs/selectpanes.h"

#include "app/dialogs/dialogitems.h"
#include "app/tools/brushparam.h"
#include "app/tools/selectlayertool.h"
#include "app/tools/selectobjecttool.h"
#include "app/tools/selecttool.h"
#include "app/tools/toolranges.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "platform/res/qvres.h"

namespace {

// Ordered by mode: the index is the value kept in m_selectLock and the offset from kFirstMode.
constexpr int kModeImages[4] = {20162, 20161, 20163, 20169};

}  // namespace

// ---- CWSelectToolGeneralDlg

void CWSelectToolGeneralDlg::AttachControls() {
  for (int i = 0; i < 4; ++i) AttachControl(kFirstMode + i, m_modes[i]);
}

int CWSelectToolGeneralDlg::DataToControls() {
  for (int i = 0; i < 4; ++i) {
    m_modes[i].LoadBitmap(kModeImages[i], 0, 0, RGB(255, 0, 255), qvResGetModule());
    UCString tip;
    // The tips have consecutive string ids in mode order, so mode 2 loads 15002.
    tip.LoadStringA(static_cast<UINT>(15000 + i));
    m_modes[i].SetToolTip(tip, 0, m_hWnd);
  }
  ShowDlgItem(m_hWnd, kAntiAlias, 0);
  return CWToolOptionDlg::DataToControls();
}

// Presses the button of the given mode and releases the others. A mode outside 0 to 3 leaves all
// four released.
void CWSelectToolGeneralDlg::ShowMode(int32_t mode) {
  for (int i = 0; i < 4; ++i) m_modes[i].SetCheck(mode == i ? 1 : 0, 1);
}

void CWSelectToolGeneralDlg::UpdateControls() {
  auto *select = dynamic_cast<CSelectToolParamBase *>(m_param);
  // The cast also gives null for a null m_param. The window is tested as well, since the parameter
  // can be there while the dialog has no window.
  if (!select || !m_hWnd) return;
  ShowMode(select->m_selectLock);
  CheckDlgItem(m_hWnd, kAntiAlias, select->m_antiAlias);
}

BOOL CWSelectToolGeneralDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                  LRESULT &result, DWORD map) {
  // Only a command sent to this pane's own window with map 0 is looked at. For anything else the
  // pointer stays null, which skips the whole block.
  auto *select = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CSelectToolParamBase *>(m_param) : nullptr;
  if (select && HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    if (id >= kFirstMode && id < kFirstMode + 4) {
      // A click on the pressed button keeps its mode pressed.
      select->m_selectLock = id - kFirstMode;
      ShowMode(select->m_selectLock);
      return MessageHandled(result);
    }
    if (id == kAntiAlias) {
      select->m_antiAlias = DlgItemChecked(m_hWnd, kAntiAlias);
      return MessageHandled(result);
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWSelectWandToolDlg

CFloodParam *CWSelectWandToolDlg::Flood() const {
  // The result points into the parameter object and is not owned, so it must not be kept beyond
  // the life of m_param. It is null when the parameter is not a wand's.
  auto *wand = dynamic_cast<CSelectWandToolParam *>(m_param);
  return wand ? &wand->m_flood : nullptr;
}

void CWSelectWandToolDlg::AttachControls() {
  AttachControl(kExpand, m_expand);
  AttachControl(kExpandToDark, m_toDark);
}

int CWSelectWandToolDlg::DataToControls() {
  m_expand.InitFromLengthRange(m_hWnd, 100, GetToolValueRanges().floodExpand, 0);
  InitToggle(m_toDark, 1235, 15072);
  ShowDlgItem(m_hWnd, kExpandToDark, 0);
  return CWToolOptionDlg::DataToControls();
}

void CWSelectWandToolDlg::UpdateControls() {
  CFloodParam *flood = Flood();
  if (!flood || !m_hWnd) return;
  CheckDlgItem(m_hWnd, kContinuous, flood->m_pixelContinuous);
  CheckDlgItem(m_hWnd, kExpandUse, flood->m_expandUse);
  // The expand box governs both the width and the dark button: with it off they are disabled but
  // still show their stored values.
  m_expand.Enable(flood->m_expandUse);
  EnableDlgItem(m_hWnd, kExpandToDark, flood->m_expandUse);
  m_expand.SetLength(flood->m_expand);
  m_toDark.SetCheck(flood->m_expandToDark ? 1 : 0, 1);
}

BOOL CWSelectWandToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                               DWORD map) {
  CFloodParam *flood = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? Flood() : nullptr;
  if (flood) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kExpandUse) {
      flood->m_expandUse = DlgItemChecked(m_hWnd, id);
      // The box also switches the width edit and the dark button, so the whole pane is refreshed.
      // The other boxes affect nothing but themselves.
      UpdateControls();
      return MessageHandled(result);
    }
    if (code == BN_CLICKED && id == kContinuous) {
      flood->m_pixelContinuous = DlgItemChecked(m_hWnd, id);
      return MessageHandled(result);
    }
    if (code == BN_CLICKED && id == kExpandToDark) {
      // The stored flag is flipped and then shown, so the button follows the setting and any
      // non-zero value becomes 0.
      flood->m_expandToDark = flood->m_expandToDark ? 0 : 1;
      m_toDark.SetCheck(flood->m_expandToDark, 1);
      return MessageHandled(result);
    }
    if (code == EN_CHANGE && id == kExpand) {
      // Changes to the edit while it is disabled are ignored, so the stored width survives until
      // expanding is switched on again.
      if (IsWindowEnabled(m_expand)) m_expand.GetLength(flood->m_expand, 0);
      return MessageHandled(result);
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWSelectObjectToolDlg

namespace {

// The one place that ties a box to its setting, used both to show the boxes and to answer clicks.
// An id that is not a box gives null, and the pointer is good only as long as p lives.
int32_t *objectField(CSelectObjectToolParam &p, int id) {
  switch (id) {
    case CWSelectObjectToolDlg::kContinuous: return &p.m_continuous;
    case CWSelectObjectToolDlg::kAddPoint: return &p.m_addPoint;
    case CWSelectObjectToolDlg::kMoveSnap: return &p.m_moveSnap;
    case CWSelectObjectToolDlg::kGuideSnap: return &p.m_guideSnap;
    case CWSelectObjectToolDlg::kAllLayers: return &p.m_allLayers;
    default: return nullptr;
  }
}

// Each id listed here needs a case in objectField, because UpdateControls dereferences the result
// without a test. A new box therefore has to be added in both places.
constexpr int kObjectBoxes[5] = {CWSelectObjectToolDlg::kContinuous, CWSelectObjectToolDlg::kAddPoint,
                                 CWSelectObjectToolDlg::kMoveSnap, CWSelectObjectToolDlg::kGuideSnap,
                                 CWSelectObjectToolDlg::kAllLayers};

}  // namespace

void CWSelectObjectToolDlg::AttachControls() { AttachControl(kInterval, m_interval); }

int CWSelectObjectToolDlg::DataToControls() {
  m_interval.InitFromLengthRange(m_hWnd, 100, GetToolValueRanges().guideSnapRulerInterval, 0);
  return CWToolOptionDlg::DataToControls();
}

void CWSelectObjectToolDlg::UpdateControls() {
  auto *object = dynamic_cast<CSelectObjectToolParam *>(m_param);
  if (!object || !m_hWnd) return;
  m_interval.SetLength(object->m_guideInterval);
  for (int id : kObjectBoxes) CheckDlgItem(m_hWnd, id, *objectField(*object, id));
}

BOOL CWSelectObjectToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                 DWORD map) {
  auto *object = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CSelectObjectToolParam *>(m_param) : nullptr;
  if (object) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Codes other than a click give null here, so that EN_CHANGE from the interval edit gets
    // through to the test further down.
    int32_t *field = code == BN_CLICKED ? objectField(*object, id) : nullptr;
    if (field) {
      // The stored value decides, not the box: a box out of step still toggles the setting.
      *field = *field ? 0 : 1;
      CheckDlgItem(m_hWnd, id, *field);
      return MessageHandled(result);
    }
    if (code == EN_CHANGE && id == kInterval) {
      m_interval.GetLength(object->m_guideInterval, 0);
      return MessageHandled(result);
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWSelectLayerToolDlg

void CWSelectLayerToolDlg::UpdateControls() {
  auto *layer = dynamic_cast<CSelectLayerToolParam *>(m_param);
  if (layer && m_hWnd) CheckDlgItem(m_hWnd, kSelectShow, layer->selectShow ? 1 : 0);
}

BOOL CWSelectLayerToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  auto *layer = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CSelectLayerToolParam *>(m_param) : nullptr;
  if (layer && LOWORD(wParam) == kSelectShow && HIWORD(wParam) == BN_CLICKED) {
    // Here the box decides and the setting follows it, unlike the object pane, which flips the
    // stored value.
    layer->selectShow = DlgItemChecked(m_hWnd, kSelectShow);
    // Only switching off has work to do on the pages; switching on just records the setting.
    if (!layer->selectShow) {
      // The marks of the picked layers go from every open page.
      for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
        QVPageDocument *page = w->GetPageDocument();
        // A window without a page is passed over and the walk goes on to the next one.
        if (!page) continue;
        // The marks are cleared before the views are updated, so that the redraw no longer finds
        // them. The page is cleared even when its window has no handler to update.
        page->ClearSLToolSelect();
        if (CPageDocHandler *handler = w->GetPageDocHandler()) handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
      }
    }
    return MessageHandled(result);
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
