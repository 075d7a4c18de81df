// Turns the pen packets of one drag into a stroke of a vector store while the user draws: flicker
// reduction, entry and exit tapers, the choice of control samples and pressure keys, the fitting of
// quadratic curves with width samples and corners, and strokes that show the not yet fitted part.
// Samplers run on the thread that handles pen input.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "core/vector/qvvec4database.h"

class QVLineSegment;
class QVVec4SamplingBuffer;

class QVVec4Sampling {
 public:
  struct Sample {
    int32_t x, y;
    float pressure;
    float angle;
    float ratio;
    float length;  // arc length of the polyline of the stroke's samples up to this one
    int32_t type;  // 0 ordinary, 1 first, 2 last, 4 pressure key, 5 forced corner
    int32_t index;
  };
  struct SampleNode {
    SampleNode *next;
    SampleNode *prev;
    Sample sample;
    int32_t packetIndex;
    void Init();
    void Release() {}
  };
  using NodePool = UCTListMemory<SampleNode, 128, 7>;
  using NodeList = UCTWList<SampleNode, 128, 7>;

  // Without a buffer of its own the sampler shares one with every other such sampler, and only one
  // of them samples at a time.
  explicit QVVec4Sampling(int ownBuffer);
  QVVec4Sampling(const QVVec4Sampling &) = delete;
  QVVec4Sampling &operator=(const QVVec4Sampling &) = delete;
  virtual ~QVVec4Sampling();

  // The layer kind lives above this library: its store is taken where it is known.
  template <class Layer>
  void SetLayer(Layer *layer, int feedbackStrokes, int shapeCorners) {
    BindStore(layer ? layer->GetDataBase() : nullptr, feedbackStrokes, shapeCorners);
  }
  void BindStore(QVVec4DataBase *store, int feedbackStrokes, int shapeCorners);
  void InitFlicker(int count);
  int IsSampling() const;

  // 0 while the buffer samples already.
  int StartSampling(float minDistance, float inLength, float outLength, float pressureStep, float cornerTolerance,
                    unsigned type, const PEN_HEAD_STRUCT *penHead, float penRadius, uint32_t color,
                    int relativeDeviation, int countTaper, int endLength);
  // 1 when something is to be redrawn.
  int Sampling(int x, int y, float pressure, float angle, float ratio, int type, int packetIndex, UCRect &curveRect,
               UCRect &feedbackRect, UCRect *extraRect);
  // 1 when the stroke has curves and stays in the store.
  int EndSampling(UCRect &rect);
  void RestartSampling(UCRect &rect);
  void FlickerReduction(UCPoint &point, float &pressure);
  int AddDirect(int x, int y, float pressure, float angle, float ratio, int type, UCRect &rect, int replace);
  QVVStroke *DrawStraightLine(unsigned type, const PEN_HEAD_STRUCT *penHead, float penRadius, uint32_t color,
                              const UCPoint &p0, float angle0, float ratio0, const UCPoint &p1, float angle1,
                              float ratio1, UCRect &rect);
  // Deletes the strokes still remembered from the store and forgets the layer.
  void Clear();

  QVVStroke *GetSampledStroke() const { return m_sampled; }
  QVVStroke *GetPreSampleStroke() const { return m_preSample; }
  QVVStroke *GetConnectStroke() const { return m_connect; }
  QVVStroke *GetStraightStroke() const { return m_straight; }
  void ProtectSampledStroke() { m_sampled = nullptr; }

 protected:
  int InOutSampling(const Sample &s, int packetIndex);
  void SmoothInOut(SampleNode *node, float L0, float L1, float P0, float P1, int reverse);
  void MakeInOutOnlyIn(const Sample &last);
  void MakeInOutOnlyOut(const Sample &last);
  void MakeInOutBoth(const Sample &last);
  int LineSampling();
  int PresSampling(int start, int end);
  void MakePreSampleLine(int changed);

