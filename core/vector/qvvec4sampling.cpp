// Pen input sampling: the sample rings, the taper stage, control samples and pressure keys, the
// strokes that follow the pen, and straight strokes drawn without sampling.
#include "core/vector/qvvec4sampling.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4operation.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

UCPoint Pos(const QVVec4Sampling::Sample &s) { return UCPoint(s.x, s.y); }

void UniteInto(UCRect &into, const UCRect &r) { into.UnionRect(&r); }

// The owning stroke is read first because the curve is gone once the pool takes it back.
void DeleteCurve(QVVCurve *c) {
  QVVStroke *s = c->stroke;
  s->curves.Unlink(c);
  s->curves.GetPool()->Delete(c);
}

}  // namespace

// --- rings and the buffer ------------------------------------------------------------------------

template <int N>
void QVVec4SampleRing<N>::Reset() {
  // Logical indexes restart at 0 and each slot is overwritten, so resetting the largest ring costs
  // a pass over all 65536 samples.
  head = tail = first = end = reserved = 0;
  capacity = N;
  for (Sample &s : data) s = Sample{};
}

// One slot stays free, since head equal to tail means an empty ring. With N = 32 the 32nd push
// wraps tail onto head, so the oldest entry goes: first becomes 1, end is 32 and Count is 31.
template <int N>
void QVVec4SampleRing<N>::Push(const Sample &s) {
  data[tail] = s;
  ++end;
  tail = (tail + 1) % N;
  if (tail == head) {
    ++first;
    head = (head + 1) % N;
  }
}

template <int N>
void QVVec4SampleRing<N>::Drop(int k) {
  // Asking for more than the ring holds empties it, and zero or a negative count does nothing. The
  // samples that remain keep their logical indexes.
  if (k > end - first) k = end - first;
  if (k <= 0) return;
  head = (head + k) % N;
  first += k;
}

template <int N>
QVVec4Sampling::Sample *QVVec4SampleRing<N>::Get(int i) {
  if (i < first || i >= end) return nullptr;
  return &data[(head + (i - first)) % N];
}

// The member templates are defined in this source file, so a ring of another size needs its own
// instantiation here.
template struct QVVec4SampleRing<32>;
template struct QVVec4SampleRing<256>;
template struct QVVec4SampleRing<65536>;

QVVec4SamplingBuffer::QVVec4SamplingBuffer() = default;

QVVec4SamplingBuffer::~QVVec4SamplingBuffer() { delete raw; }

void QVVec4SamplingBuffer::PrepareArray() {
  if (raw) return;
  raw = new (std::nothrow) RawRing();
}

// The node pool is not touched: its nodes hang in the samplers' lists, which EmptyLists clears.
// The buffer also ends up inactive, so a caller that goes on drawing must set active again.
void QVVec4SamplingBuffer::Clear() {
  pending.Reset();
  window.Reset();
  flicker.Reset();
  if (raw) raw->Reset();
  taperOut.SetSize(0);
  curveQueue.SetSize(0);
  active = 0;
}

QVVec4SamplingBuffer QVVec4Sampling::s_SamplingBuffer;

void QVVec4Sampling::SampleNode::Init() {
  next = prev = nullptr;
  sample = Sample{0, 0, 1.0f, 0, 1.0f, 0, 0, 0};
  packetIndex = 0;
}

// --- construction and binding --------------------------------------------------------------------

QVVec4Sampling::QVVec4Sampling(int ownBuffer)
    : m_anchor{0, 0, 1.0f, 0, 1.0f, 0, 0, -1},
      m_buffer(ownBuffer ? new QVVec4SamplingBuffer : &s_SamplingBuffer),
      m_ownBuffer(ownBuffer ? 1 : 0) {
  // Both lists take their nodes from the buffer's pool, which is why the destructor empties them
  // through Clear before it deletes an owned buffer.
  m_taperList.Bind(&m_buffer->nodes);
  m_keyList.Bind(&m_buffer->nodes);
}

QVVec4Sampling::~QVVec4Sampling() {
  Clear();
  if (m_ownBuffer) delete m_buffer;
}

// Remembered strokes are later deleted through whichever store is bound at that time, so call
// Clear before binding a different store.
void QVVec4Sampling::BindStore(QVVec4DataBase *store, int feedbackStrokes, int shapeCorners) {
  m_dataBase = store;
  m_feedbackStrokes = feedbackStrokes;
  m_shapeCorners = shapeCorners;
}

