/*
 * Runs a virtual RunThread on a detached pthread and rebuilds waitable handles from mutexes and
 * condition variables. CreateThread makes the wake-up event and a shared record, starts the thread
 * and waits until it has reported its id. ThreadEntry runs the body through RunnerProc and then
 * marks the record ended, which is what WaitForSignal waits for. The body uses the UCThread object
 * itself, so the object must outlive it.
 */
#include "common/thread/ucthread.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

// The thread handle. Shared by the running thread and the owner, so the one who lets go last frees it;
// the thread may outlive CloseThread (closing a handle never stops a thread).
struct ThreadRecord {
  // Guards the fields that both threads touch, apart from the atomic count.
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool ended = false;
  uint32_t threadId = 0;
  uint32_t exitCode = 0;
  // One reference for the running thread, one for the owner's m_hThread.
  std::atomic<int> refs{2};
  UCThread *object = nullptr;

  void Release() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
};

// Auto-reset event: one Set releases one wait; a Set with nobody waiting stays until the next wait.
struct WakeUpEvent {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
};

}  // namespace

UCThread::UCThread()
    : m_hThread(nullptr), m_dwThreadID(0), m_pParam(nullptr), m_pAbortProc(nullptr), m_hWakeUpEvent(nullptr) {}

UCThread::~UCThread() { CloseThread(); }

int UCThread::RunThread(void *) { return 0; }

uint32_t UCThread::RunnerProc(void *object) {
  if (!object) return 0;
  UCThread *self = static_cast<UCThread *>(object);
  return static_cast<uint32_t>(self->RunThread(self->m_pParam));
}

void *UCThread::ThreadEntry(void *param) {
  ThreadRecord *record = static_cast<ThreadRecord *>(param);
  {
    std::lock_guard<std::mutex> lock(record->mutex);
    record->threadId = static_cast<uint32_t>(gettid());
    record->started = true;
  }
  record->changed.notify_all();
  uint32_t code = RunnerProc(record->object);
  {
    std::lock_guard<std::mutex> lock(record->mutex);
    record->exitCode = code;
    record->ended = true;
  }
  record->changed.notify_all();
  // The owner may already have let go, so the record must not be touched after this.
  record->Release();
  return nullptr;
}

int UCThread::CreateThread(void *param) {
  m_pParam = param;
  // Made before the thread starts, so the body can sleep on it from its first line. If the
  // allocation fails, Sleep returns 0 at once.
  m_hWakeUpEvent = new (std::nothrow) WakeUpEvent;

  ThreadRecord *record = new (std::nothrow) ThreadRecord;
  if (!record) return 0;
  record->object = this;

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    // Deleted directly: no thread exists to drop the second reference.
    delete record;
    return 0;
  }
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, &UCThread::ThreadEntry, record);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete record;
    return 0;
  }
  // The id is known to the owner when CreateThread returns, as with the platform's thread start.
  {
    std::unique_lock<std::mutex> lock(record->mutex);
    record->changed.wait(lock, [record] { return record->started; });
    m_dwThreadID = record->threadId;
  }
  m_hThread = record;
  return 1;
}

int UCThread::IsCreateThread() { return m_hThread ? 1 : 0; }

int UCThread::Sleep(unsigned int milliseconds) {
  WakeUpEvent *event = static_cast<WakeUpEvent *>(m_hWakeUpEvent);
  if (!event) return 0;
  std::unique_lock<std::mutex> lock(event->mutex);
  // Checked under the lock, so a spurious wake-up does not end the sleep and an earlier WakeUp is
  // not lost.
  auto isSet = [event] { return event->signalled; };
  if (milliseconds == kInfinite) {
    event->changed.wait(lock, isSet);
  } else if (!event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet)) {
    return 1;
  }
  event->signalled = false;
  return 0;
}

void UCThread::WakeUp() {
  WakeUpEvent *event = static_cast<WakeUpEvent *>(m_hWakeUpEvent);
  if (!event) return;
  {
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = true;
  }
  event->changed.notify_one();
}

int UCThread::WaitForSignal() {
  ThreadRecord *record = static_cast<ThreadRecord *>(m_hThread);
  if (!record) return kWaitAbandoned;
  std::unique_lock<std::mutex> lock(record->mutex);
  // ended is never reset, so later waits on the same record return at once.
  record->changed.wait(lock, [record] { return record->ended; });
  return kWaitObject0;
}

// Drops only the owner's reference to the record but deletes the event, so the body must be done
// with Sleep by now. A second call finds null handles and does nothing.
int UCThread::CloseThread() {
  int result = 1;
  if (ThreadRecord *record = static_cast<ThreadRecord *>(m_hThread)) record->Release();
  delete static_cast<WakeUpEvent *>(m_hWakeUpEvent);
  m_hWakeUpEvent = nullptr;
  m_hThread = nullptr;
  m_dwThreadID = 0;
  m_pParam = nullptr;
  return result;
}

void UCThread::SetAbortProc(int (*proc)(void)) { m_pAbortProc = proc; }

int UCThread::Abort() { return m_pAbortProc ? m_pAbortProc() : 0; }
