#include "app/windows/documenthandler.h"

#include "app/windows/basewindow.h"

namespace {

int indexOf(const UCTArray<CBaseWindow *> &views, const CBaseWindow *view) {
  for (int i = 0; i < views.GetSize(); ++i)
    if (views[i] == view) return i;
  return -1;
}

}  // namespace

CDocumentHandler::~CDocumentHandler() = default;

int32_t CDocumentHandler::Release() {
  int32_t count = m_refCount.load();
  // Never below 0: a count already at 0 still deletes once.
  while (count > 0 && !m_refCount.compare_exchange_weak(count, count - 1)) {
  }
  const int32_t now = count > 0 ? count - 1 : 0;
  if (now == 0) delete this;
  return now;
}

void CDocumentHandler::AddView(CBaseWindow *view) {
  if (view && indexOf(m_views, view) < 0) m_views.Add(view);
}

void CDocumentHandler::RemoveView(CBaseWindow *view) {
  const int i = indexOf(m_views, view);
  if (i >= 0) m_views.RemoveAt(i);
}

void CDocumentHandler::UpdateAllViews(CBaseWindow *except, int hint, void *param) {
  // A view may unregister (or another one) while it updates: walk a copy, skipping the ones gone.
  UCTArray<CBaseWindow *> views;
  for (int i = 0; i < m_views.GetSize(); ++i) views.Add(m_views[i]);
  for (int i = 0; i < views.GetSize(); ++i)
    if (views[i] != except && indexOf(m_views, views[i]) >= 0) views[i]->Update(hint, param);
}
