/*
 * Finds the drop target under a screen point and leads a drag through its phases. Trackers list
 * themselves here while they live, so a server's destructor can clear itself from each tracker
 * that still has it as target. Offer compares the new target with the remembered one to choose the
 * phase, then lets waiting paints run so that feedback shows during the drag.
 */
#include "app/windows/dropserver.h"

#include <algorithm>
#include <vector>

#include "common/window/ucwindow.h"

namespace {
std::vector<CDragTracker *> &Trackers() {
  // Built inside the first tracker's constructor at the latest, so it outlives trackers that are
  // static objects.
  static std::vector<CDragTracker *> trackers;
  return trackers;
}
}  // namespace

CDropServer::~CDropServer() { CDragTracker::ForgetEverywhere(this); }

CDragTracker::CDragTracker() { Trackers().push_back(this); }

CDragTracker::~CDragTracker() {
  auto &all = Trackers();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CDragTracker::ForgetEverywhere(CDropServer *server) {
  for (CDragTracker *t : Trackers()) t->Forget(server);
}

CDropServer *DropServerFromWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  return dynamic_cast<CDropServer *>(UCWindow::FromHandle(hwnd));
}

CDropServer *DropServerAt(HWND hwnd, POINT screen) {
  CDropServer *server = DropServerFromWindow(hwnd);
  if (!server) return nullptr;
  RECT area;
  if (!server->GetDropRect(&area)) GetClientRect(hwnd, &area);
  POINT client = screen;
  ScreenToClient(hwnd, &client);
  return PtInRect(&area, client) ? server : nullptr;
}

void DispatchPendingPaints() {
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&m);
  while (PeekMessageA(&m, nullptr, WM_ERASEBKGND, WM_ERASEBKGND, PM_REMOVE)) DispatchMessageA(&m);
}

int CDragTracker::Offer(CDropServer *target, int kind, UCPoint screen, int dropped, void *data, void *source) {
  int answer = 0;
  if (dropped) {
    if (target) answer = target->Drop(kind, screen, data, source);
    m_current = nullptr;
  } else if (target && target == m_current) {
    answer = target->DragOver(kind, CDropServer::kOver, screen, data, source);
  } else {
    // Moving from A to B sends A leave, then B enter; only B's answer is returned.
    if (m_current) m_current->DragOver(kind, CDropServer::kLeave, screen, data, source);
    if (target) answer = target->DragOver(kind, CDropServer::kEnter, screen, data, source);
    m_current = target;
  }
  DispatchPendingPaints();
  return answer;
}
