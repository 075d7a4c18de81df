#include "core/render/qvrenderpool.h"

#include <sched.h>

#include <chrono>

namespace {

constexpr auto kSpin = std::chrono::microseconds(250);

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The cores this process may run on, which a shared machine may have narrowed.
int CoreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

template <class Pred>
bool QVRenderPool::SpinFor(Pred &&pred) {
  const auto end = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (pred()) return true;
      Pause();
    }
    if (std::chrono::steady_clock::now() >= end) return pred();
  }
}

QVRenderPool::QVRenderPool(int threads) {
  if (threads <= 0) threads = CoreCount();
  if (threads < 1) threads = 1;
  try {
    for (int i = 1; i < threads; ++i) m_workers.emplace_back([this] { Work(); });
  } catch (...) {
    // Fewer threads than asked for still render; none beyond the caller is fine too.
  }
}

QVRenderPool::~QVRenderPool() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread &t : m_workers) t.join();
}

// Pieces are handed out one at a time under the mutex: a piece is a block's worth of pixels, so the
// mutex is taken rarely next to the work.
bool QVRenderPool::RunPieces() {
  std::unique_lock<std::mutex> lock(m_mutex);
  bool ran = false;
  while (m_next < m_count) {
    ran = true;
    const int piece = m_next++;
    const std::function<void(int)> *fn = m_fn;
    ++m_running;
    lock.unlock();
    std::exception_ptr error;
    try {
      (*fn)(piece);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !m_error) m_error = error;
    // After a failure the remaining pieces are not started.
    if (error) m_next = m_count;
    if (--m_running == 0 && m_next >= m_count) {
      m_finished.store(true, std::memory_order_release);
      m_done.notify_all();
    }
  }
  return ran;
}

void QVRenderPool::Work() {
  uint64_t seen = 0;
  // Only a thread that had work spins: steps of a few pieces leave the others asleep.
  bool spin = false;
  for (;;) {
    const bool posted = spin && SpinFor([&] { return m_posted.load(std::memory_order_acquire) != seen; });
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      // A round the others finished before this thread came counts as seen.
      if (!m_stop && m_round != seen && m_next >= m_count) {
        seen = m_round;
        spin = false;
        if (posted) continue;
      }
      m_wake.wait(lock, [&] { return m_stop || (m_round != seen && m_next < m_count); });
      if (m_stop) return;
      seen = m_round;
    }
    spin = RunPieces();
  }
}

void QVRenderPool::For(int count, const std::function<void(int)> &fn) {
  if (count <= 0) return;
  if (m_workers.empty() || count == 1) {
    for (int i = 0; i < count; ++i) fn(i);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fn = &fn;
    m_count = count;
    m_next = 0;
    m_error = nullptr;
    ++m_round;
    m_finished.store(false, std::memory_order_relaxed);
    m_posted.store(m_round, std::memory_order_release);
  }
  m_wake.notify_all();
  RunPieces();
  SpinFor([&] { return m_finished.load(std::memory_order_acquire); });
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_running == 0 && m_next >= m_count; });
    error = m_error;
    m_error = nullptr;
    m_fn = nullptr;
    m_count = m_next = 0;
  }
  if (error) std::rethrow_exception(error);
}
