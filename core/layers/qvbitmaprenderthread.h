// Renders one rectangle of a layer image at half size through the display kernels on a worker thread.
// The owner keeps both buffers locked and untouched until the state reads 2.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/thread/uccriticalsection.h"
#include "common/thread/ucthread.h"
#include "platform/ulw/ulwtypes.h"

class QVLayer;

class QVBitmapRenderThread : public UCThread {
 public:
  // States.
  enum : int32_t { kMade = 0, kRunning = 1, kFinished = 2 };

  QVBitmapRenderThread(int value, QVLayer *layer, int opacity, uint32_t *colours, int dstDepth, int srcKind,
                       int dstStride, int srcStride);
  QVBitmapRenderThread(const QVBitmapRenderThread &) = delete;
  QVBitmapRenderThread &operator=(const QVBitmapRenderThread &) = delete;
  ~QVBitmapRenderThread() override;

  void SetInfo(RECT rect, BYTE *dst, BYTE *src);
  // Starts the worker; 0 when no thread could be made (the state is then back at 0).
  int Run();
  int32_t GetState() const { return m_state.load(std::memory_order_acquire); }
  int GetValue() const { return m_value; }

  // For owners that serialise their work with these threads; the threads do not enter it.
  static UCCriticalSection &GetFileExportSection();

 protected:
  int RunThread(void *param) override;
  void Render050();

 private:
  int32_t m_value;
  QVLayer *m_layer;
  int32_t m_opacity;
  RECT m_rect{0, 0, 0, 0};
  uint32_t *m_colours;
  int32_t m_dstDepth;
  int32_t m_srcKind;
  BYTE *m_dst = nullptr;
  BYTE *m_src = nullptr;
  int32_t m_dstStride;
  int32_t m_srcStride;
  std::atomic<int32_t> m_state{kMade};
};