void QVVec4Sampling::InitFlicker(int count) {
  m_flickerCount = count;
  m_buffer->flicker.Reset();
}

int QVVec4Sampling::IsSampling() const { return m_buffer->active; }

// The feedback strokes copy type, pen head, radius and color from m_sampled, so that stroke has to
// exist first.
QVVStroke *QVVec4Sampling::NewStroke() {
  return m_dataBase->AddStroke(m_sampled ? m_sampled->type : 0, m_sampled ? m_sampled->penHead : nullptr,
                               m_sampled ? m_sampled->penRadius : 0, m_sampled ? m_sampled->color : 0, nullptr);
}

// The pointer is taken by reference so that the member is null afterwards. With no store bound the
// stroke is merely forgotten.
void QVVec4Sampling::DeleteStroke(QVVStroke *&stroke) {
  if (!stroke) return;
  if (m_dataBase) m_dataBase->DeleteStroke(stroke);
  stroke = nullptr;
}

void QVVec4Sampling::EmptyStroke(QVVStroke *stroke, UCRect &rect) {
  if (!stroke) return;
  // The old bound is handed out before it is wiped, so the caller can repaint the area the stroke
  // covered. The stroke itself stays in the store, ready for new curves.
  UniteInto(rect, stroke->bound);
  stroke->DeleteAllCurve();
  stroke->bound.SetRectEmpty();
  stroke->maxHalfLineWidth = 0;
}

void QVVec4Sampling::EmptyLists() {
  m_taperList.RemoveAll();
  m_keyList.RemoveAll();
}

// --- one stroke ----------------------------------------------------------------------------------

int QVVec4Sampling::StartSampling(float minDistance, float inLength, float outLength, float pressureStep,
                                  float cornerTolerance, unsigned type, const PEN_HEAD_STRUCT *penHead,
                                  float penRadius, uint32_t color, int relativeDeviation, int countTaper,
                                  int endLength) {
  QVVec4SamplingBuffer &b = *m_buffer;
  // One stroke at a time per buffer: active blocks other samplers on a shared buffer, and
  // m_holdsBuffer records which sampler may feed and end the stroke.
  if (b.active || !m_dataBase) return 0;
  b.active = 1;
  m_holdsBuffer = 1;
  b.PrepareArray();

  m_minDistance = minDistance;
  m_inLength = inLength;
  m_outLength = outLength;
  m_pressureStep = pressureStep;
  m_cornerTolerance = cornerTolerance;
  // A stroke without width samples skips both the taper stage and the pressure keys.
  m_noWidth = (type & QVV_NO_LINESCALE) ? 1 : 0;
  m_interpolateAngle = (type & QVV_SCALE_ANGLE) ? 1 : 0;
  m_interpolateRatio = (type & QVV_SCALE_RATIO) ? 1 : 0;
  m_cornerShaping = (m_shapeCorners && (type & QVV_CORNER_BOUND)) ? 1 : 0;
  m_relativeDeviation = relativeDeviation;
  m_countTaper = countTaper;
  m_endLength = endLength;
  m_arcLength = 0;
  m_counter = 0;
  m_cornerPending = m_shortCorner = 0;
  m_inCount = m_outCount = 0;
  // In count mode a hundredth of each taper length also serves as a number of packets: 250 gives
  // 2, and anything below 100 gives 0.
  if (countTaper) {
    if (inLength != 0) m_inCount = static_cast<int>(inLength * 0.01f);
    if (outLength != 0) m_outCount = static_cast<int>(outLength * 0.01f);
  }
  if (b.raw) b.raw->Reset();
  // The flicker ring is left as it is here; InitFlicker and Clear are what reset it.
  b.pending.Reset();
  b.window.Reset();
  EmptyLists();

  QVVPenHead *head = penHead ? m_dataBase->GetSamePenHead(penHead) : nullptr;
  m_sampled = m_dataBase->AddStroke(type, head, penRadius, color, nullptr);
  // A negative index keeps MakePreSampleLine from trimming the preview until an anchor has been
  // set.
  m_anchor.index = -1;
  if (m_feedbackStrokes) {
    m_connect = NewStroke();
    m_preSample = NewStroke();
  }
  return 1;
}

