// The owner of one document, shared by every window and view that shows it: counted references, the
// last release deletes it, and the views registered with it hear of its changes.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/memory/uctarray.h"

class CBaseWindow;

class CDocumentHandler {
 public:
  CDocumentHandler() = default;
  CDocumentHandler(const CDocumentHandler &) = delete;
  CDocumentHandler &operator=(const CDocumentHandler &) = delete;
  virtual ~CDocumentHandler();

  // A new handler holds the one reference of whoever made it.
  int32_t AddRef() { return ++m_refCount; }
  // Deletes the handler when the count reaches 0, also when it already was 0; answers the new count.
  int32_t Release();
  int32_t GetRefCount() const { return m_refCount.load(); }

  // A view is registered at most once; removing an unknown view does nothing.
  void AddView(CBaseWindow *view);
  void RemoveView(CBaseWindow *view);
  int GetViewCount() const { return m_views.GetSize(); }
  CBaseWindow *GetView(int index) const { return m_views[index]; }
  // Update (hint, param) on every registered view but except.
  void UpdateAllViews(CBaseWindow *except, int hint, void *param);

 protected:
  std::atomic<int32_t> m_refCount{1};
  UCTArray<CBaseWindow *> m_views;
};
