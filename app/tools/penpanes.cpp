/*
 * Builds, binds and titles the option windows that edit a line tool's parameter block, picked by
 * an index from 0 to 3. newPane and isPaneOf each spell out the same mapping from index and eraser
 * flag to window class, so a change to one needs the same change in the other. The general pane
 * also keeps its size control on the block that is currently bound.
 */
#include "app/tools/penpanes.h"

#include <cstring>
#include <memory>

#include "app/palettes/brushcontrolpalette.h"
#include "common/string/ucstring.h"

namespace {
std::unique_ptr<CWToolOptionDlg> newPane(int index, int eraser) {
  switch (index) {
    case 0: return std::make_unique<CWToolSettingDlg>();
    case 1: return std::make_unique<CWBrushCommonToolDlg>();
    case 2:
      if (eraser) return std::make_unique<CWEraserGeneralToolDlg>();
      return std::make_unique<CWPenGeneralToolDlg>();
    case 3: return std::make_unique<CWPenShapeToolDlg>();
    default: return nullptr;
  }
}

bool isPaneOf(UCWindow *dialog, int index, int eraser) {
  switch (index) {
    case 0: return dynamic_cast<CWToolSettingDlg *>(dialog) != nullptr;
    case 1: return dynamic_cast<CWBrushCommonToolDlg *>(dialog) != nullptr;
    case 2:
      if (eraser) return dynamic_cast<CWEraserGeneralToolDlg *>(dialog) != nullptr;
      return dynamic_cast<CWPenGeneralToolDlg *>(dialog) != nullptr;
    case 3: return dynamic_cast<CWPenShapeToolDlg *>(dialog) != nullptr;
    default: return false;
  }
}
}  // namespace

int CWPenGeneralToolDlg::DataToControls() {
  auto button = std::make_unique<CBrushControlButton>();
  button->SetKindIndex(BRUSHCONTROL_SIZE);
  m_sizeHost.Create(m_hWnd, kSizeControlId, button.get(), RECT{4, 4, 124, 26}, 1);
  // The unique_ptr holds the button until Create has returned; from then on the host owns it and
  // m_sizeControl only refers to it.
  m_sizeControl = button.release();
  m_sizeControl->SetToolParam(m_param);
  return CWToolOptionDlg::DataToControls();
}

void CWPenGeneralToolDlg::SetParam(CToolParam *param) {
  CWToolOptionDlg::SetParam(param);
  // Before DataToControls and after the window's final message there is no control; the block then
  // reaches it later, through m_param.
  if (m_sizeControl) m_sizeControl->SetToolParam(param);
}

UCWindow *CreatePenPane(CToolParam *param, UCWindow *parent, int index, int eraser) {
  std::unique_ptr<CWToolOptionDlg> pane = newPane(index, eraser);
  if (!pane) return nullptr;
  pane->SetParam(param);
  if (!pane->Create(parent ? static_cast<HWND>(*parent) : nullptr)) return nullptr;
  return pane.release();
}

void AttachPenPane(CToolParam *param, UCWindow *dialog, int index, int eraser) {
  if (!dialog || !isPaneOf(dialog, index, eraser)) return;
  if (auto *pane = dynamic_cast<CWToolOptionDlg *>(dialog)) pane->SetParam(param);
}

void PenPaneTitle(int index, char (&title)[64]) {
  title[0] = 0;
  if (index != 2 && index != 3) return;
  UCString text;
  text.LoadStringA(index == 2 ? 15501u : 15502u);
  std::strncpy(title, static_cast<const char *>(text), sizeof title - 1);
  // strncpy writes no terminator when the text fills all 63 bytes it may copy.
  title[sizeof title - 1] = 0;
}
