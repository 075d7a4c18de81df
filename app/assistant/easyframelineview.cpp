/*
 * Supplies the constants, control rectangles and material folder for a two-tool search tab, and
 * leaves the searching itself to CEasySearchView.
 */
#include "app/assistant/easyframelineview.h"

#include "app/materials/browseitem.h"
#include "app/materials/materialfolders.h"

namespace {

constexpr uint32_t kRulerCutTool = 0x52435554u /* 'RCUT' */, kSelectLayerTool = 0x534C4C59u /* 'SLLY' */;
constexpr uint32_t kTools[] = {kRulerCutTool, kSelectLayerTool};
// kInfo passes the length of this table as a literal 10, so the two must change together.
constexpr UINT kKeywords[] = {8720, 8721, 8722, 8723, 8724, 8725, 8726, 8727, 8728, 8729};

}  // namespace

const EASYSEARCHTABINFO CEasyFrameLineView::kInfo = {
    "ToolSetFrameLine", 2001, 8712, RECT{4, 124, 60, 136}, 2005, 2006, 2003, 2004, 2007, 2008, 2009,
    RECT{60, 120, 120, 140}, VIRTUAL_FRAME_LINES, 8715, kKeywords, 10, CSearchMaterialThread::MODE_MATERIALS};

CEasyFrameLineView::CEasyFrameLineView() : CEasySearchView(kInfo) { m_toolKind = kRulerCutTool; }

void CEasyFrameLineView::ResetControls() {
  LoadSettings();
  AddToolButtons(kTools, 2, 1, 1);
  BuildSearchControls();
  FinishControls();
}

void CEasyFrameLineView::OnSize(int cx, int cy) {
  CBaseWindow::OnSize(cx, cy);
  ArrangeButtons(UCSize(cx, cy));
  // At a width of 300 the first rectangle runs from x 122 to 254, and the last takes the height
  // left below y 144.
  PlaceSearchControls(RECT{122, 119, cx - 46, 141}, RECT{0, 36, cx, 116}, RECT{0, 144, cx, cy}, 2);
}

void CEasyFrameLineView::BuildSearch(const UCString &text, UCTPtrArray<UCFilePath *> &folders, SEARCHCONDITION &c) {
  BuildMaterialSearch(GetMaterialFolders().factoryFrameLine, kMaterialKinds, 0, text, folders, c);
}
