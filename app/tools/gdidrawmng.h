// Drawers that paint straight onto a page view's window over the rendered page (the brush cursor and
// the like), and the view's list of them so that a repaint can put them back.
#pragma once

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "common/window/ucrgn.h"
#include "platform/win/windows.h"

class UCGdi;
class UCWindow;

class CGdiDraw {
 public:
  explicit CGdiDraw(UCWindow *window = nullptr) : m_window(window) {}
  virtual ~CGdiDraw() = default;
  virtual int CanDraw() = 0;
  virtual int IsDrawn() = 0;
  virtual int Redraw(UCGdi *gdi, const tagRECT *rect) = 0;

  // Puts the drawing back after the window repainted; the window's own context without a gdi.
  void Paint(UCGdi *gdi, const tagRECT *rect);
  UCWindow *GetWindow() const { return m_window; }
  void SetWindow(UCWindow *window) { m_window = window; }

 protected:
  // The page view's drawing area, within the rectangle when one is given, pushed as a clip region.
  void PushClip(UCGdi *gdi, const tagRECT *rect);
  void PopClip(UCGdi *gdi);

  UCWindow *m_window = nullptr;
  UCRgn m_clip;
};

class CGdiCursorDraw : public CGdiDraw {
 public:
  using DrawRoutine = void (*)(UCGdi *gdi, int x, int y, CGdiCursorDraw *drawer);
  using ShowTest = int (*)(int x, int y, CGdiCursorDraw *drawer);

  explicit CGdiCursorDraw(UCWindow *window = nullptr) : CGdiDraw(window) {}
  ~CGdiCursorDraw() override;

  int CanDraw() override { return m_window && m_draw ? 1 : 0; }
  int IsDrawn() override { return m_drawn; }
  int Redraw(UCGdi *gdi, const tagRECT *rect) override;
  virtual void MoveTo(UCGdi *gdi, int x, int y);
  virtual int DrawAt(UCGdi *gdi, int x, int y, int erase);
  virtual int IsShownAt(int x, int y) { return m_showTest ? m_showTest(x, y, this) : 1; }
  virtual int NeedsRedraw(int x, int y) { return !m_drawn || m_last.x != x || m_last.y != y; }

  // Called on every pointer move.
  void Update(UCWindow *window, int x, int y);
  void Hide();
  int GetLastPosition(UCPoint &out) const;

  void SetDrawRoutine(DrawRoutine routine) { m_draw = routine; }
  int HasDrawRoutine() const { return m_draw ? 1 : 0; }
  void SetShowTest(ShowTest test) { m_showTest = test; }
  void SetUserData(void *data) { m_userData = data; }
  void *GetUserData() const { return m_userData; }
  int IsErasing() const { return m_erase; }

  // Set at start-up: the platform composites the desktop, so the new outline goes down before the old
  // one is taken away.
  static int s_compositedOrder;
  static int UseCompositedOrder();

 protected:
  UCPoint m_last;
  int32_t m_drawn = 0;
  int32_t m_erase = 0;
  DrawRoutine m_draw = nullptr;
  ShowTest m_showTest = nullptr;
  void *m_userData = nullptr;
};

// The composited order flag from the operating system's version.
int GdiCompositedOrderFromVersion(uint32_t platformId, uint32_t major, uint32_t minor);

class CGdiDrawMng {
 public:
  ~CGdiDrawMng();
  void Add(CGdiDraw *drawer);
  // Its first entry.
  void Remove(CGdiDraw *drawer);
  int GetCount() const { return m_drawers.GetSize(); }
  void PaintAll(UCGdi *gdi, const tagRECT *rect);

 private:
  UCTArray<CGdiDraw *> m_drawers;
};