int QVVec4Sampling::Sampling(int x, int y, float pressure, float angle, float ratio, int type, int packetIndex,
                             UCRect &curveRect, UCRect &feedbackRect, UCRect *extraRect) {
  QVVec4SamplingBuffer &b = *m_buffer;
  if (!b.active || !m_holdsBuffer) return 0;
  b.curveQueue.SetSize(0);
  m_curveRect.SetRectEmpty();
  m_preSampleRect.SetRectEmpty();
  m_eraseRect.SetRectEmpty();

  const UCPoint p(x, y);
  // Type 1 opens a drag and adds no length. Any other type adds the distance from m_lastPoint,
  // which StartSampling does not reset, so a drag that began with another type would start with a
  // jump from an old position.
  if (type == 1)
    m_current = p;
  else
    m_arcLength += static_cast<float>(QVMATH::PointDist(m_lastPoint, p));
  const Sample s{x, y, pressure, angle, ratio, m_arcLength, type, m_counter};
  m_lastPoint = p;
  if (b.raw) b.raw->Push(s);
  ++m_counter;

  int changed = 0;
  // The taper stage may hold a packet back and later release several at once, so everything below
  // works on the released samples and not on s.
  if (InOutSampling(s, packetIndex)) {
    QVVec4SampleRing<256> &run = b.pending;
    const int released = b.taperOut.GetSize();
    // With no minimum distance each released sample is passed on. The run keeps its newest sample,
    // so the next PresSampling call sees the pair of old and new. All pressure keys are stored
    // before the first NotSampling call.
    if (m_minDistance == 0) {
      for (int i = 0; i < released; ++i) {
        run.Push(b.taperOut[i]);
        PresSampling(run.first, run.end - 1);
        run.Drop(run.Count() - 1);
      }
      for (int i = 0; i < released; ++i) NotSampling(b.taperOut[i]);
      changed = released > 0;
    } else {
      for (int i = 0; i < released; ++i) {
        // This is a copy, so the type test below still sees the packet's own type after
        // PresSampling has turned the stored sample into a pressure key.
        const Sample r = b.taperOut[i];
        run.Push(r);
        // A run that never deviates is cut at 200 samples, which keeps it below the 255 the ring
        // can hold before it drops the oldest.
        if (run.Count() == 200) {
          PresSampling(run.first, run.end - 1);
          run.Drop(200);
          b.curveQueue.Add(r);
        } else {
          // The chosen sample lies strictly inside the run. It ends this stretch of pressure keys
          // and stays as the first sample of the next run.
          const int k = LineSampling();
          if (k != -1) {
            PresSampling(run.first, k);
            b.curveQueue.Add(*run.Get(k));
            run.Drop(k - run.first);
          }
        }
        // First, last and forced corner samples become control samples whatever their distance,
        // and the run starts again from them.
        if (r.type != 0) {
          PresSampling(run.first, run.end - 1);
          b.curveQueue.Add(r);
          run.Drop(run.Count() - 1);
        }
      }
      // Fitting waits until the whole batch is queued, so the pressure keys of all these samples
      // are already in m_keyList.
      for (int i = 0; i < b.curveQueue.GetSize(); ++i) CurveSampling(b.curveQueue[i]);
      changed = b.curveQueue.GetSize() > 0;
    }
  }
  if (m_feedbackStrokes) MakePreSampleLine(changed);
  // The end is reshaped only on the last packet and only when the stroke is longer than twice the
  // end length: with 100 it must exceed 200.
  if (type == 2 && 2.0f * m_endLength < s.length) ModifyEndShape();

  curveRect = m_curveRect;
  feedbackRect = m_eraseRect;
  // The preview area is reported separately only when it does not meet the erased area. Otherwise
  // it is merged into feedbackRect and *extraRect keeps the value the caller gave it.
  if (extraRect && !m_preSampleRect.IsIntersectRect(&m_eraseRect))
    *extraRect = m_preSampleRect;
  else
    UniteInto(feedbackRect, m_preSampleRect);
  return (!m_curveRect.IsRectEmpty() || !m_preSampleRect.IsRectEmpty() || !m_eraseRect.IsRectEmpty()) ? 1 : 0;
}

// Only the bounds of the removed feedback strokes are added to rect. A stroke that is kept stays
// remembered in m_sampled, and a later Clear deletes it from the store unless ProtectSampledStroke
// was called.
int QVVec4Sampling::EndSampling(UCRect &rect) {
  QVVec4SamplingBuffer &b = *m_buffer;
  if (!b.active || !m_holdsBuffer) return 0;
  b.active = 0;
  m_holdsBuffer = 0;
  if (m_feedbackStrokes) {
    // The loop runs over the addresses of the members so that DeleteStroke sets the members
    // themselves to null.
    for (QVVStroke **f : {&m_connect, &m_preSample}) {
      if (*f && (*f)->curves.GetCount()) UniteInto(rect, (*f)->bound);
      DeleteStroke(*f);
    }
  }
  if (m_sampled && m_sampled->curves.GetCount()) return 1;
  DeleteStroke(m_sampled);
  return 0;
}

