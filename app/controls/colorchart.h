// A scrolling chart of colour chips over its own colour set; a colour dragged from a chart replaces
// the chip it is dropped on.
#pragma once

#include <cstdint>

#include "app/controls/thumbnaillist.h"
#include "core/render/qvcolorset.h"

class CColorChartCtrl : public CBehaviorListCtrl {
 public:
  static constexpr const char *kClassName = "QVColorChartCtrl";
  static constexpr int kMaxColors = 512;

  CColorChartCtrl();
  ~CColorChartCtrl() override;

  // The chart neither sorts nor resets itself with its window.
  void OnWindowCreated() override {}
  void OnWindowDestroyed() override {}
  void OnRButtonDown(int x, int y, int doubleClick) override;
  int GetCount() override { return m_colors.GetItemCount(); }
  bool GetToolTipText(UCString &text) override;
  void GetLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect) override;
  COLORREF GetGridColor() override;
  void DrawItemImage(UCGdi *gdi, const RECT &rect, int index) override;
  int DropItems(int kind, int index, void *data, void *source) override;
  virtual const char *GetClassName() const { return kClassName; }

  void SetChipSize(int kind);
  UCSize GetChipSize() const;
  int GetChipSizeKind() const { return m_chipSizeKind; }
  // The side of a checker cell for the current chip size.
  int GetCheckerCell() const;
  int IsValidIndex(int index) { return index >= 0 && index < GetCount(); }
  // 0 once the chart holds kMaxColors colours or more.
  int SetItemColor(int index, const QVColorItem &item);
  void DrawChip(UCGdi *gdi, const RECT &rect, uint32_t color);

  QVColorSet &GetColors() { return m_colors; }
  void SetGray(int gray) { m_gray = gray; }
  int GetGray() const { return m_gray; }

 protected:
  QVColorSet m_colors;
  int32_t m_chipSizeKind = 1;
  int32_t m_gray = 0;
};

// The side of a chart chip for a size kind.
int ColorChartChipSide(int kind);
