/*
 * Fills three small tool option panes and writes what the user enters in them back to the tool's
 * parameter block. Each pane casts the shared m_param to its own block type, and when the cast
 * fails it leaves the controls alone and hands messages to CWToolOptionDlg. UpdateControls carries
 * the block to the controls, and ProcessWindowMessage carries WM_COMMAND notifications back to the
 * block. The ruler cut lengths also live in the preferences and in QVMain, so an edit there is
 * stored in three places.
 */
#include "app/dialogs/pickpanes.h"

#include "app/dialogs/dialogitems.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/rulercuttool.h"
#include "app/tools/spuittool.h"
#include "app/tools/texttool.h"
#include "app/tools/toolranges.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvmain.h"

namespace {

// Gives null when there is no application object, so callers test the result before using it.
CAppPreference *preferences() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

}  // namespace

// ---- CWRulerCutToolDlg

void CWRulerCutToolDlg::AttachControls() {
  AttachControl(kHorz, m_horz);
  AttachControl(kVert, m_vert);
  AttachControl(kLineWidth, m_width);
}

int CWRulerCutToolDlg::DataToControls() {
  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  m_horz.InitFromLengthRange(m_hWnd, 100, ranges.cutIntervalHorz, 0);
  m_vert.InitFromLengthRange(m_hWnd, 101, ranges.cutIntervalVert, 0);
  m_width.InitFromLengthRange(m_hWnd, 102, ranges.cutLineWidth, 0);
  return CWToolOptionDlg::DataToControls();
}

// Order matters: the block is first overwritten from the preferences, and only then are the edits
// filled from the block. A length set in the block alone is therefore lost at the next refresh.
// With 9 mm in m_rulerVertSetLength, both the block and the vertical edit end up at 9 mm. Without
// preferences the block's own lengths are shown.
void CWRulerCutToolDlg::UpdateControls() {
  auto *cut = dynamic_cast<CRulerCutToolParam *>(m_param);
  if (!cut || !m_hWnd) return;
  // The preferences are the lengths' home; the block only mirrors them.
  if (const CAppPreference *pref = preferences()) {
    cut->m_cutIntervalHorz = pref->m_rulerHorzSetLength;
    cut->m_cutIntervalVert = pref->m_rulerVertSetLength;
    cut->m_cutLineWidth = pref->m_rulerFrameLineWidth;
  }
  m_horz.SetLength(cut->m_cutIntervalHorz);
  m_vert.SetLength(cut->m_cutIntervalVert);
  m_width.SetLength(cut->m_cutLineWidth);
  CheckDlgItem(m_hWnd, kUseLineWidth, cut->m_useLineWidth);
  CheckDlgItem(m_hWnd, kAngleLock, cut->m_angleLock);
  // Only the edit: its slider button keeps its state.
  ::EnableWindow(m_width, cut->m_useLineWidth ? TRUE : FALSE);
}

