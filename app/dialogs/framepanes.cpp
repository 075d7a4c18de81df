/*
 * Connects two tool panes with their tools' parameter blocks: UpdateControls carries the block to
 * the controls, and ProcessWindowMessage writes a user's change straight back. Both check m_param
 * with dynamic_cast, so a block of another type is left alone. The frame pane's list entries carry
 * pointers to allocated values, which must be released before a refill and before the window goes.
 * Event 1 refreshes either pane; event 7 also reaches the layer move pane, whose tone controls
 * depend on the current layer.
 */
#include "app/dialogs/framepanes.h"

#include "app/dialogs/dialogitems.h"
#include "app/tools/frametool.h"
#include "app/tools/layermovetool.h"
#include "app/windows/pagewindow.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerutility.h"

namespace {

// The layer kind of a panel-frame folder in the lists of resolutions and depths.
constexpr LayerKind kFrameFolderKind = static_cast<LayerKind>(273);

}  // namespace

// ---- CWFrameToolDlg

void CWFrameToolDlg::ReleaseLists() {
  // The data is reached through the combo boxes, so this has to run while they still exist.
  if (!m_hWnd) return;
  UCWComboBox resolutions(GetDlgItem(m_hWnd, kResolution)), depths(GetDlgItem(m_hWnd, kBitCount));
  QVLayerUtility::DestroyResolutionCombo(resolutions);
  QVLayerUtility::DestroyBitCountCombo(depths);
}

void CWFrameToolDlg::UpdateControls() {
  auto *frame = dynamic_cast<CFrameToolParam *>(m_param);
  if (!frame || !m_hWnd) return;
  // Frees the data of the entries shown so far before the lists are made again.
  ReleaseLists();
  // 1200 is the base when no page is open. With a page, its own base replaces it and the wanted
  // resolution goes through RevisionResolution. The adjusted value serves the list only; the block
  // keeps its own until an entry is picked.
  double wanted = frame->m_resolution, base = 1200;
  CPageWindow *window = GetActivePageWindow();
  QVPageDocument *page = window ? window->GetPageDocument() : nullptr;
  if (page) {
    base = page->GetBaseResolution();
    wanted = page->RevisionResolution(wanted);
  }
  UCWComboBox resolutions(GetDlgItem(m_hWnd, kResolution)), depths(GetDlgItem(m_hWnd, kBitCount));
  QVLayerUtility::MakeResolutionCombo(page, resolutions, kFrameFolderKind, base, &wanted, 0);
  // The list takes the address of an unsigned value while the block holds a signed one, so a copy
  // is passed and the block stays as it is.
  unsigned bits = static_cast<unsigned>(frame->m_bitCount);
  QVLayerUtility::MakeBitCountCombo(depths, kFrameFolderKind, &bits, 0);
  CheckDlgItem(m_hWnd, kNonOptimize, frame->m_nonOptimize);
  EnableDlgItem(m_hWnd, kResolution, frame->m_nonOptimize);
  EnableDlgItem(m_hWnd, kBitCount, frame->m_nonOptimize);
}

