// What the assistant's colour views share: the chips of the drawing, sub and transparent colour slots,
// a chip pressed making its slot current, and a chart colour picked into the current slot.
#pragma once

#include <cstdint>
#include <memory>

#include "app/controls/colorchart.h"
#include "app/controls/thumbnaillist.h"
#include "app/windows/basewindow.h"
#include "platform/win/windows.h"

class CColorIcon;

using CEasyColorChart = CWThumbnailListCtrl<CColorChartCtrl>;

inline constexpr int EASYCOLOR_CHIP_FIRST_ID = 100, EASYCOLOR_CHIP_COUNT = 3, EASYCOLOR_CHIP_STEP = 29;

// How a chip shows its slot's colour: as stored, or with the current tool's colour percentage.
enum class EasyChipColor { kPlain, kWithOpacity };

// None for a code other than the three slots'; an exception leaves no chip behind.
CColorIcon *CreateEasyColorChip(CBaseWindow *view, uint32_t slotCode, const RECT &rect, EasyChipColor shown);
// The three chips from `first` on, 29 pixels apart, added to the view's controls.
void AddEasyColorChips(CBaseWindow *view, RECT first, EasyChipColor shown);
// Availability, check and colour of the view's three chips from the colour slots.
void UpdateEasyColorChips(CBaseWindow *view, EasyChipColor shown);
int IsEasyColorChip(int id);

int PickChartColor(CEasyColorChart *chart);
void SelectColorSlotFromChip(CColorIcon *chip);
// The selected colour of a chart that was clicked; false without a valid selection.
bool ChartSelectedColor(CEasyColorChart *chart, uint32_t &color);
// A click on a chart reaches its parent as WM_COMMAND with the chart's window and code 1 or 2.
bool IsChartClick(CEasyColorChart *chart, UINT msg, WPARAM wParam, LPARAM lParam);
// Makes the chart's window at the rectangle, or moves it there without repainting.
void PlaceChartWindow(CEasyColorChart *chart, HWND parent, int id, const RECT &rect);

// A window of one colour chart, whose clicks it takes.
class CEasyChartWindow : public CBaseWindow {
 public:
  ~CEasyChartWindow() override;
  CEasyColorChart *GetChart() const { return m_chart.get(); }

 protected:
  virtual void OnChartClick(CEasyColorChart *chart) = 0;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  std::unique_ptr<CEasyColorChart> m_chart;
};
