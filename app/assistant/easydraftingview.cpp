/*
 * Fills the drafting tab with its tool buttons and two child windows. ResetControls creates them
 * before it lays them out, and OnSize hands both children to ArrangeTab, which gets null pointers
 * for them until ResetControls has run.
 */
#include "app/assistant/easydraftingview.h"

#include "app/assistant/easydraftcolorview.h"
#include "app/assistant/easytooloptionview.h"

// The length is fixed by the constant, so a shorter list would leave zero entries at its end.
const uint32_t CEasyDraftingView::kTools[EASYDRAFTING_TOOL_COUNT] = {
    EASYTOOL_SELECT_RECT, EASYTOOL_SELECT_LASSO, EASYTOOL_SELECT_WAND, EASYTOOL_LINE,   EASYTOOL_RECT,
    EASYTOOL_ELLIPSE,     EASYTOOL_MAGIC,        EASYTOOL_PENCIL,      EASYTOOL_ERASER, EASYTOOL_BUCKET,
    EASYTOOL_LAYER_MOVE};

CEasyDraftingView::CEasyDraftingView() { m_toolKind = EASYTOOL_PENCIL; }

void CEasyDraftingView::ResetControls() {
  AddToolButtons(kTools, EASYDRAFTING_TOOL_COUNT, 1, 1);
  m_toolOption = AddChildView(new CEasyToolOptionViewObject, kToolOptionId);
  m_color = AddChildView(new CEasyDraftColorViewObject, kColorId);
  CBaseWindow::ResetControls();
  LayOutChildren();
}

void CEasyDraftingView::OnSize(int cx, int cy) {
  CBaseWindow::OnSize(cx, cy);
  ArrangeTab(cx, cy, m_toolOption, 68, m_color, 206, EASYDRAFTING_BOTTOM);
}