void CWFrameToolDlg::OnEvent(int type, intptr_t value, void *pointer) {
  // The resolutions depend on the active page, so the lists are made anew and not just reselected.
  if (type == 1 && m_hWnd) {
    UpdateControls();
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

BOOL CWFrameToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  // A window gets WM_DESTROY while its child windows still exist, so the entries' data can still
  // be reached; after that it would be lost. The message then goes on to the base class.
  if (msg == WM_DESTROY && hwnd == m_hWnd && map == 0) ReleaseLists();
  auto *frame = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CFrameToolParam *>(m_param) : nullptr;
  if (frame) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kNonOptimize && code == BN_CLICKED) {
      // Only the flag and the enabling change. The block's resolution and depth stay, so switching
      // back on finds the same choice.
      frame->m_nonOptimize = DlgItemChecked(m_hWnd, id);
      EnableDlgItem(m_hWnd, kResolution, frame->m_nonOptimize);
      EnableDlgItem(m_hWnd, kBitCount, frame->m_nonOptimize);
      return MessageHandled(result);
    }
    if ((id == kResolution || id == kBitCount) && code == CBN_SELCHANGE) {
      UCWComboBox resolutions(GetDlgItem(m_hWnd, kResolution)), depths(GetDlgItem(m_hWnd, kBitCount));
      // A change in either list stores both, so picking a depth also takes over the resolution
      // shown beside it. Without a selection the data comes back as CB_ERR, which is no pointer
      // and must not be read; 0 is skipped likewise.
      const LPARAM resolution = resolutions.GetItemData(resolutions.GetCurSel());
      const LPARAM bits = depths.GetItemData(depths.GetCurSel());
      if (resolution && resolution != CB_ERR) frame->m_resolution = *reinterpret_cast<const double *>(resolution);
      if (bits && bits != CB_ERR) frame->m_bitCount = static_cast<int32_t>(*reinterpret_cast<const uint32_t *>(bits));
      return MessageHandled(result);
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWLayerMoveToolDlg

int CWLayerMoveToolDlg::DataToControls() {
  UCWComboBox tones(GetDlgItem(m_hWnd, kToneMove));
  // The strings are added in the order of their ids, so 15603 is mode 0 and a list index is the
  // mode itself. UpdateControls and the selection handler both rely on that.
  for (UINT id = 15603; id < 15603 + kToneMoveModes; ++id) {
    UCString text;
    text.LoadStringA(id);
    tones.AddString(text);
  }
  ShowDlgItem(m_hWnd, kUnusedList, 0);
  ShowDlgItem(m_hWnd, kUnusedItem, 0);
  return CWToolOptionDlg::DataToControls();
}

void CWLayerMoveToolDlg::UpdateControls() {
  auto *move = dynamic_cast<CLayerMoveToolParam *>(m_param);
  if (!move || !m_hWnd) return;
  CheckDlgItem(m_hWnd, kLayerMode, move->selectLayerMode);
  CheckDlgItem(m_hWnd, kAutoMode, move->selectAutoMode);
  // A mode outside the list leaves the shown choice as it is; passing -1 on would clear the
  // selection.
  if (move->toneMoveMode >= 0 && move->toneMoveMode < kToneMoveModes)
    UCWComboBox(GetDlgItem(m_hWnd, kToneMove)).SetCurSel(move->toneMoveMode);
  UpdateLayerEnabling(GetToolOptionLayer());
}

void CWLayerMoveToolDlg::UpdateLayerEnabling(QVLayer *layer) {
  if (!layer || !m_hWnd) return;
  const int tone = layer->GetLayerType() == QVKIND_TONE;
  EnableDlgItem(m_hWnd, kToneMove, tone);
  EnableDlgItem(m_hWnd, kToneLabel, tone);
}

void CWLayerMoveToolDlg::OnEvent(int type, intptr_t value, void *pointer) {
  // Only the enabling depends on the layer. The boxes and the tone mode come from the block and
  // need no refresh here.
  if ((type == 1 || type == 7) && m_hWnd) {
    UpdateLayerEnabling(GetToolOptionLayer());
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

BOOL CWLayerMoveToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  auto *move = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CLayerMoveToolParam *>(m_param) : nullptr;
  if (move) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && (id == kLayerMode || id == kAutoMode)) {
      (id == kLayerMode ? move->selectLayerMode : move->selectAutoMode) = DlgItemChecked(m_hWnd, id);
      return MessageHandled(result);
    }
    if (code == CBN_SELCHANGE && id == kToneMove) {
      const int sel = UCWComboBox(GetDlgItem(m_hWnd, kToneMove)).GetCurSel();
      // Without a selection the index is -1, which is not stored, so the block keeps a mode the
      // list has.
      if (sel >= 0 && sel < kToneMoveModes) move->toneMoveMode = sel;
      return MessageHandled(result);
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
