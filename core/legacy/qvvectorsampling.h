// Turns the samples of one pen stroke of the older vector engine into quadratic segments with their
// pressure samples: a taper in and out, stroke-point selection by a band around the chord, pressure
// thinning, pressure alignment to the stroke points and curve fitting with corners.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/legacy/qvvectorbase.h"
#include "core/legacy/qvvectordata.h"

// Marks a stroke's last sample in the index field.
inline constexpr int32_t QVVSAMPLE_LAST_INDEX = 2147483647;

struct _VSTROKELIST {
  _VSTROKE stroke;
  int32_t prev, next, recycle;
};

struct _VPRESLIST {
  _VVPRESSURE pres;
  int32_t prev, next, recycle;
};

// One cached segment: its two end samples, its extent and an ID.
struct _VSMPCASH {
  _VSTROKE point[2];
  tagRECT extent;
  int32_t id;
  int32_t next, prev, recycle;
};

// A linked list over a pool whose node 0 is never used: 0 means none, the first node's previous link
// and the last node's next link name the node itself, freed nodes are recycled.
template <class Node>
class QVVSampleList {
 public:
  // Back to one (unused) node, nothing linked or free; memory is kept.
  void Reset();
  // Room for at least n nodes, in steps of 256; the first call also resets.
  void Realloc(int n);
  int GetHead() const { return m_head; }
  int GetTail() const { return m_tail; }
  int GetFreeHead() const { return m_free; }
  int GetCount() const { return static_cast<int>(m_nodes.size()); }
  Node &At(int i) { return m_nodes[static_cast<size_t>(i)]; }
  const Node &At(int i) const { return m_nodes[static_cast<size_t>(i)]; }
  int Next(int i) const { return At(i).next == i ? 0 : At(i).next; }
  int Prev(int i) const { return At(i).prev == i ? 0 : At(i).prev; }
  // A zero-filled node, unlinked: from the free list, else a new one.
  int New();
  void LinkTail(int i);
  // Links i after `after` (0: as the head).
  void LinkAfter(int i, int after);
  void Del(int i);

 private:
  std::vector<Node> m_nodes;
  int m_head = 0;
  int m_tail = 0;
  int m_free = 0;
};

// A ring of waiting samples; putting into a full ring drops the oldest.
template <int Capacity>
struct QVVSampleRing {
  int read = 0;
  int write = 0;
  int taken = 0;
  int put = 0;
  std::array<_VSTROKE, Capacity> strokes{};

  void Clear() {
    read = write = taken = put = 0;
    strokes.fill(_VSTROKE{});
  }
  int Waiting() const { return put - taken; }
  void Put(const _VSTROKE &s);
  void Take(int n);
  // k from 0, the oldest waiting sample.
  _VSTROKE &At(int k) { return strokes[static_cast<size_t>((read + k) % Capacity)]; }
  const _VSTROKE &At(int k) const { return strokes[static_cast<size_t>((read + k) % Capacity)]; }
};

class QVVectorSampling : public QVVectorBase {
 public:
  QVVectorSampling() = default;
  QVVectorSampling(const QVVectorSampling &) = default;
  QVVectorSampling &operator=(const QVVectorSampling &) = default;
  ~QVVectorSampling() override { Release(); }

  void Init();
  // 0 when a stroke is open already or the object is not initialized.
  int StartSampling(float lineTolerance, float taperIn, float taperOut, float presTolerance, float cornerTolerance);
  // One live pen sample; the number of curves it completed.
  int Sampling(int x, int y, float scale, float direct, float flat, int index, int endKind);
  // The stroke point count, 0 when no stroke was open.
  int EndSampling();
  void Cleanup();
  void Release();
  int IsActive() const { return m_active; }

