/*
 * Fills in the shared search tab for text materials: the constructor passes the base its table,
 * ResetControls loads the settings before the controls are built, and BuildSearch confines a
 * search to the factory balloon folder.
 */
#include "app/assistant/easytextview.h"

#include "app/materials/browseitem.h"
#include "app/materials/materialfolders.h"

namespace {

constexpr uint32_t kTextTool = 0x54455854u /* 'TEXT' */;
constexpr UINT kKeywords[] = {8740, 8741, 8742, 8743, 8744, 8745, 8746};

}  // namespace

// The label beside the view-mode box reads as the frame-line tab's: the panel's layer line holds 8713.
const EASYSEARCHTABINFO CEasyTextView::kInfo = {
    "ToolSetText", 1000, 8712, RECT{0, 88, 70, 100}, 1003, 1006, 1001, 1002, 1004, 1005, 1007,
    RECT{70, 84, 130, 104}, VIRTUAL_BALLOONS, 8716, kKeywords, 7, CSearchMaterialThread::MODE_MATERIALS};

CEasyTextView::CEasyTextView() : CEasySearchView(kInfo) { m_toolKind = kTextTool; }

void CEasyTextView::ResetControls() {
  LoadSettings();
  BuildSearchControls();
  // Comes last because it completes the controls that BuildSearchControls made.
  FinishControls();
}

void CEasyTextView::OnSize(int cx, int cy) {
  CBaseWindow::OnSize(cx, cy);
  ArrangeButtons(UCSize(cx, cy));
  // The buttons sit at 83 + 2 = 85, just below the folder box's top.
  PlaceSearchControls(RECT{132, 83, cx - 46, 105}, RECT{0, 0, cx, 80}, RECT{0, 108, cx, cy}, 2);
}

void CEasyTextView::BuildSearch(const UCString &text, UCTPtrArray<UCFilePath *> &folders, SEARCHCONDITION &c) {
  BuildMaterialSearch(GetMaterialFolders().factoryBalloon, kMaterialKinds, 1, text, folders, c);
}
