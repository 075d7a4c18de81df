// Gives the items of a list their pictures on a worker, in list order, and tells the list's window
// after each one.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/thread/ucthread.h"
#include "platform/win/windef.h"

class CBrowseItem;
class UCCriticalSection;

// What the worker needs of the list it serves. The list does not change while the worker runs; its
// items' pictures are read and written only under the lock.
class IListThumbnailOwner {
 public:
  virtual int GetThumbnailItemCount() = 0;
  virtual CBrowseItem *GetThumbnailItem(int index) = 0;
  virtual UCCriticalSection &GetThumbnailLock() = 0;
  virtual HWND GetThumbnailWindow() = 0;

 protected:
  ~IListThumbnailOwner() = default;
};

// Posted with wParam 0 and lParam the item's index once it has its picture.
inline constexpr UINT LISTTHUMBNAIL_MESSAGE = 0x1400;
inline constexpr int LISTTHUMBNAIL_WIDTH = 128;
inline constexpr int LISTTHUMBNAIL_HEIGHT = 96;

class CListThumbnailThread : public UCThread {
 public:
  CListThumbnailThread() = default;
  ~CListThumbnailThread() override { Stop(); }
  CListThumbnailThread(const CListThumbnailThread &) = delete;
  CListThumbnailThread &operator=(const CListThumbnailThread &) = delete;

  // Stops a run still going, then starts again over the owner's items.
  int Restart(IListThumbnailOwner *owner);
  // Raises the stop flag while running, waits for the end and closes the thread; 0 without a thread.
  int Stop();
  int IsRunning() const { return m_running.load(); }
  // Raised from any thread; what the worker is making then is dropped.
  void RaiseStop() { m_stop.fetch_add(1); }

 protected:
  int RunThread(void *param) override;

 private:
  void Run();

  IListThumbnailOwner *m_owner = nullptr;
  std::atomic<int32_t> m_stop{0};
  std::atomic<int> m_running{0};
};
