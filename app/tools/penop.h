// One pen gesture of one symmetry copy, turned into one vector stroke of the copy's scratch layer.
#pragma once

#include <cstdint>

#include "app/tools/snap.h"
#include "common/geometry/ucrect.h"
#include "core/vector/qvvec4sampling.h"

class CBrushControlParam;
class CPageView;
class QVDummyLayerManager;
class QVLayer;
class QVVectorV4Layer;
struct QVDPacket;
struct TOOL_EVENT;

// Filled once per press by the tool and handed unchanged to every copy.
struct PEN_STROKE_PARAM {
  QVLayer *targetLayer = nullptr;
  QVDummyLayerManager *scratch = nullptr;
  int direct = 0;
  int magnetDistance = 0;  // screen pixels
  int noSnap = 0;
  double samplingLevel = 0;
  int flickerStrength = 0;
  float inLength = 0, outLength = 0;  // 1/16 layer pixel
  unsigned headFlags = 0;
  int pressureWidth = 0;
  int sharpCorner = 0;
  PEN_HEAD_STRUCT *penHead = nullptr;
  float radius = 0;  // 1/16 layer pixel
  uint32_t color = 0;
  int samplingBySpeed = 0;
  int samplingViewScale = 0;
  int inOutBySpeed = 0;
  const CBrushControlParam *widthSelector = nullptr;
  const CBrushControlParam *rateSelector = nullptr;
  const CBrushControlParam *angleSelector = nullptr;
};

// The values StartSampling receives, kept for the tests and the benchmark.
struct PEN_SAMPLING_VALUES {
  float e = 0, g = 0, h = 0;
};

class CPenOp {
 public:
  static constexpr int kCopies = 12;
  static constexpr int32_t kNone = INT32_MIN;

  CPenOp();
  CPenOp(const CPenOp &) = delete;
  CPenOp &operator=(const CPenOp &) = delete;
  virtual ~CPenOp();

  void Start(TOOL_EVENT &event, const PEN_STROKE_PARAM &param, int copy, int shiftLine, int strokeBegin,
             UCRect *straightRect, QVVStroke **straightStroke);
  int Track(TOOL_EVENT &event, UCRect &a, UCRect &b, UCRect &c, int copy, int skipRepeats, int replay,
            int *restarted);
  int Finish(TOOL_EVENT &event, UCRect &a, UCRect &b, int copy);
  void ReplayCachedPoints(TOOL_EVENT &event, UCRect &a, UCRect &b, int copy, int keep);

  QVVec4Sampling &GetSampler() { return m_sampler; }
  CSnap &GetSnap() { return m_snap; }
  int GetSnapMode() const { return m_snapMode; }
  int IsFlickerOn() const { return m_flickerOn; }
  const PEN_SAMPLING_VALUES &GetSamplingValues() const { return m_values; }
  QVVectorV4Layer *GetScratchLayer() const { return m_scratch; }
  // Where this copy's previous stroke ended, for the next Shift line.
  UCPointD m_lastEnd;
  float m_lastEndAngle = 0, m_lastEndRate = 1, m_lastEndExtra = 0;
  // The layer of the last stroke that kept its end here; the raster brushes keep theirs here too.
  QVLayer *GetLastLayer() const { return m_target; }
  void SetLastEnd(QVLayer *layer, const UCPointD &page, float angle, float rate, float extra) {
    m_target = layer;
    m_lastEnd = page;
    m_lastEndAngle = angle;
    m_lastEndRate = rate;
    m_lastEndExtra = extra;
  }

 private:
  void Inputs(const QVDPacket &packet, float &size, float &angle, float &rate) const;
  // A page position of this copy in scratch-layer 1/16 pixels.
  UCPoint ToScratch(const UCPointD &page, int copy) const;
  int Send(const UCPoint &p, float size, float angle, float rate, int flag, UCRect &a, UCRect &b, UCRect &c);

  QVVec4Sampling m_sampler{1};
  CSnap m_snap;
  CPageView *m_view = nullptr;
  QVVectorV4Layer *m_scratch = nullptr;
  QVLayer *m_target = nullptr;
  int m_direct = 0;
  int m_flickerStrength = 0;
  int m_flickerOn = 0;
  UCPoint m_lastPoint{kNone, kNone};
  float m_lastSize = 1;
  UCPoint m_press;
  int m_countdown = 0;
  int m_snapMode = 0;
  int m_pressureWidth = 0;
  const CBrushControlParam *m_width = nullptr;
  const CBrushControlParam *m_rate = nullptr;
  const CBrushControlParam *m_angle = nullptr;
  int m_samples = 0;
  PEN_SAMPLING_VALUES m_values;
};

// The application's twelve copies; copy 0's snap is shared with the shape, selection and object tools.
void SetPenOps(CPenOp *const *pens);
CPenOp *GetPenOp(int copy);
CSnap *GetSharedSnap();
