// The story handler's worker: it decodes the thumbnail of every entry that has none (or a stale one)
// into the entries' cache and tells each story view which entry is ready. The entry list must not change
// while it runs: the owner stops it before a change and starts it again after.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/thread/ucthread.h"
#include "platform/ulw/ulwtypes.h"

class QVStoryDocument;
class QVStoryLayer;
class UCCriticalSection;
class UCVOffscreen;

// Posted to a story view: lParam the index of the entry whose thumbnail is ready.
inline constexpr UINT QV_STORY_THUMBNAIL_READY = 5120;

class CStoryThumbnailLoader : public UCThread {
 public:
  // views: the windows told, read under the lock, which also guards every entry's cached thumbnail.
  CStoryThumbnailLoader(QVStoryDocument &story, UCCriticalSection &lock, const std::vector<HWND> &views);
  ~CStoryThumbnailLoader() override;
  CStoryThumbnailLoader(const CStoryThumbnailLoader &) = delete;
  CStoryThumbnailLoader &operator=(const CStoryThumbnailLoader &) = delete;

  // Runs over the entries as they are now; a running pass is stopped first.
  void Start();
  // Returns once the worker has ended: nothing is posted after it.
  void Stop();
  // Waits for the pass to end by itself.
  void Join();
  int IsRunning() const { return m_running; }

 protected:
  int RunThread(void *param) override;

 private:
  QVStoryDocument &m_story;
  UCCriticalSection &m_lock;
  const std::vector<HWND> &m_views;
  std::atomic<int> m_stop{0};
  int32_t m_running = 0;
};

// For a dialog on the interface thread: a copy of the entry's thumbnail as the worker decoded it (lock
// the handler's), else the file read now within the preview limit. The caller owns it; null when none.
UCVOffscreen *CopyStoryThumbnail(UCCriticalSection &lock, QVStoryLayer *entry);