void QVVec4Sampling::RestartSampling(UCRect &rect) {
  if (!m_holdsBuffer) return;
  m_arcLength = 0;
  m_counter = 0;
  m_cornerPending = m_shortCorner = 0;
  m_buffer->Clear();
  // Clear has just marked the buffer inactive, but this sampler still holds it and the same stroke
  // goes on with its settings unchanged.
  m_buffer->active = 1;
  EmptyLists();
  m_anchor.index = -1;
  EmptyStroke(m_sampled, rect);
  if (m_feedbackStrokes) {
    EmptyStroke(m_preSample, rect);
    EmptyStroke(m_connect, rect);
  }
}

void QVVec4Sampling::Clear() {
  if (m_dataBase) {
    DeleteStroke(m_connect);
    DeleteStroke(m_preSample);
    DeleteStroke(m_sampled);
    DeleteStroke(m_straight);
  }
  // A shared buffer another sampler is drawing with stays as it is.
  if (m_holdsBuffer || !m_buffer->active) m_buffer->Clear();
  m_holdsBuffer = 0;
  m_arcLength = 0;
  m_counter = 0;
  EmptyLists();
  // StartSampling returns 0 from here on until a store is bound again.
  m_dataBase = nullptr;
}

// Replaces the point and pressure by the mean of the newest m_flickerCount inputs. The ring stores
// the values as they came in, so the smoothing does not feed on its own results.
void QVVec4Sampling::FlickerReduction(UCPoint &point, float &pressure) {
  QVVec4SampleRing<32> &ring = m_buffer->flicker;
  Sample e{};
  e.x = point.x;
  e.y = point.y;
  e.pressure = pressure;
  ring.Push(e);
  const int n = m_flickerCount;
  if (n <= 0) return;
  int64_t sx = 0, sy = 0;
  float sp = 0;
  for (int i = 0; i < n; ++i) {
    if (ring.Count() > i) {
      const Sample &q = *ring.Get(ring.end - 1 - i);
      sx += q.x;
      sy += q.y;
      sp += q.pressure;
    } else {
      // With too few entries the oldest fills all remaining places. For a count of 3 and x values
      // 0 then 30, the sum is 30 + 0 + 0 and the result is 10.
      const Sample &q = *ring.Get(ring.first);
      sx += int64_t{q.x} * (n - i);
      sy += int64_t{q.y} * (n - i);
      sp += q.pressure * (n - i);
      break;
    }
  }
  point = UCPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
  pressure = sp / n;
}

// Adds a segment without tapers, control sample choice or fitting. With replace set, one curve is
// moved along: after points at x 0, 20, 40 it runs from 20 to 40. Only in that mode is rect
// written.
int QVVec4Sampling::AddDirect(int x, int y, float pressure, float angle, float ratio, int type, UCRect &rect,
                              int replace) {
  if (!m_buffer->active || !m_holdsBuffer) return 0;
  const UCPoint p(x, y);
  if (type == 1) {
    m_lastPoint = p;
    m_lastPressure = pressure;
    m_lastAngle = angle;
    m_lastRatio = ratio;
    return 0;
  }
  // A packet that does not move is ignored altogether, so its pressure, angle and ratio are not
  // remembered either.
  if (p == m_lastPoint) return 0;
  // A control point at the midpoint makes the quadratic curve a straight line. The shift rounds
  // down, so -3 becomes -2.
  const UCPoint M((m_lastPoint.x + x) >> 1, (m_lastPoint.y + y) >> 1);
  m_sampled->tailPoint = p;
  QVVCurve *c = replace ? m_sampled->curves.GetHead() : nullptr;
  if (c) {
    c->vertex = m_lastPoint;
    c->control = M;
    if (KeepsWidth() && c->lineScales.GetHead()) {
      c->lineScales.GetHead()->Setup(m_lastPressure, 0, m_lastAngle, m_lastRatio);
      c->lineScales.GetTail()->Setup(pressure, 1, angle, ratio);
    }
  } else {
    c = m_sampled->AddCurve(m_lastPoint, M);
    if (KeepsWidth()) {
      c->AddLineScale(m_lastPressure, 0, m_lastAngle, m_lastRatio);
      c->AddLineScale(pressure, 1, angle, ratio);
    }
  }
  if (replace) {
    m_sampled->RecalcRect();
    rect = m_sampled->bound;
  } else if (c->prev) {
    // The first curve has no joint before it and so gets no corner.
    c->AddCorner();
  }
  m_lastPressure = pressure;
  m_lastAngle = angle;
  m_lastRatio = ratio;
  m_lastPoint = p;
  return 1;
}

