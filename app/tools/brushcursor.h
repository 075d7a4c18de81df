// The brush outline that follows the pointer while a brush tool is current.
#pragma once

#include "app/tools/brushparam.h"
#include "app/tools/gdidrawmng.h"

class UCGdi;

// The outline of a brush tip centred on a window point, in the current mix of the surface.
void DrawBrushOutline(UCGdi *gdi, int x, int y, const BRUSHSIZEINFO &info);

class CGdiBrushCursorDraw : public CGdiCursorDraw {
 public:
  using FillRoutine = void (*)(BRUSHSIZEINFO *info, CGdiBrushCursorDraw *drawer);

  CGdiBrushCursorDraw(UCWindow *window, uint32_t value) : CGdiCursorDraw(window), m_value(value) {}
  // The outline goes while the description it was drawn with is still here.
  ~CGdiBrushCursorDraw() override { Hide(); }

  int DrawAt(UCGdi *gdi, int x, int y, int erase) override;
  void MoveTo(UCGdi *gdi, int x, int y) override;
  int NeedsRedraw(int x, int y) override;

  void SetFillRoutine(FillRoutine fill) { m_fill = fill; }
  // The description the drawing routine draws: the saved one while an old outline is erased.
  const BRUSHSIZEINFO &GetDrawInfo() const { return m_drawInfo ? *m_drawInfo : m_info; }
  uint32_t GetValue() const { return m_value; }

 private:
  void refresh(BRUSHSIZEINFO &info) {
    if (m_fill) m_fill(&info, this);
  }

  BRUSHSIZEINFO m_info;
  const BRUSHSIZEINFO *m_drawInfo = nullptr;
  FillRoutine m_fill = nullptr;
  uint32_t m_value = 0;
};
