/*
 * Builds and refreshes the row of colour-slot chips, and turns clicks on chips and charts into
 * changes of the application's colour slots. A chip's control id is EASYCOLOR_CHIP_FIRST_ID plus
 * its slot index, and creating, updating and pressing chips all rest on that sum. A window passes
 * its messages through IsChartClick; PickChartColor then reads the chart's selection and hands the
 * colour to the slots. The slots are fetched from the application on each call, and without them
 * no colour is changed.
 */
#include "app/assistant/easycolorchips.h"

#include <memory>

#include "app/controls/colorchip.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"

namespace {

// The position in this table is the slot index given to CAppColorSet and added to the chip id: 0
// main, 1 sub, 2 transparent. Reordering it would tie chips to the wrong slots.
constexpr uint32_t kSlotCodes[EASYCOLOR_CHIP_COUNT] = {COLORSLOT_MAIN, COLORSLOT_SUB, COLORSLOT_TRANS};

int SlotOfCode(uint32_t code) {
  for (int i = 0; i < EASYCOLOR_CHIP_COUNT; ++i)
    if (kSlotCodes[i] == code) return i;
  return -1;
}

CAppColorSet *Slots() {
  CBaseApp *app = GetApp();
  return app ? app->GetColorSlots() : nullptr;
}

uint32_t ShownColor(CAppColorSet &slots, int slot, EasyChipColor shown) {
  return shown == EasyChipColor::kWithOpacity ? slots.GetItemColorWithOpacity(slot) : slots.GetItemColor(slot);
}

}  // namespace

int IsEasyColorChip(int id) { return id >= EASYCOLOR_CHIP_FIRST_ID && id < EASYCOLOR_CHIP_FIRST_ID + EASYCOLOR_CHIP_COUNT; }

CColorIcon *CreateEasyColorChip(CBaseWindow *view, uint32_t slotCode, const RECT &rect, EasyChipColor shown) {
  const int slot = SlotOfCode(slotCode);
  CAppColorSet *slots = Slots();
  if (slot < 0 || !view) return nullptr;
  auto chip = std::make_unique<CColorIcon>();
  chip->Create(view, EASYCOLOR_CHIP_FIRST_ID + slot, rect);
  // Without colour slots the chip is still made, but disabled, unchecked and with colour 0, until
  // UpdateEasyColorChips finds slots to read.
  chip->Enable(slots && slots->IsSlotEnabled(slot), 1);
  chip->SetCheck(slots && slots->GetCurrentSlot() == slot, 1);
  chip->SetColor(slots ? ShownColor(*slots, slot, shown) : 0, 1);
  chip->SetUserFlag(slot < 2 ? 1 : 0);
  return chip.release();
}

void AddEasyColorChips(CBaseWindow *view, RECT rect, EasyChipColor shown) {
  for (uint32_t code : kSlotCodes) {
    if (CColorIcon *chip = CreateEasyColorChip(view, code, rect, shown)) view->AddControl(chip);
    // The rectangle advances even when no chip was made, so a chip's place depends on its slot
    // alone: a first left edge of 4 gives 4, 33 and 62.
    rect.left += EASYCOLOR_CHIP_STEP;
    rect.right += EASYCOLOR_CHIP_STEP;
  }
}

void UpdateEasyColorChips(CBaseWindow *view, EasyChipColor shown) {
  CAppColorSet *slots = Slots();
  if (!view || !slots) return;
  for (int i = 0; i < EASYCOLOR_CHIP_COUNT; ++i) {
    auto *chip = static_cast<CColorIcon *>(view->FindControl(EASYCOLOR_CHIP_FIRST_ID + i));
    if (!chip) continue;
    chip->Enable(slots->IsSlotEnabled(i), 1);
    chip->SetCheck(slots->GetCurrentSlot() == i, 1);
    chip->SetColor(ShownColor(*slots, i, shown), 1);
  }
}

bool ChartSelectedColor(CEasyColorChart *chart, uint32_t &color) {
  if (!chart) return false;
  const int index = chart->GetSelected();
  // The index is checked before the item is fetched; on failure the caller's colour stays
  // untouched.
  const QVColorItem *item = chart->IsValidIndex(index) ? chart->GetColors().GetItem(index) : nullptr;
  if (!item) return false;
  color = item->GetColor();
  return true;
}

int PickChartColor(CEasyColorChart *chart) {
  uint32_t color = 0;
  CAppColorSet *slots = Slots();
  if (!slots || !ChartSelectedColor(chart, color)) return 0;
  slots->SetChartColor(color);
  slots->UpdateForCurrentLayer();
  return 0;
}

void SelectColorSlotFromChip(CColorIcon *chip) {
  // Undoes the id sum, so id 102 selects slot 2. Callers check the id with IsEasyColorChip first.
  if (CAppColorSet *slots = Slots(); slots && chip) slots->SetCurrentSlot(chip->GetID() - EASYCOLOR_CHIP_FIRST_ID);
}

bool IsChartClick(CEasyColorChart *chart, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A chart without a window is refused, because menu and accelerator commands carry a zero lParam
  // that would equal its null handle.
  if (msg != WM_COMMAND || !chart || !chart->GetHandle()) return false;
  const int code = HIWORD(wParam);
  return reinterpret_cast<HWND>(lParam) == chart->GetHandle() && (code == TLN_CLICK || code == TLN_SELCHANGE);
}

void PlaceChartWindow(CEasyColorChart *chart, HWND parent, int id, const RECT &rect) {
  if (!chart) return;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (chart->GetHandle())
    ::MoveWindow(chart->GetHandle(), rect.left, rect.top, w, h, FALSE);
  else
    chart->Create(parent, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, id, "", rect.left, rect.top, w,
                  h);
}

CEasyChartWindow::~CEasyChartWindow() = default;

int CEasyChartWindow::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (IsChartClick(m_chart.get(), msg, wParam, lParam)) OnChartClick(m_chart.get());
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}