BOOL CWRulerCutToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD map) {
  // Null unless this is a WM_COMMAND for message map 0 sent to this very window, so one test below
  // covers the message, the map, the window and the block type.
  auto *cut = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CRulerCutToolParam *>(m_param) : nullptr;
  if (cut) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // EN_CHANGE comes with each change of the text, not on leaving the field, so half-typed values
    // are stored as well.
    if (code == EN_CHANGE && (id == kHorz || id == kVert || id == kLineWidth)) {
      CAppPreference *pref = preferences();
      QVMain *core = QVMain::GetMain();
      if (id == kHorz) {
        // The block receives the parsed length first and the other two copies are taken from it,
        // so all three agree. Were the preference left out, the next UpdateControls would bring
        // the old length back.
        m_horz.GetLength(cut->m_cutIntervalHorz, 0);
        if (pref) pref->m_rulerHorzSetLength = cut->m_cutIntervalHorz;
        if (core) core->m_horzFrameGap = cut->m_cutIntervalHorz;
      } else if (id == kVert) {
        m_vert.GetLength(cut->m_cutIntervalVert, 0);
        if (pref) pref->m_rulerVertSetLength = cut->m_cutIntervalVert;
        if (core) core->m_vertFrameGap = cut->m_cutIntervalVert;
      } else {
        m_width.GetLength(cut->m_cutLineWidth, 0);
        if (pref) pref->m_rulerFrameLineWidth = cut->m_cutLineWidth;
        if (core) core->m_frameLineWidth = cut->m_cutLineWidth;
      }
      return MessageHandled(result);
    }
    if (code == BN_CLICKED && (id == kUseLineWidth || id == kAngleLock)) {
      // The stored value is flipped and the box is then set from it, so the box's own state is
      // never read. With 1 stored, a click stores 0 and clears the box, whatever it showed before.
      int32_t &field = id == kUseLineWidth ? cut->m_useLineWidth : cut->m_angleLock;
      field = field ? 0 : 1;
      CheckDlgItem(m_hWnd, id, field);
      if (id == kUseLineWidth) ::EnableWindow(m_width, field ? TRUE : FALSE);
      return MessageHandled(result);
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWSpuitToolDlg

void CWSpuitToolDlg::AttachControls() { AttachControl(kRound, m_round); }

int CWSpuitToolDlg::DataToControls() {
  UCWComboBox refer(GetDlgItem(m_hWnd, kReferType));
  // The strings go in by ascending id because the list index is what referType stores: 15067
  // belongs to index 0 and 15069 to index 2.
  for (UINT id = 15067; id <= 15069; ++id) {
    UCString text;
    text.LoadStringA(id);
    refer.AddString(text);
  }
  m_round.InitFromLengthRange(m_hWnd, 100, GetToolValueRanges().colorPickRound, 0);
  // As a companion the label is enabled and disabled together with the edit, which is why
  // ApplyEnabling does not name it.
  m_round.SetCompanionId(kRoundLabel);
  // The tone box is hidden, yet its check mark and enabling are still kept up to date below.
  ShowDlgItem(m_hWnd, kGetTone, 0);
  return CWToolOptionDlg::DataToControls();
}

// Derives the enabling from the block alone, so it has to run after the block has changed.
// Choosing referType 2 disables the tone box but leaves getTone as it was.
void CWSpuitToolDlg::ApplyEnabling() {
  auto *pick = dynamic_cast<CSpuitToolParam *>(m_param);
  if (!pick) return;
  m_round.Enable(pick->useRound);
  EnableDlgItem(m_hWnd, kRoundItem, pick->useRound);
  EnableDlgItem(m_hWnd, kGetTone, pick->referType != 2);
}

void CWSpuitToolDlg::UpdateControls() {
  auto *pick = dynamic_cast<CSpuitToolParam *>(m_param);
  if (!pick || !m_hWnd) return;
  UCWComboBox(GetDlgItem(m_hWnd, kReferType)).SetCurSel(pick->referType);
  CheckDlgItem(m_hWnd, kUseRound, pick->useRound);
  CheckDlgItem(m_hWnd, kGetTone, pick->getTone);
  CheckDlgItem(m_hWnd, kGetColor, pick->getColor);
  m_round.SetLength(pick->round);
  ApplyEnabling();
}

BOOL CWSpuitToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  auto *pick = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CSpuitToolParam *>(m_param) : nullptr;
  if (pick) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Here the value is read from the box instead of being flipped, so the box must already show
    // its new state when BN_CLICKED arrives, as an automatic check box does.
    if (code == BN_CLICKED && (id == kUseRound || id == kGetTone || id == kGetColor)) {
      (id == kUseRound ? pick->useRound : id == kGetTone ? pick->getTone : pick->getColor) = DlgItemChecked(m_hWnd, id);
      ApplyEnabling();
      return MessageHandled(result);
    }
    if (code == CBN_SELCHANGE && id == kReferType) {
      const int sel = UCWComboBox(GetDlgItem(m_hWnd, kReferType)).GetCurSel();
      // GetCurSel is negative when nothing is selected; referType then keeps its last value.
      if (sel >= 0 && sel <= 2) pick->referType = sel;
      ApplyEnabling();
      return MessageHandled(result);
    }
    if (code == EN_CHANGE && id == kRound) {
      m_round.GetLength(pick->round, 0);
      return MessageHandled(result);
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWTextToolDlg

void CWTextToolDlg::UpdateControls() {
  auto *text = dynamic_cast<CTextToolParam *>(m_param);
  if (text && m_hWnd) CheckDlgItem(m_hWnd, kTextFolder, text->m_textFolder);
}

BOOL CWTextToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                         DWORD map) {
  auto *text = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? dynamic_cast<CTextToolParam *>(m_param) : nullptr;
  if (text && LOWORD(wParam) == kTextFolder && HIWORD(wParam) == BN_CLICKED) {
    // Flipped from the stored value, like the ruler cut boxes, and any non-zero value becomes 0.
    text->m_textFolder = text->m_textFolder ? 0 : 1;
    CheckDlgItem(m_hWnd, kTextFolder, text->m_textFolder);
    return MessageHandled(result);
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
