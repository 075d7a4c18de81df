/*
 * Builds the drawing tab and keeps its command buttons in step with the application. ResetControls
 * makes the tool buttons, the command buttons and the two child windows before it lays them out.
 * From then on OnIdle asks the application for the state of the commands and passes on what has
 * changed.
 */
#include "app/assistant/easydrawingview.h"

#include "app/assistant/easycolorview.h"
#include "app/assistant/easytooloptionview.h"

#include "app/controls/resourceid.h"
#include "app/controls/sliderbutton.h"
#include "app/shell/appcommand.h"
#include "app/shell/baseapp.h"

namespace {

// Two cells' height: the command buttons start in the third row.
constexpr int kCommandTop = 1 + 2 * (EASYVIEW_CELL_HEIGHT + 1);

}  // namespace

const uint32_t CEasyDrawingView::kTools[EASYDRAWING_TOOL_COUNT] = {
    EASYTOOL_SELECT_RECT, EASYTOOL_SELECT_LASSO, EASYTOOL_SELECT_WAND,  EASYTOOL_LINE,
    EASYTOOL_RECT,        EASYTOOL_ELLIPSE,      EASYTOOL_PEN,          EASYTOOL_MAGIC,
    EASYTOOL_CUSTOM_BRUSH, EASYTOOL_ERASER,      EASYTOOL_BUCKET,       EASYTOOL_LAYER_MOVE};

// Row i belongs to the button with the id EASYVIEW_COMMAND_FIRST_ID + i, because OnIdle pairs them
// by index; the buttons must be added in this order.
const CEasyDrawingView::Command CEasyDrawingView::kCommands[EASYDRAWING_COMMAND_COUNT] = {
    {1740, 40701, 8805}, {1739, 40702, 8806}, {1105, 40816, 8807}};

CEasyDrawingView::CEasyDrawingView() {
  m_toolKind = EASYTOOL_PEN;
  if (CBaseApp *app = GetApp()) app->AddIdleHandler(this);
}

CEasyDrawingView::~CEasyDrawingView() {
  // The application was given a plain pointer to this view, so it has to be withdrawn before the
  // view is gone.
  if (CBaseApp *app = GetApp()) app->RemoveIdleHandler(this);
}

void CEasyDrawingView::ResetControls() {
  AddToolButtons(kTools, EASYDRAWING_TOOL_COUNT, 1, 1);
  RECT cell{1, kCommandTop, 1 + EASYVIEW_CELL_WIDTH, kCommandTop + EASYVIEW_CELL_HEIGHT};
  for (const Command &c : kCommands) {
    AddCommandButton(CResourceID(c.image, 1), c.command, c.tip, cell);
    // One more than the cell width leaves a one-pixel grid line between neighbours.
    cell.left += EASYVIEW_CELL_WIDTH + 1;
    cell.right += EASYVIEW_CELL_WIDTH + 1;
  }
  m_toolOption = AddChildView(new CEasyToolOptionViewObject, kToolOptionId);
  m_color = AddChildView(new CEasyColorViewObject, kColorId);
  CBaseWindow::ResetControls();
  LayOutChildren();
}

void CEasyDrawingView::OnSize(int cx, int cy) {
  CBaseWindow::OnSize(cx, cy);
  ArrangeTab(cx, cy, m_toolOption, 102, m_color, 240, EASYDRAWING_BOTTOM);
}

BOOL CEasyDrawingView::OnIdle() {
  CBaseApp *app = GetApp();
  if (!app) return FALSE;
  for (int i = 0; i < m_commandButtonCount && i < EASYDRAWING_COMMAND_COUNT; ++i) {
    auto *button = static_cast<CPopupListButton *>(FindControl(EASYVIEW_COMMAND_FIRST_ID + i));
    if (!button) continue;
    const int state = app->QueryCommandState(kCommands[i].command);
    // A checked command counts as enabled too; any other state greys the button.
    const int enabled = state == APPCMD_ENABLED || state == APPCMD_CHECKED ? 1 : 0;
    // Comparing first keeps idle passes from setting a state the button already has.
    if (button->IsEnabled() != enabled) button->Enable(enabled, 1);
    const int checked = state == APPCMD_CHECKED ? 1 : 0;
    if (button->IsChecked() != checked) button->SetCheck(checked, 1);
  }
  return FALSE;
}
