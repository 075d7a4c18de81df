/*
 * Runs one half-size display kernel on a worker thread and publishes progress through an atomic
 * state. The owner passes buffers and rectangle to SetInfo, then calls Run, and afterwards either
 * waits for the thread or polls the state. The kernel is picked by destination depth and source
 * kind.
 */
#include "core/layers/qvbitmaprenderthread.h"

#include "core/layers/qvlayer.h"
#include "core/render/qvdisplaykernels.h"

QVBitmapRenderThread::QVBitmapRenderThread(int value, QVLayer *layer, int opacity, uint32_t *colours, int dstDepth,
                                           int srcKind, int dstStride, int srcStride)
    : m_value(value),
      m_layer(layer),
      m_opacity(opacity),
      m_colours(colours),
      m_dstDepth(dstDepth),
      m_srcKind(srcKind),
      m_dstStride(dstStride),
      m_srcStride(srcStride) {
  GetFileExportSection();
}

// The worker is joined here at the latest, so that it never outlives the members it reads.
QVBitmapRenderThread::~QVBitmapRenderThread() {
  if (IsCreateThread()) WaitForSignal();
}

UCCriticalSection &QVBitmapRenderThread::GetFileExportSection() {
  // Built once, on first use, and never deleted, so it stays valid while static objects are being
  // destroyed.
  static UCCriticalSection *section = [] {
    auto *s = new UCCriticalSection;
    s->Initialize();
    return s;
  }();
  return *section;
}

void QVBitmapRenderThread::SetInfo(RECT rect, BYTE *dst, BYTE *src) {
  m_rect = rect;
  m_dst = dst;
  m_src = src;
}

int QVBitmapRenderThread::Run() {
  // Set before the thread exists, because a quick worker could finish before CreateThread returns;
  // storing kRunning afterwards would overwrite kFinished and a polling owner would wait forever.
  m_state.store(kRunning, std::memory_order_release);
  if (CreateThread()) return 1;
  m_state.store(kMade, std::memory_order_release);
  return 0;
}

int QVBitmapRenderThread::RunThread(void *) {
  Render050();
  // The release store comes after the last pixel write and pairs with the acquire in GetState, so
  // an owner that reads kFinished also sees the finished pixels.
  m_state.store(kFinished, std::memory_order_release);
  return 1;
}

void QVBitmapRenderThread::Render050() {
  const RECT *r = &m_rect;
  const int32_t o = m_opacity, ds = m_dstStride, ss = m_srcStride;
  uint32_t *c = m_colours;
  // Combinations not listed draw nothing, yet the state still reaches kFinished. Kinds 1 and 2
  // read the colour table here, so it must not be null for them.
  if (m_dstDepth == 32) {
    switch (m_srcKind) {
      case 1:
        RenderRGB050_1bit(o, r, m_dst, m_src, ds, ss, c[0], 0);
        break;
      case 2:
        RenderRGB050_2bit(o, r, m_dst, m_src, ds, ss, c[0], c[1], 0);
        break;
      case 16:
        RenderRGB050_16bit(o, r, m_dst, m_src, ds, ss, c, 0);
        break;
      case 24:
        RenderRGB050_24bit(o, r, m_dst, m_src, ds, ss, 0);
        break;
      case 32:
        RenderRGB050_32bit(o, r, m_dst, m_src, ds, ss, 0, static_cast<int32_t>(m_layer ? m_layer->GetBlendMode() : 0));
        break;
      default:
        break;
    }
  } else if (m_dstDepth == 16) {
    switch (m_srcKind) {
      case 1:
        RenderGRAY050_1bit(o, r, m_dst, m_src, ds, ss, c[0], 0);
        break;
      case 2:
        RenderGRAY050_2bit(o, r, m_dst, m_src, ds, ss, c[0], c[1], 0);
        break;
      case 16:
        RenderGRAY050_16bit(o, r, m_dst, m_src, ds, ss, c, 0);
        break;
      case 24:
        RenderGRAY050_24bit(o, r, m_dst, m_src, ds, ss, 0);
        break;
      case 32:
        RenderGRAY050_32bit(o, r, m_dst, m_src, ds, ss, 0);
        break;
      default:
        break;
    }
  }
}
