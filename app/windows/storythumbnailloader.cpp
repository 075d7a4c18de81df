/*
 * Fills the thumbnail cache of a story on a worker thread and hands copies of it to dialogs. Start
 * prepares the entries on the calling thread and launches RunThread, which takes the lock to
 * inspect an entry, releases it to decode, and takes it again to store the result before posting
 * the entry's index. Stop sets a flag that both the loop and the decoder poll, then waits; Join
 * waits without setting it.
 */
#include "app/windows/storythumbnailloader.h"

#include <memory>

#include "app/tools/qvfpimanager.h"
#include "common/image/ucvoffscreen.h"
#include "common/path/ucfilepath.h"
#include "common/thread/ucabort.h"
#include "common/thread/uccriticalsection.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvstorydocument.h"
#include "platform/win/windows.h"

CStoryThumbnailLoader::CStoryThumbnailLoader(QVStoryDocument &story, UCCriticalSection &lock,
                                             const std::vector<HWND> &views)
    : m_story(story), m_lock(lock), m_views(views) {}

CStoryThumbnailLoader::~CStoryThumbnailLoader() { Stop(); }

void CStoryThumbnailLoader::Start() {
  // The old worker has to be gone before m_stop is cleared below, or it would miss its stop
  // request and carry on beside the new one.
  Stop();
  // An entry finds and remembers its folder and file names on first use; done here, the worker only
  // reads them.
  for (int i = 0; i < m_story.GetLayerCount(0); ++i) {
    UCFilePath path;
    if (QVStoryLayer *entry = m_story.GetLayer(i); entry && !entry->IsBlank()) entry->GetThumbnailFilePath(path);
  }
  m_stop = 0;
  // Set only when a thread exists, so that Stop and Join never wait for one that was not created.
  if (CreateThread(nullptr)) m_running = 1;
}

void CStoryThumbnailLoader::Stop() {
  if (!m_running) return;
  m_stop = 1;
  WaitForSignal();
  CloseThread();
  m_running = 0;
}

void CStoryThumbnailLoader::Join() {
  if (!m_running) return;
  WaitForSignal();
  CloseThread();
  m_running = 0;
}

namespace {

// A stopped pass leaves the picture it is decoding at once.
class StopFlag : public IUCAbort {
 public:
  explicit StopFlag(const std::atomic<int> &stop) : m_stop(stop) {}
  int IsAbort() override { return m_stop.load() != 0; }

 private:
  const std::atomic<int> &m_stop;
};

}  // namespace

int CStoryThumbnailLoader::RunThread(void *) {
  StopFlag stopped(m_stop);
  m_lock.EnterSection();
  const int count = m_story.GetLayerCount(0);
  m_lock.LeaveSection();
  for (int i = 0; i < count && !m_stop; ++i) {
    QVStoryLayer *entry = nullptr;
    {
      UCCriticalSectionAutoLeave guard(&m_lock);
      entry = m_story.GetLayer(i);
      // Leaving by continue also ends the guard's scope, so the lock is released before the next
      // entry.
      if (!entry || entry->IsBlank()) continue;
      if (entry->GetThumbnail() && !entry->CheckRefreshThumbnail()) continue;
    }
    // Decoded outside the lock, so that painting views never wait for a file.
    UCVOffscreen *image = entry->LoadThumbnail(&stopped);
    if (!image) continue;
    std::vector<HWND> views;
    {
      UCCriticalSectionAutoLeave guard(&m_lock);
      entry->SetThumbnail(image);
      // Copied under the lock so that the messages can be posted without holding it.
      views = m_views;
    }
    // A picture finished after the stop request stays in the cache, but its message is dropped.
    if (m_stop) break;
    for (HWND view : views) PostMessageA(view, QV_STORY_THUMBNAIL_READY, 0, static_cast<LPARAM>(i));
  }
  return 0;
}

UCVOffscreen *CopyStoryThumbnail(UCCriticalSection &lock, QVStoryLayer *entry) {
  if (!entry || entry->IsBlank()) return nullptr;
  {
    UCCriticalSectionAutoLeave guard(&lock);
    UCVOffscreen *cached = entry->GetThumbnail();
    if (cached && !entry->CheckRefreshThumbnail()) {
      std::unique_ptr<UCVOffscreen> copy(UCVOffscreen::CreateOffscreen(cached->GetBitCount()));
      if (!copy) return nullptr;
      copy->Create(ucGetVirtualMemory(), cached->GetWidth(), cached->GetHeight(), cached->GetResolution());
      copy->CommonCopy(0, 0, cached->GetWidth(), cached->GetHeight(), cached, 0, 0, 1, 0, 0);
      return copy.release();
    }
  }
  // The guard above has gone out of scope here, so a slow file does not hold up the worker or a
  // painting view.
  QVImageReadAbort limit(QV_PREVIEW_READ_LIMIT_MS);
  return entry->LoadThumbnail(&limit);
}