  void CurveSampling(Sample s);
  void NotSampling(Sample s);
  int IsSharpCorner(const Sample &a, const Sample &b, const Sample &c) const;
  void CreateBezierCurve(const Sample &start, const Sample *middle, const Sample &end, int closed);
  void SetCurvePres(QVLineSegment *segment, QVVCurve *curve, float startLength, float endLength, int consume);
  void ClearConnectCurve();
  void MakeConnectLine(const Sample &a, const Sample &b);
  void MakeConnectCurve(const Sample &a, const Sample &b, const Sample &c);
  void ModifyEndShape();

 private:
  int KeepsWidth() const { return !m_noWidth; }
  QVVStroke *NewStroke();
  void DeleteStroke(QVVStroke *&stroke);
  void EmptyStroke(QVVStroke *stroke, UCRect &rect);
  void EmptyLists();
  void AppendNode(const Sample &s, int packetIndex);
  void ReleaseNode(SampleNode *node, int toOutput);
  float EntryEnd() const;
  float ExitStart(const Sample &last) const;
  float PressureAt(float length) const;

  QVVec4DataBase *m_dataBase = nullptr;
  QVVStroke *m_sampled = nullptr;
  Sample m_anchor;
  QVVStroke *m_preSample = nullptr;
  QVVStroke *m_connect = nullptr;
  QVVStroke *m_straight = nullptr;
  float m_minDistance = 0, m_pressureStep = 0, m_inLength = 0, m_outLength = 0, m_cornerTolerance = 0;
  int32_t m_noWidth = 0, m_interpolateAngle = 0, m_interpolateRatio = 0, m_cornerShaping = 0;
  int32_t m_feedbackStrokes = 0, m_shapeCorners = 0;
  int32_t m_relativeDeviation = 0, m_countTaper = 0, m_inCount = 0, m_outCount = 0, m_endLength = 0;
  UCPoint m_lastPoint;
  float m_lastPressure = 1.0f, m_lastAngle = 0, m_lastRatio = 1.0f;
  float m_arcLength = 0;
  int32_t m_counter = 0;
  UCRect m_curveRect, m_preSampleRect, m_eraseRect;
  UCPoint m_current;
  int32_t m_cornerPending = 0, m_shortCorner = 0, m_flickerCount = 0;
  QVVec4SamplingBuffer *m_buffer;
  int32_t m_ownBuffer;
  // This sampler opened the stroke the buffer holds: a shared buffer's state belongs to one sampler.
  int32_t m_holdsBuffer = 0;
  NodeList m_taperList;
  NodeList m_keyList;

  static QVVec4SamplingBuffer s_SamplingBuffer;
};

// A ring of samples with logical indexes; it holds at most N - 1 of them.
template <int N>
struct QVVec4SampleRing {
  using Sample = QVVec4Sampling::Sample;
  int32_t head = 0, tail = 0, first = 0, end = 0, capacity = N, reserved = 0;
  Sample data[N] = {};

  void Reset();
  void Push(const Sample &s);
  void Drop(int k);
  // Null outside first .. end - 1.
  Sample *Get(int i);
  int Count() const { return end - first; }
};

class QVVec4SamplingBuffer {
 public:
  using RawRing = QVVec4SampleRing<65536>;

  QVVec4SamplingBuffer();
  QVVec4SamplingBuffer(const QVVec4SamplingBuffer &) = delete;
  QVVec4SamplingBuffer &operator=(const QVVec4SamplingBuffer &) = delete;
  virtual ~QVVec4SamplingBuffer();

  // Made once and kept for the buffer's life; without memory the buffer stays without one.
  void PrepareArray();
  void Clear();

  int32_t active = 0;
  RawRing *raw = nullptr;
  QVVec4SampleRing<256> pending;
  QVVec4SampleRing<256> window;
  QVVec4SampleRing<32> flicker;
  QVVec4Sampling::NodePool nodes;
  UCTArray<QVVec4Sampling::Sample> taperOut;
  UCTArray<QVVec4Sampling::Sample> curveQueue;
};
