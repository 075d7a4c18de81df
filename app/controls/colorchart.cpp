/*
 * Fills a list control's cells with chips from the chart's own colour set, and turns drops and
 * right clicks into changes of the set or the selection. The size kind gives one side length, from
 * which the cell layout, the image rectangle and the checker pattern all follow. A change of size
 * or colour ends in UpdateScrollBar and Invalidate, so scrolling range and picture keep up with
 * it.
 */
#include "app/controls/colorchart.h"

#include <algorithm>

#include "app/controls/colorchip.h"
#include "app/shell/appcolorset.h"
#include "common/window/ucgdi.h"

int ColorChartChipSide(int kind) {
  switch (kind) {
    case 0: return 6;
    case 2:
    case 5: return 18;
    case 3: return 24;
    case 4: return 36;
    default: return 12;
  }
}

CColorChartCtrl::CColorChartCtrl() {
  m_colors.Cleanup();
  m_toolTipId = m_scrollBarId + 1;
  m_gridColor = RGB(255, 255, 255);
}

CColorChartCtrl::~CColorChartCtrl() = default;

void CColorChartCtrl::SetChipSize(int kind) {
  m_chipSizeKind = kind;
  UpdateScrollBar();
  Invalidate();
}

UCSize CColorChartCtrl::GetChipSize() const {
  const int side = ColorChartChipSide(m_chipSizeKind);
  return UCSize(side, side);
}

// A third of the side less one, at most 6: sides of 6, 12 and 18 give 1, 3 and 5, while 24 would
// give 7 and is held at 6.
int CColorChartCtrl::GetCheckerCell() const { return std::min(ColorChartChipSide(m_chipSizeKind) / 3 - 1, 6); }

int CColorChartCtrl::SetItemColor(int index, const QVColorItem &item) {
  // The limit looks at the count and not at the index, so a full chart also refuses to replace a
  // chip it already has.
  if (GetCount() >= kMaxColors) return 0;
  m_colors.SetItem(index, item);
  UpdateScrollBar();
  Invalidate();
  return 1;
}

void CColorChartCtrl::DrawChip(UCGdi *gdi, const RECT &rect, uint32_t color) {
  const int opacity = static_cast<int>(color >> 24);
  if (opacity == 255) {
    gdi->RectFill(rect, RGB(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    return;
  }
  COLORREF light = RGB(255, 255, 255), dark = RGB(0xC0, 0xC0, 0xC0);
  // Opacity 0 keeps plain white and silver. Mixing it like other colours would round the dark
  // cells to 207 instead of 192.
  if (opacity) ChipCheckerColors(color, &light, &dark);
  FillChecker(gdi, rect, POINT{rect.left, rect.top}, GetCheckerCell(), light, dark);
}

void CColorChartCtrl::DrawItemImage(UCGdi *gdi, const RECT &rect, int index) {
  QVColorItem *item = m_colors.GetItem(index);
  if (!item) return;
  try {
    if (m_gray) {
      // Density runs against brightness, so full ink comes out black and no ink white.
      const int level = 255 - ColorDensity(item->GetColor());
      gdi->RectFill(rect, RGB(level, level, level));
    } else {
      DrawChip(gdi, rect, item->GetColor());
    }
  } catch (...) {
    // A chip that cannot be drawn leaves its cell as it was.
  }
}

void CColorChartCtrl::GetLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect) {
  layout = LAYOUTINFO();
  const int side = ColorChartChipSide(m_chipSizeKind);
  layout.flags = 0x20;
  layout.frameCell = 1;
  layout.imageRect = UCRect(0, 0, side, side);
  layout.cellWidth = layout.cellHeight = side;
  FinishLayout(layout, listRect, clientRect);
}

COLORREF CColorChartCtrl::GetGridColor() { return m_gray ? RGB(0xE0, 0xE0, 0xE0) : m_gridColor; }

bool CColorChartCtrl::GetToolTipText(UCString &text) {
  QVColorItem *item = m_colors.GetItem(m_hover);
  if (!item) return false;
  const uint32_t c = item->GetColor();
  UCString format, line;
  if (m_gray) {
    format.LoadStringA(4910);
    line.Format(format, ColorDensity(c) * 100.0 / 255.0);
  } else {
    format.LoadStringA(4911);
    line.Format(format, static_cast<int>(c >> 24), static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
  }
  text = line;
  text += "\n";
  text += line;
  return true;
}

// A right click on the selected chip reports a click. On another chip it moves the selection and
// reports that instead, and beside the chips it does nothing.
void CColorChartCtrl::OnRButtonDown(int x, int y, int) {
  const int index = HitTest(x, y);
  if (index < 0) return;
  if (index == m_selected) {
    NotifyClick();
    return;
  }
  m_selected = index;
  Invalidate();
  NotifySelChange();
}

int CColorChartCtrl::DropItems(int kind, int index, void *, void *source) {
  if (kind != kDragItems || !source) return 0;
  // The pointer must have been made from a CBehaviorListCtrl pointer, because it is cast back to
  // exactly that type before dynamic_cast can tell whether the source is a chart.
  auto *from = dynamic_cast<CColorChartCtrl *>(static_cast<CBehaviorListCtrl *>(source));
  if (!from || !from->IsValidIndex(from->GetSelected())) return 0;
  return SetItemColor(index, *from->m_colors.GetItem(from->GetSelected()));
}
