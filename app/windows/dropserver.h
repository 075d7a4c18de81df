// In-process drag and drop between the program's windows: a window or list that accepts drags is also a
// CDropServer, and the tracker offers a drag to whichever server lies under the cursor with enter, over
// and leave phases.
#pragma once

#include "common/geometry/ucpoint.h"
#include "platform/win/windows.h"

class CDropServer {
 public:
  enum { kEnter = 1, kLeave = 2, kOver = 3 };
  // A server that goes away mid-drag is forgotten by every tracker, so no phase reaches it.
  virtual ~CDropServer();
  // Non-zero when the rectangle (client coordinates) was filled; 0 means the whole client area.
  virtual int GetDropRect(RECT *rect) {
    SetRectEmpty(rect);
    return 0;
  }
  virtual int DragOver(int /*kind*/, int /*phase*/, UCPoint /*point*/, void * /*data*/, void * /*source*/) {
    return 0;
  }
  virtual int Drop(int /*kind*/, UCPoint /*point*/, void * /*data*/, void * /*source*/) { return 0; }
};

// Only objects the program linked to its own windows count; anything else in a window's slot gives none.
CDropServer *DropServerFromWindow(HWND hwnd);
// The server of the window when the screen point lies in its drop area, else null.
CDropServer *DropServerAt(HWND hwnd, POINT screen);
// Lets windows paint their drag feedback: every waiting WM_PAINT, then every waiting WM_ERASEBKGND.
void DispatchPendingPaints();

// Remembers the current target between moves; a drop forgets it.
class CDragTracker {
 public:
  CDragTracker();
  ~CDragTracker();
  CDragTracker(const CDragTracker &) = delete;
  CDragTracker &operator=(const CDragTracker &) = delete;
  static void ForgetEverywhere(CDropServer *server);
  int Offer(CDropServer *target, int kind, UCPoint screen, int dropped, void *data, void *source);
  CDropServer *GetCurrent() const { return m_current; }
  void Forget(CDropServer *server) {
    if (m_current == server) m_current = nullptr;
  }

 private:
  CDropServer *m_current = nullptr;
};