// Needs a bound store but no running stroke. Only the latest line is remembered in m_straight, so
// Clear deletes that one and leaves earlier ones in the store.
QVVStroke *QVVec4Sampling::DrawStraightLine(unsigned type, const PEN_HEAD_STRUCT *penHead, float penRadius,
                                            uint32_t color, const UCPoint &p0, float angle0, float ratio0,
                                            const UCPoint &p1, float angle1, float ratio1, UCRect &rect) {
  if (p0 == p1 || !m_dataBase) return nullptr;
  QVVPenHead *head = penHead ? m_dataBase->GetSamePenHead(penHead) : nullptr;
  m_straight = m_dataBase->AddStroke(type, head, penRadius, color, nullptr);
  QVVCurve *c = m_straight->AddCurve(p0, UCPoint((p0.x + p1.x) >> 1, (p0.y + p1.y) >> 1));
  m_straight->tailPoint = p1;
  if (!(type & QVV_NO_LINESCALE)) {
    c->AddLineScale(1.0f, 0, angle0, ratio0);
    c->AddLineScale(1.0f, 1, angle1, ratio1);
  }
  m_straight->RecalcRect();
  rect = m_straight->bound;
  return m_straight;
}

// --- the taper stage -----------------------------------------------------------------------------

void QVVec4Sampling::AppendNode(const Sample &s, int packetIndex) {
  SampleNode *n = m_taperList.AddTail();
  n->sample = s;
  n->packetIndex = packetIndex;
}

// The node goes back to the pool, so callers fetch its successor beforehand. SmoothInOut passes 0
// because it has already output a copy with changed pressure.
void QVVec4Sampling::ReleaseNode(SampleNode *node, int toOutput) {
  if (toOutput) m_buffer->taperOut.Add(node->sample);
  m_taperList.Unlink(node);
  m_buffer->nodes.Delete(node);
}

// In count mode the entry taper ends at the first held packet past m_inCount, but no later than
// m_inLength. For a length of 300 the count is 3, so if packet 4 lies at 80 the taper ends at 80.
float QVVec4Sampling::EntryEnd() const {
  float g = m_inLength;
  if (!m_countTaper) return g;
  for (SampleNode *n = m_taperList.GetHead(); n; n = n->next) {
    if (n->packetIndex > m_inCount) {
      g = n->sample.length;
      break;
    }
  }
  return g < m_inLength ? g : m_inLength;
}

// In count mode the walk goes back to the first packet before the last m_outCount ones. With a
// count of 2 and last packet 10, k is 8 and packet 7 gives the start, unless it lies farther back
// than m_outLength allows.
float QVVec4Sampling::ExitStart(const Sample &last) const {
  float start = last.length - m_outLength;
  if (start < 0) start = 0;
  if (!m_countTaper) return start;
  SampleNode *lastNode = m_taperList.GetTail();
  const int k = lastNode->packetIndex - m_outCount;
  if (k > 0) {
    for (SampleNode *n = lastNode; n; n = n->prev) {
      if (n->packetIndex < k) {
        const float bound = last.length - m_outLength;
        start = n->sample.length > bound ? n->sample.length : bound;
        break;
      }
    }
  }
  return start;
}

// The pressure of the first node at or beyond the length; 0 when none reaches it.
float QVVec4Sampling::PressureAt(float length) const {
  for (SampleNode *n = m_taperList.GetHead(); n; n = n->next)
    if (n->sample.length >= length) return n->sample.pressure;
  return 0;
}

