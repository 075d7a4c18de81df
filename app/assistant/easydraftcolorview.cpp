/*
 * Lets a chart pick recolour the current layer while the drawing slots go back to black and white.
 * A click reaches ApplyDraftColor through the base class's DefProc and OnChartClick; it changes
 * the layer with an undo step, then resets the slots. Colour events come back through OnEvent and
 * refresh the chips, which show plain colours here, without opacity.
 */
#include "app/assistant/easydraftcolorview.h"

#include "app/commands/layercommands.h"
#include "app/controls/colorchip.h"
#include "app/palettes/layerview.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u, kOpaqueWhite = 0xFFFFFFFFu;
constexpr UINT kCaptionText = 8708;

}  // namespace

CEasyDraftColorView::CEasyDraftColorView() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CEasyDraftColorView::~CEasyDraftColorView() {
  // The chart belongs to the base class, but is released here, before the view leaves the event
  // handlers.
  m_chart.reset();
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

void CEasyDraftColorView::ResetControls() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT chip{client.left + 4, client.top + 4, client.left + 29, client.top + 29};
  AddEasyColorChips(this, chip, EasyChipColor::kPlain);
  AddStaticText(kCaptionId, 4, chip.bottom + 4, 100, 12, kCaptionText);
  m_chart = std::make_unique<CEasyColorChart>();
  m_chart->SetChipSize(1);
  m_chart->GetColors().SetDefaultColor();
  CBaseWindow::ResetControls();
}

void CEasyDraftColorView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  // The chart starts 20 pixels below the chips, past the caption: chips ending at 29 put its top
  // at 49. Without a chip it fills the whole client area.
  if (CBaseControl *first = FindControl(EASYCOLOR_CHIP_FIRST_ID)) r.top = first->GetRect().bottom + 20;
  PlaceChartWindow(m_chart.get(), m_hWnd, kChartId, r);
}

int CEasyDraftColorView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *) {
  if (sent || code != 0 || !control || !IsEasyColorChip(control->GetID())) return 0;
  SelectColorSlotFromChip(static_cast<CColorIcon *>(control));
  return 1;
}

void CEasyDraftColorView::OnEvent(int type, intptr_t, void *) {
  if (type == APP_EVENT_COLOR) UpdateColorChips();
}

void CEasyDraftColorView::UpdateColorChips() { UpdateEasyColorChips(this, EasyChipColor::kPlain); }

void CEasyDraftColorView::ApplyDraftColor(CEasyColorChart *chart) {
  uint32_t color = 0;
  // Without a valid selection neither the layer nor the slots change.
  if (!ChartSelectedColor(chart, color)) return;
  LayerPageContext c = ActiveLayerPage();
  // With no page, view or current layer the recolouring is skipped, but the slots below are still
  // reset.
  if (QVLayer *layer = c && c.view ? c.layers->GetCurrentLayer() : nullptr) {
    // Read before the layer changes, because the undo step is given the old values.
    const uint32_t old = layer->GetMainColor(), sub = layer->GetSubColor(), mask = layer->GetMaskColor();
    layer->SetMainColor(color);
    // Picking the colour the layer already has adds no undo step and repaints nothing.
    if (color != old) {
      SetLayerColorWithUndo(c.view, layer, old, sub, mask);
      c.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
    }
  }
  // Drafting goes on in black and white, over the layer's new colour.
  CBaseApp *app = GetApp();
  if (CAppColorSet *slots = app ? app->GetColorSlots() : nullptr) {
    slots->SetColor(0, kOpaqueBlack);
    slots->SetColor(1, kOpaqueWhite);
    slots->UpdateForCurrentLayer();
  }
}
