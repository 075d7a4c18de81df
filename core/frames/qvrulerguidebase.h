// The base of the special rulers (focus-line, parallel-line, perspective, circles, symmetry): a centre,
// the lines the kind shows and snaps to, and a snap switch that really switches. Also the older
// focus-line and parallel-line rulers, whose defining points are their first vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "core/frames/qvrulerobject.h"

class QVRulerSpecialObject : public QVRulerObject {
 public:
  struct _THROUGHPOINTINFO {
    UCPointD point;
    int32_t selected = 0;
    int32_t aux = 0;
  };
  struct _DRAWLINEINFO {
    int32_t kind = 0;  // 0 ordinary, 1 the vertical line, 2 the horizontal line
    int32_t key1 = 0;
    int32_t key2 = 0;
    UCPointD start;
    UCPointD end;
  };
  // A guide of a vanishing point: [0] the middle point it runs through, [1] and [2] its end handles.
  struct _THROUGHPOINTINFO2 {
    UCPointD points[3];
    int32_t pointSelected[3] = {};
    int32_t aux = 0;
  };
  // A vanishing point of the perspective ruler.
  struct _VANISHPOINTINFO {
    UCPointD position;
    uint32_t vanishType = 0;  // 0 converging, 1 parallel
    int32_t selected = 0;
    int32_t snap = 1;
    int32_t lock = 0;
    int32_t onEyeLevel = 0;
    int32_t assistVisible = 0;
    int32_t assistHidden = 0;  // held back during a drag; never stored
    int32_t assistApplyAll = 0;
    double assistStep = 5.0;
    uint32_t assistColor = 0xFFC0C0C0u;
    int32_t inUse = 1;  // in memory only: the 3D layout turns points of its scene on and off
    std::vector<_THROUGHPOINTINFO2> guides;
  };

  explicit QVRulerSpecialObject(RulerObjectType type);

  void CopyMembers(const QVRulerObject &src) override;
  void Read(UCArchive &ar) override;
  void Write(UCArchive &ar) const override;
  void DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) override = 0;
  int GetSnapThis() const override { return m_snapThis; }
  void SetSnapThis(int on) override { m_snapThis = on; }

  virtual int GetDrawLineCount() const { return static_cast<int>(m_drawLines.size()); }
  virtual int GetDrawLine(int key1, int key2, UCPointD &start, UCPointD &end) const;
  virtual int GetDrawLine(int key2, UCPointD &start, UCPointD &end) const;
  // The caller sizes both arrays by GetDrawLineCount.
  virtual void GetDrawLine(UCPointD *starts, UCPointD *ends) const;
  virtual int GetDrawLineHorz(UCPointD &start, UCPointD &end) const;
  virtual int GetDrawLineVert(UCPointD &start, UCPointD &end) const;
  // Whether a draw line crosses an edge of the closed polygon.
  virtual int CheckHitDrawLine(int count, const UCPoint *points) const;

  void GetCenterPos(_THROUGHPOINTINFO &out) const { out = m_centre; }
  void SetCenterPos(const _THROUGHPOINTINFO &centre) { m_centre = centre; }
  int GetCenterAux() const { return m_centreAux; }
  void SetCenterAux(int value) { m_centreAux = value; }

 protected:
  std::vector<_DRAWLINEINFO> m_drawLines;
  _THROUGHPOINTINFO m_centre;

 private:
  int FirstOfKind(int kind, UCPointD &start, UCPointD &end) const;

  int32_t m_centreAux = 0;
};

// The older focus-line ruler (kind 2): vertex 0 is the focus point.
class QVRulerConcentrate : public QVRulerObject {
 public:
  QVRulerConcentrate();
  void CopyMembers(const QVRulerObject &src) override;
  void GetConcentratePoint(UCPointD &out) const { out = GetPoint(0); }
  void SetConcentratePoint(const UCPointD &p);
};

// The older parallel-line ruler (kind 3): lines run from vertex 0 toward vertex 1.
class QVRulerParallel : public QVRulerObject {
 public:
  QVRulerParallel();
  void CopyMembers(const QVRulerObject &src) override;
  void GetParallelPoint(UCPointD &first, UCPointD &second) const;
  void SetParallelPoint(const UCPointD &first, const UCPointD &second);
};