// Holds samples until it is known whether a taper changes them, and returns 1 when taperOut has
// something for the later stages.
int QVVec4Sampling::InOutSampling(const Sample &s, int packetIndex) {
  UCTArray<Sample> &out = m_buffer->taperOut;
  out.SetSize(0);
  if (m_inLength + m_outLength == 0 || m_noWidth) {
    out.Add(s);
    return 1;
  }
  AppendNode(s, packetIndex);
  SampleNode *head = m_taperList.GetHead();
  if (s.type == 2) {
    // If the first sample is still held, nothing has been released and the entry taper is still to
    // be applied; otherwise only the exit is left to do.
    if (head->sample.type == 1) {
      if (m_inLength != 0 && m_outLength == 0)
        MakeInOutOnlyIn(s);
      else if (m_inLength == 0)
        MakeInOutOnlyOut(s);
      else
        MakeInOutBoth(s);
    } else if (m_outLength != 0) {
      MakeInOutOnlyOut(s);
    } else {
      while (SampleNode *n = m_taperList.GetHead()) ReleaseNode(n, 1);
    }
    return out.GetSize() > 0;
  }
  // Nothing leaves until the two tapers can no longer meet: with 300 and 100 the stroke must be
  // longer than 400, or in count mode have enough packets.
  if (!(m_inLength + m_outLength < s.length || (m_countTaper && packetIndex > m_inCount + m_outCount))) return 0;
  if (head->sample.type == 1 && m_inLength != 0) {
    const float g = EntryEnd();
    SmoothInOut(head, 0, g, 0, PressureAt(g), 0);
  }
  const float hold = s.length - m_outLength;
  while (SampleNode *n = m_taperList.GetHead()) {
    // One node before the possible exit start is kept, and the list never runs empty. With hold at
    // 350 and nodes at 330, 340 and 360, the first goes and 340 stays.
    if (!n->next || !(n->next->sample.length < hold)) break;
    ReleaseNode(n, 1);
  }
  return out.GetSize() > 0;
}

// Outputs the nodes from the given one up to L1 with pressure eased along a quarter sine. Between
// 0 and 1 the halfway value is 0.71 both ways: the entry climbs fast and levels off, and the exit
// mirrors it. The first node is output even if it lies beyond L1, and a zero span leaves pressures
// alone.
void QVVec4Sampling::SmoothInOut(SampleNode *node, float L0, float L1, float P0, float P1, int reverse) {
  const float span = L1 - L0;
  const float inv = span > 0 ? 1.0f / span : 0.0f;
  while (node) {
    SampleNode *next = node->next;
    Sample s = node->sample;
    if (span != 0) {
      const float m = (s.length - L0) * inv;
      if (m <= 0)
        s.pressure = P0;
      else if (m >= 1)
        s.pressure = P1;
      else if (!reverse)
        s.pressure = P0 + (P1 - P0) * std::sin(m * kHalfPi);
      else
        s.pressure = P1 + (P0 - P1) * std::sin((1 - m) * kHalfPi);
    }
    m_buffer->taperOut.Add(s);
    ReleaseNode(node, 0);
    if (!next || next->sample.length > L1) break;
    node = next;
  }
}

void QVVec4Sampling::MakeInOutOnlyIn(const Sample &last) {
  const float g = EntryEnd();
  if (last.length < g) {
    // The whole stroke lies in the entry taper: it ramps up to the pressure shortly before its end,
    // where the flicker average has not yet caught up with the pen lifting.
    SampleNode *n = m_taperList.GetTail();
    for (int i = 0; i < m_flickerCount && n->prev; ++i) n = n->prev;
    SmoothInOut(m_taperList.GetHead(), 0, last.length, 0, n->sample.pressure, 0);
    return;
  }
  SmoothInOut(m_taperList.GetHead(), 0, g, 0, PressureAt(g), 0);
  while (SampleNode *n = m_taperList.GetHead()) ReleaseNode(n, 1);
}

void QVVec4Sampling::MakeInOutOnlyOut(const Sample &last) {
  const float start = ExitStart(last);
  SampleNode *head = m_taperList.GetHead();
  // All that is held lies inside the exit taper, so the fall begins at the first held node with
  // its own pressure.
  if (head->sample.length >= start) {
    SmoothInOut(head, head->sample.length, last.length, head->sample.pressure, 0, 1);
    return;
  }
  // The pressure is looked up while the nodes are still in the list; those before the start then
  // leave unchanged.
  const float c = PressureAt(start);
  while (SampleNode *n = m_taperList.GetHead()) {
    if (!(n->sample.length < start)) break;
    ReleaseNode(n, 1);
  }
  if (m_taperList.GetHead()) SmoothInOut(m_taperList.GetHead(), start, last.length, c, 0, 1);
}

