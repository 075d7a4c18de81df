#include "core/render/qvrenderbatch.h"

#include <algorithm>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/render/qvrenderpool.h"

struct QVRenderBatch::Image {
  explicit Image(UCVOffscreen *i) : image(i), pins(i) {}
  UCVOffscreen *image;
  // Declared before the pins: the pins give their blocks back before the image is unlocked.
  std::vector<std::unique_ptr<UCVOffscreenAutoLock>> locks;
  UCVOffscreenBlockPins pins;
  int write = -1;
};

QVRenderBatch::QVRenderBatch(QVRenderPool *pool) : m_pool(pool) {}

QVRenderBatch::~QVRenderBatch() { Release(); }

UCVOffscreenBlockPins &QVRenderBatch::Pins(UCVOffscreen *image, int write) {
  Image *found = nullptr;
  for (const auto &i : m_images)
    if (i->image == image) found = i.get();
  if (!found) {
    m_images.push_back(std::make_unique<Image>(image));
    found = m_images.back().get();
    if (m_limit == 0) {
      // A quarter of the budget: a block's whole layer stack stays held until the block is drawn.
      const UCVirtualMemory *memory = image->GetVirtualMemory();
      const size_t quarter = memory ? memory->GetPhysicalMemorySize() / 4 : 0;
      m_limit = quarter > 0 ? quarter : (32u << 20);
    }
  }
  if (write > found->write) {
    // The cursor starts outside the image, so every block the pins give is locked by the pins alone.
    found->locks.push_back(std::make_unique<UCVOffscreenAutoLock>(image, write));
    found->write = write;
  }
  return found->pins;
}

void QVRenderBatch::Add(int x, int y, std::function<void()> call) {
  const long long key = (static_cast<long long>(y >> 8) << 32) | static_cast<unsigned>(x >> 8);
  size_t slot = 0;
  while (slot < m_keys.size() && m_keys[slot] != key) ++slot;
  if (slot == m_keys.size()) {
    m_keys.push_back(key);
    m_calls.emplace_back();
  }
  m_calls[slot].push_back(std::move(call));
}

void QVRenderBatch::RunIfFull() {
  size_t held = 0;
  for (const auto &i : m_images) held += i->pins.GetHeldBytes();
  if (held >= m_limit) Run();
}

void QVRenderBatch::Run() {
  struct Done {
    QVRenderBatch *batch;
    ~Done() { batch->Release(); }
  } done{this};
  // Blocks with the most calls first, so that the threads end together rather than one waiting for the
  // last long block.
  const int n = static_cast<int>(m_calls.size());
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return m_calls[size_t(a)].size() > m_calls[size_t(b)].size(); });
  const auto block = [this, &order](int i) {
    for (const std::function<void()> &call : m_calls[size_t(order[size_t(i)])]) call();
  };
  if (m_pool && n > 1)
    m_pool->For(n, block);
  else
    for (int i = 0; i < n; ++i) block(i);
}

void QVRenderBatch::Release() {
  m_keys.clear();
  m_calls.clear();
  for (auto &i : m_images) i->pins.Release();
  // Unlocked in the reverse order of locking, so that each nested lock puts back the cursor before it.
  while (!m_images.empty()) {
    Image &i = *m_images.back();
    while (!i.locks.empty()) i.locks.pop_back();
    m_images.pop_back();
  }
}