  // The samples the taper lets out for this one, in the output sample table.
  int InOutSampling(const _VSTROKE &s);
  int AddPresList(const _VVPRESSURE &p);
  // Gives the pressure list a node at the distance of every sample.
  void PresStrokeSync(const _VSTROKE *samples, int n);
  int CurveSampling(const _VSTROKE *samples, int n);
  int LineSampling(float tolerance);
  int PresSampling(float tolerance, int first, int last);
  void FlickerReduction(int x, int y, float scale, int &outX, int &outY, float &outScale, int n);
  int IsSharpCorner(const _VSTROKE &s0, const _VSTROKE &s1, const _VSTROKE &s2) const;
  void MakeTempCurve(const _VSTROKE &s0, const _VSTROKE &s1, const _VSTROKE &s2);
  void MakeTempLine(const _VSTROKE &s0, const _VSTROKE &s1);

  // Growing: room for at least n entries, in steps of 256.
  void ReallocStroke(int n) { Reserve(m_strokes, n); }
  void ReallocCurve(int n) { Reserve(m_curves, n); }
  void ReallocTmpStroke(int n) { Reserve(m_out, n); }
  void ReallocCurveBuf(int n) { Reserve(m_curveBuf, n); }
  void ReallocPres(int n) { Reserve(m_pres, n); }
  void ReallocCash(int n) { m_cash.Realloc(n); }
  void ReallocInOutBuf(int n) { m_inOut.Realloc(n); }
  void ReallocPresList(int n) { m_presList.Realloc(n); }
  void InitFlicker() { m_flicker.Clear(); }

  // The cache list.
  int NewCash() { return m_cash.New(); }
  int AddCash(const _VSMPCASH &record);
  int InsCash(int node, const _VSMPCASH &record);
  void DelCash(int node) { m_cash.Del(node); }
  int GetCashHead() const { return m_cash.GetHead(); }
  int GetCashTail() const { return m_cash.GetTail(); }
  void ClrCash(int i);
  void SetCashID(int i, int32_t id) { m_cash.At(i).id = id; }
  int32_t GetCashID(int i) const { return m_cash.At(i).id; }
  void SetCashExtent(int i, const tagRECT &r) { m_cash.At(i).extent = r; }
  const tagRECT &GetCashExtent(int i) const { return m_cash.At(i).extent; }
  void SetCashPoint(int i, const tagPOINT &p0, const tagPOINT &p1);
  void GetCashPoint(int i, tagPOINT &p0, tagPOINT &p1) const;
  void SetCashScale(int i, float s0, float s1) { SetPair(i, &_VSTROKE::scale, s0, s1); }
  void GetCashScale(int i, float &s0, float &s1) const { GetPair(i, &_VSTROKE::scale, s0, s1); }
  void SetCashDirect(int i, float d0, float d1) { SetPair(i, &_VSTROKE::direct, d0, d1); }
  void GetCashDirect(int i, float &d0, float &d1) const { GetPair(i, &_VSTROKE::direct, d0, d1); }
  void SetCashFlat(int i, float f0, float f1) { SetPair(i, &_VSTROKE::flat, f0, f1); }
  void GetCashFlat(int i, float &f0, float &f1) const { GetPair(i, &_VSTROKE::flat, f0, f1); }
  void SetCashDistance(int i, float d0, float d1) { SetPair(i, &_VSTROKE::distance, d0, d1); }
  void GetCashDistance(int i, float &d0, float &d1) const { GetPair(i, &_VSTROKE::distance, d0, d1); }
  int GetCashLinkNext(int i) const { return m_cash.At(i).next; }
  int GetCashLinkPrev(int i) const { return m_cash.At(i).prev; }
  int GetCashRecycle(int i) const { return m_cash.At(i).recycle; }
  void SetCashLinkNext(int i, int32_t v) { m_cash.At(i).next = v; }
  void SetCashLinkPrev(int i, int32_t v) { m_cash.At(i).prev = v; }
  void SetCashRecycle(int i, int32_t v) { m_cash.At(i).recycle = v; }