void QVVec4Sampling::MakeInOutBoth(const Sample &last) {
  const float both = m_inLength + m_outLength;
  float h, c;
  // The stroke is divided in the ratio of the two tapers. A long last packet can also stretch
  // them: with 64 and 64 and a final length of 160, each taper covers 80.
  if (!m_countTaper || both >= last.length) {
    h = c = m_inLength / both * last.length;
  } else {
    h = EntryEnd();
    c = ExitStart(last);
    // Tapers that overlap meet halfway: an entry end of 90 and an exit start of 70 both become 80.
    if (h > c) h = c = (h + c) * 0.5f;
  }
  // This must be read before SmoothInOut releases the nodes. When both tapers meet at one point,
  // the same pressure is the top of the rise and the start of the fall.
  float p = PressureAt(h);
  SmoothInOut(m_taperList.GetHead(), 0, h, 0, p, 0);
  if (h < c) {
    p = PressureAt(c);
    while (SampleNode *n = m_taperList.GetHead()) {
      if (!(n->sample.length < c)) break;
      ReleaseNode(n, 1);
    }
  }
  if (m_taperList.GetHead()) SmoothInOut(m_taperList.GetHead(), c, last.length, p, 0, 1);
}

// --- control samples and pressure keys -----------------------------------------------------------

int QVVec4Sampling::LineSampling() {
  // Looks for the sample at which the run bends away from the chord between its ends. The result
  // is a logical index into the ring, or -1 while the run may go on growing.
  QVVec4SampleRing<256> &run = m_buffer->pending;
  if (run.Count() < 2) return -1;
  const Sample P = *run.Get(run.first), Q = *run.Get(run.end - 1);
  const UCPoint p = Pos(P), q = Pos(Q);
  const double chord = QVMATH::PointDist(p, q);
  if (chord < m_minDistance) return -1;
  // Candidates must be more than twice the minimum distance from both ends. Squared, a minimum of
  // 8 gives 256, which is 16 units.
  const int64_t limit = static_cast<int64_t>(static_cast<double>(m_minDistance) * m_minDistance * 4.0);
  const int chordSq = QVMATH::PointSquareDist(p, q);
  // The scan runs over the whole run for every packet: distances and the triangle area are worked
  // out here, as PointSquareDist (saturated) and CalcTriangleArea do.
  auto squareDist = [](const Sample &a, const Sample &b) {
    const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
    const uint64_t d = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return d > 2147483647u ? int64_t{2147483647} : static_cast<int64_t>(d);
  };
  const double ux = static_cast<double>(Q.x) - P.x, uy = static_cast<double>(Q.y) - P.y;
  UCPoint next = q;
  // Scanning backwards from the newest sample makes the latest one that qualifies win.
  for (int i = run.end - 1; i > run.first; --i) {
    const Sample &R = *run.Get(i);
    const int64_t toP = squareDist(P, R);
    if (toP > limit && squareDist(Q, R) > limit) {
      // A sample farther from the start than the end is means that the pen has turned back, so no
      // deviation test is needed.
      if (toP > chordSq) return i;
      const double A = std::fabs(ux * (static_cast<double>(R.y) - P.y) - uy * (static_cast<double>(R.x) - P.x)) * 0.5;
      if (m_relativeDeviation) {
        // Twice the area divided by the chord is the height over it. Here the height must exceed
        // m_minDistance percent of the gap to the following sample: with 8 and a gap of 20, more
        // than 1.6.
        if (200 * A > m_minDistance * chord * QVMATH::PointDist(next, Pos(R))) return i;
      } else if (2 * A > m_minDistance * chord) {
        return i;
      }
    }
    next = Pos(R);
  }
  return -1;
}

