// The page renderer's worker threads: the pieces of one step are shared out among them and the calling
// thread, which waits until every piece is done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QVRenderPool {
 public:
  // threads counts the calling thread; 0 or less: one per core.
  explicit QVRenderPool(int threads);
  ~QVRenderPool();
  QVRenderPool(const QVRenderPool &) = delete;
  QVRenderPool &operator=(const QVRenderPool &) = delete;

  int GetThreadCount() const { return static_cast<int>(m_workers.size()) + 1; }
  // fn(0) .. fn(count - 1), in any order and on any of the threads; the first exception thrown is thrown
  // here once all pieces have ended.
  void For(int count, const std::function<void(int)> &fn);

 private:
  void Work();
  // Whether this thread ran any piece.
  bool RunPieces();
  // Spins a short while for pred before the caller blocks: a thread woken from sleep starts late, and a
  // redraw's steps follow one another closely.
  template <class Pred>
  static bool SpinFor(Pred &&pred);

  std::vector<std::thread> m_workers;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  const std::function<void(int)> *m_fn = nullptr;
  int m_count = 0;
  int m_next = 0;
  int m_running = 0;
  uint64_t m_round = 0;
  // Copies of the round and of whether pieces remain, read without the mutex while spinning.
  std::atomic<uint64_t> m_posted{0};
  std::atomic<bool> m_finished{true};
  bool m_stop = false;
  std::exception_ptr m_error;
};