  // The taper list.
  int AddInOutBuf(const _VSTROKE &s);
  int NewInOutBuf() { return m_inOut.New(); }
  void AddLinkInOutBuf(int node) { m_inOut.LinkTail(node); }
  void DelInOutBuf(int node) { m_inOut.Del(node); }
  int GetInOutBufHead() const { return m_inOut.GetHead(); }
  const _VSTROKE &GetInOutBufStroke(int i) const { return m_inOut.At(i).stroke; }
  void SetInOutBufStroke(int i, const _VSTROKE &s) { m_inOut.At(i).stroke = s; }
  void ClrInOutBuf(int i) { m_inOut.At(i) = _VSTROKELIST{}; }
  int GetInOutBufLinkPrev(int i) const { return m_inOut.At(i).prev; }
  int GetInOutBufLinkNext(int i) const { return m_inOut.At(i).next; }
  int GetInOutBufRecycle(int i) const { return m_inOut.At(i).recycle; }
  void SetInOutBufLinkPrev(int i, int32_t v) { m_inOut.At(i).prev = v; }
  void SetInOutBufLinkNext(int i, int32_t v) { m_inOut.At(i).next = v; }
  void SetInOutBufRecycle(int i, int32_t v) { m_inOut.At(i).recycle = v; }
  // The scale at distance t, a node made there when none lies at it.
  float InsertInOut(float t);
  // Tapers the nodes from `node` on up to distance b into the output, then deletes them.
  void SmoothInOut(int node, float a, float b, float c, float d, int in);

  // The pressure list.
  int NewPresList() { return m_presList.New(); }
  void AddLinkPresList(int node) { m_presList.LinkTail(node); }
  void InsertLinkPresList(int node, int after) { m_presList.LinkAfter(node, after); }
  void DelPresList(int node) { m_presList.Del(node); }
  int GetPresListHead() const { return m_presList.GetHead(); }
  int GetPresListNext(int i) const { return m_presList.Next(i); }
  const _VVPRESSURE &GetPresListPres(int i) const { return m_presList.At(i).pres; }
  void SetPresListPres(int i, const _VVPRESSURE &p) { m_presList.At(i).pres = p; }
  void ClrPresList(int i) { m_presList.At(i) = _VPRESLIST{}; }
  int GetPresListLinkPrev(int i) const { return m_presList.At(i).prev; }
  int GetPresListLinkNext(int i) const { return m_presList.At(i).next; }
  int GetPresListRecycle(int i) const { return m_presList.At(i).recycle; }
  void SetPresListLinkPrev(int i, int32_t v) { m_presList.At(i).prev = v; }
  void SetPresListLinkNext(int i, int32_t v) { m_presList.At(i).next = v; }
  void SetPresListRecycle(int i, int32_t v) { m_presList.At(i).recycle = v; }

  // Segments.
  void CreateBezierCurve(const _VSTROKE &s0, const _VSTROKE &s1, const _VSTROKE &s2);
  void CreateBezierLine(const _VSTROKE &s0, const _VSTROKE &s1);
  void SetCurvePres(_VCURVE &curve, float a, float b);
  void SetTempCurvePres(float length, float a, float b);
  void AddTempPres(const _VVPRESSURE &p);