// Appends the width keys for the samples start to end, both included, to m_keyList. The two ends
// are taken regardless of pressure, so a sample shared by two runs appears twice.
int QVVec4Sampling::PresSampling(int start, int end) {
  if (m_noWidth) return 0;
  QVVec4SampleRing<256> &run = m_buffer->pending;
  if (!run.Get(start) || !run.Get(end) || start > end) return 0;
  Sample key = *run.Get(start);
  float lastKeyLength = m_keyList.GetTail() ? m_keyList.GetTail()->sample.length : 0.0f;
  for (int i = start + 1; i <= end; ++i) {
    Sample &cur = *run.Get(i);
    Sample &prev = *run.Get(i - 1);
    // A key needs a large enough pressure change since the last key and must lie farther along the
    // stroke. With a step of 0.05 and pressures 0.50, 0.52, 0.56, the third qualifies and the
    // second is marked with it, so the change stays between those two.
    if (!(std::fabs(cur.pressure - key.pressure) >= m_pressureStep && cur.length > lastKeyLength)) continue;
    // Only ordinary samples are retyped; first, last and forced corner marks must survive for the
    // fitting.
    if (cur.type == 0) cur.type = 4;
    if (prev.type == 0 && prev.length > lastKeyLength) {
      if (cur.length > prev.length) {
        prev.type = 4;
      } else if (const Sample *before = run.Get(i - 2); before && prev.length - before->length > 1.0f) {
        // The pen stood still across the jump: the key before it moves back a little.
        prev.type = 4;
        // The sample before is more than 1 away, so the lengths still increase: with 90, 100, 100
        // the middle one becomes 99.
        prev.length -= 1.0f;
      }
    }
    key = cur;
    lastKeyLength = cur.length;
  }
  int any = 0;
  for (int j = start; j <= end; ++j) {
    const Sample &s = *run.Get(j);
    if (j != start && j != end && s.type != 4) continue;
    SampleNode *n = m_keyList.AddTail();
    n->sample = s;
    any = 1;
  }
  return any;
}

// Keeps the preview stroke in step with the raw packets: it cuts off what lies before the anchor,
// then adds one straight curve for the newest pair. Without the raw ring there is no preview.
void QVVec4Sampling::MakePreSampleLine(int changed) {
  QVVec4SamplingBuffer::RawRing *raw = m_buffer->raw;
  if (!raw || !m_preSample) return;
  if (changed && m_anchor.index >= 0 && raw->Count() > 0) {
    // Sample indexes count up by one per packet, so the difference is the number of samples before
    // the anchor: oldest 10 and anchor 25 drop 15.
    const int k = m_anchor.index - raw->Get(raw->first)->index;
    raw->Drop(k);
    float r = m_preSample->penRadius;
    if (m_preSample->penHead && m_preSample->penHead->kind != 0) r *= 1.5f;
    const int scaled = m_preSample->GetTypeFlag(QVV_SCALE_RADIUS);
    double l = 0, t = 0, rt = 0, b = 0;
    bool any = false;
    auto square = [&](const UCPoint &p, double h) {
      if (!any) {
        l = p.x - h, t = p.y - h, rt = p.x + h, b = p.y + h;
        any = true;
        return;
      }
      l = std::fmin(l, p.x - h), t = std::fmin(t, p.y - h);
      rt = std::fmax(rt, p.x + h), b = std::fmax(b, p.y + h);
    };
    for (int i = 1; i <= k; ++i) {
      QVVCurve *c = m_preSample->curves.GetHead();
      if (!c) break;
      const QVVLineScale *w0 = c->lineScales.GetHead(), *w1 = c->lineScales.GetTail();
      square(c->vertex, scaled && w0 ? r * w0->scale : r);
      // A curve starting at m_current stays and ends the loop early. The count k is in samples,
      // and a repeated position adds no curve, so there can be fewer curves than k.
      if (c->vertex == m_current) break;
      // Each curve's end is the next one's start, so only the last one needs its end added, and
      // that before the curve is deleted.
      if (i == k) square(c->GetNextPoint(), scaled && w1 ? r * w1->scale : r);
      DeleteCurve(c);
    }
    m_preSample->RecalcRect();
    if (any && rt - l > 0 && b - t > 0) {
      // The cast cuts off fractions, so the right and bottom edges get one more unit: 108.5
      // becomes 109.
      const UCRect e(static_cast<int>(l), static_cast<int>(t), static_cast<int>(rt) + 1, static_cast<int>(b) + 1);
      UniteInto(m_eraseRect, e);
    }
  }
  if (raw->Count() >= 2) {
    const Sample A = *raw->Get(raw->end - 2), B = *raw->Get(raw->end - 1);
    if (A.x == B.x && A.y == B.y) return;
    QVVCurve *c = m_preSample->AddCurve(Pos(A), UCPoint((A.x + B.x) >> 1, (A.y + B.y) >> 1));
    m_preSample->tailPoint = Pos(B);
    if (KeepsWidth()) {
      c->AddLineScale(A.pressure, 0, A.angle, A.ratio);
      c->AddLineScale(B.pressure, 1, B.angle, B.ratio);
    }
    // Just the new tail needs painting; the earlier preview curves have not changed.
    UniteInto(m_preSampleRect, m_preSample->RecalcTailRect());
  }
}
