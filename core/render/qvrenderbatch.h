// Kernel calls of several layers, queued per destination block and then made with each block's calls in
// the order queued, the blocks shared out among a pool's threads. A call reads and writes only the
// pixels of its destination block (and the blocks it reads), so the result is what making the calls one
// after another gives, while no thread waits at the end of each layer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QVRenderPool;
class UCVOffscreen;
class UCVOffscreenAutoLock;
class UCVOffscreenBlockPins;

class QVRenderBatch {
 public:
  explicit QVRenderBatch(QVRenderPool *pool);
  // Makes nothing more: queued calls are dropped, blocks given back and images unlocked.
  ~QVRenderBatch();
  QVRenderBatch(const QVRenderBatch &) = delete;
  QVRenderBatch &operator=(const QVRenderBatch &) = delete;

  // The one set of pins of an image, which stays locked (for writing if write is 1) until Run. All
  // gatherers share it: the memory manager's block lock is a flag, so two holders of a block would free
  // it at the first release.
  UCVOffscreenBlockPins &Pins(UCVOffscreen *image, int write);
  // Queues a call for the destination block holding pixel (x, y).
  void Add(int x, int y, std::function<void()> call);
  // Runs when the blocks held reach their share of the memory budget.
  void RunIfFull();
  // Makes every queued call, then gives the blocks back and unlocks the images. A call's exception
  // reaches the caller once the others have ended.
  void Run();
  // Drops what is queued, gives the blocks back and unlocks the images.
  void Release();

  struct Image;
  QVRenderPool *m_pool;
  std::vector<std::unique_ptr<Image>> m_images;
  std::vector<long long> m_keys;
  std::vector<std::vector<std::function<void()>>> m_calls;
  size_t m_limit = 0;
};