  // Tables.
  void AddStroke(const _VSTROKE &s);
  void AddStroke(const _VSTROKE *s, int n);
  void AddTmpStroke(const _VSTROKE &s) { m_out.push_back(s); }
  void AddPres(const _VVPRESSURE &p) { m_pres.push_back(p); }
  void AddCurve(const _VCURVE &c) { m_curves.push_back(c); }
  void AddCurveBuf(const _VCURVE &c) { m_curveBuf.push_back(c); }
  void AddCurveBuf(const _VCURVE *c, int n) { m_curveBuf.insert(m_curveBuf.end(), c, c + n); }
  int GetStrokeCount() const { return static_cast<int>(m_strokes.size()); }
  int GetCurveCount() const { return static_cast<int>(m_curves.size()); }
  int GetTmpStrokeCount() const { return static_cast<int>(m_out.size()); }
  int GetCurveBufCount() const { return static_cast<int>(m_curveBuf.size()); }
  int GetPresCount() const { return static_cast<int>(m_pres.size()); }
  const _VSTROKE &GetStroke(int i) const { return m_strokes[static_cast<size_t>(i)]; }
  const _VCURVE &GetCurve(int i) const { return m_curves[static_cast<size_t>(i)]; }
  const _VSTROKE &GetTmpStroke(int i) const { return m_out[static_cast<size_t>(i)]; }
  const _VCURVE &GetCurveBuf(int i) const { return m_curveBuf[static_cast<size_t>(i)]; }
  // Null when the table holds nothing.
  const _VSTROKE *LockStroke() const { return m_strokes.empty() ? nullptr : m_strokes.data(); }
  const _VCURVE *LockCurve() const { return m_curves.empty() ? nullptr : m_curves.data(); }
  const _VCURVE *LockCurveBuf() const { return m_curveBuf.empty() ? nullptr : m_curveBuf.data(); }
  const _VVPRESSURE *LockPres() const { return m_pres.empty() ? nullptr : m_pres.data(); }
  // The tables stay where they are while nothing is added, so unlocking has nothing to do.
  void UnlockStroke() const {}
  void UnlockCurve() const {}
  void UnlockCurveBuf() const {}
  void UnlockPres() const {}
  const _VCURVE &GetTempCurve() const { return m_tempCurve; }
  const _VVPRESSURE *GetTempPresAdr() const { return m_tempPres.data(); }
  int GetTempPresCount() const { return m_tempPresCount; }

 private:
  template <class T>
  static void Reserve(std::vector<T> &v, int n) {
    if (n > 0 && v.capacity() < static_cast<size_t>(n)) v.reserve((static_cast<size_t>(n) + 255) / 256 * 256);
  }
  template <class F>
  void SetPair(int i, F _VSTROKE::*field, float v0, float v1) {
    m_cash.At(i).point[0].*field = v0;
    m_cash.At(i).point[1].*field = v1;
  }
  template <class F>
  void GetPair(int i, F _VSTROKE::*field, float &v0, float &v1) const {
    v0 = m_cash.At(i).point[0].*field;
    v1 = m_cash.At(i).point[1].*field;
  }
  // Appends the node's sample to the output and deletes it.
  void ReleaseInOut(int node);
  void ResetTables();
  // Walks the pressure list over a ... b, handing each sample at its position 0 ... length on; the last
  // node read at or before b.
  template <class Out>
  int WalkPres(float length, float a, float b, Out out) const;
  static _VVPRESSURE Between(const _VVPRESSURE &p, const _VVPRESSURE &q, float at);

  int m_init = 0;
  int m_active = 0;
  float m_lineTolerance = 0;
  float m_presTolerance = 0;
  float m_taperIn = 0;
  float m_taperOut = 0;
  float m_length = 0;
  int m_lastX = 0;
  int m_lastY = 0;
  float m_cornerTolerance = 0;
  QVVSampleRing<256> m_live;
  QVVSampleRing<256> m_curveRing;
  QVVSampleRing<16> m_flicker;
  std::vector<_VSTROKE> m_strokes;
  std::vector<_VCURVE> m_curves;
  _VSTROKE m_anchor{};
  int m_runClosed = 0;
  QVVSampleList<_VSTROKELIST> m_inOut;
  std::vector<_VSTROKE> m_out;
  std::vector<_VVPRESSURE> m_pres;
  QVVSampleList<_VPRESLIST> m_presList;
  std::vector<_VCURVE> m_curveBuf;
  QVVSampleList<_VSMPCASH> m_cash;
  int m_tempPresCount = 0;
  std::array<_VVPRESSURE, 256> m_tempPres{};
  _VCURVE m_tempCurve{};
};
