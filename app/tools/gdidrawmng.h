// The drawers that paint over the page view's screen image after every blit (the brush cursor and the
// like). The manager only lists them; each drawer stays its owner's.
#pragma once

#include "common/memory/uctarray.h"
#include "platform/win/windows.h"

class UCGdi;

class CGdiDrawer {
 public:
  virtual ~CGdiDrawer() = default;
  virtual void Draw(UCGdi *gdi, const tagRECT *rect) = 0;
};

class CGdiDrawMng {
 public:
  // A drawer already listed is not listed twice.
  void AddDrawer(CGdiDrawer *drawer);
  void RemoveDrawer(CGdiDrawer *drawer);
  int GetCount() const { return m_drawers.GetSize(); }
  // Every drawer, in the order they were added, over the window rectangle.
  void DrawAll(UCGdi *gdi, const tagRECT *rect);

 private:
  UCTArray<CGdiDrawer *> m_drawers;
};
