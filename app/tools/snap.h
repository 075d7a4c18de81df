// Bending a pen gesture's positions onto guides, the grid and the page's special rulers, and the
// mirrored or turned copies of the symmetry ruler.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/memory/uctarray.h"

class QVLayer;
class QVPageView;
class QVRulerObject;
struct QVVStroke;

// Flags of CSnap::Begin.
enum : int {
  QVSNAPF_GUIDE = 0x01,
  QVSNAPF_RULER = 0x10,
  QVSNAPF_SPECIAL = 0x20,
  QVSNAPF_VECTOR = 0x1000,
  QVSNAPF_VECTOR_ENDS = 0x2000,
};

class CSnap {
 public:
  enum Mode : int {
    kNone = 0,
    kRuler = 1,
    kGuide = 2,
    kVanish = 3,
    kConcentrate = 4,
    kFreeEmit = 5,
    kParallel = 6,
    kCircles = 7,
    kVector = 8,
  };

  struct POINT_CACHE {
    int x, y;
    float size, angle, rate;
  };
  // One position on one ruler.
  struct HIT {
    int segment = -1;
    double t = 0;
    double distance = 0;  // 1/9600 inch
    QVRulerObject *ruler = nullptr;
    int owned = 0;
  };

  CSnap() = default;
  CSnap(const CSnap &) = delete;
  CSnap &operator=(const CSnap &) = delete;
  virtual ~CSnap();

  // The press point may move onto the aid; answers the mode.
  int Begin(QVPageView *view, int flags, UCPoint &point, QVLayer *layer, int magnetDistance, int strokeBegin);
  // Non-zero when positions were produced into the output list.
  int Track(const UCPoint &position);
  void End(UCPoint &position);
  void Reset();
  // Vanishing points: 1 once the direction has been chosen.
  int CachePoint(const UCPoint &position, float size, float angle, float rate, int final);
  void SetReplaying(int on);
  void SetDirection(const UCPoint &position) { m_direction = position - m_start; }
  int GetSubState() const { return m_subState; }
  int GetCacheCount() const { return m_cache.GetSize(); }
  const POINT_CACHE &GetCache(int i) const { return m_cache[i]; }
  const UCPointD &GetVanishTarget() const { return m_target; }

  int GetMode() const { return m_mode; }
  int GetOutputCount() const { return m_output.GetSize(); }
  // The last point produced for the gesture; the given point when there is none.
  UCPoint GetLastPoint(const UCPoint &none) const {
    return m_output.GetSize() ? m_output.GetAt(m_output.GetSize() - 1) : none;
  }
  // 1 while a perspective snap has no fixed direction (before it is chosen, after turning back, with Tab).
  int IsPerspectivePending() const { return m_mode == kVanish && (m_subState == 2 || m_subState == 3); }
  UCPoint GetOutput(int i) const { return m_output.GetAt(i); }
  int GetOutputBreak(int i) const { return m_breaks.GetAt(i); }
  const UCPoint &GetStartPoint() const { return m_start; }
  const HIT &GetRulerHit() const { return m_hit; }
  // 1 when a ruler of the kind set (1 the pen tools, 2 object picking) lies within 32 window pixels of
  // the page point.
  int BeginHit(QVPageView *view, const UCTArray<QVLayer *> *layers, const UCPoint &point, HIT &hit, int kindSet);
  double GetRulerFactor() const { return m_rulerFactor; }
  // The position of a hit on its ruler's line, in 1/9600 inch.
  static UCPointD HitPoint(const HIT &hit, int kindSet);

 private:
  void Produce(const UCPoint &p, int breakMark);
  // Fills the output with the guide-held position (and a corner); 1 when a line held it.
  int SnapGuide(const UCPoint &position);
  UCPoint ProjectSpecial(const UCPoint &position) const;
  // Nearest point of a ruler's line to a point in 1/9600 inch; a limit of 0 takes any distance. Curves
  // are sampled about every 32 page pixels (ruler units per page pixel given).
  static int HitTest(QVRulerObject *ruler, const UCPointD &point, double limit, int kindSet, double factor, HIT &hit);
  void FollowRuler(const UCPoint &position);
  // The held ruler of a circle through the press point; 0 when it is out of reach.
  int SetUpCircle(const UCPoint &point);
  int SetUpFreeEmit(const UCPoint &point);
  UCPoint RulerToPage(const UCPointD &p) const;
  void ChooseDirection(const UCPoint &position);
  int SnapAids(int flags, UCPoint &point);
  // The nearest line point within r (1/16 layer pixel) of a page position; null without one.
  QVVStroke *NearestStroke(const UCPoint &page, int r, int endsOnly, UCPoint &nearPage) const;
  UCPoint Magnet(const UCPoint &position);
  UCPoint ProjectVanish(const UCPoint &position) const;

  int m_mode = kNone;
  QVPageView *m_view = nullptr;
  QVLayer *m_layer = nullptr;
  UCTArray<UCPoint> m_output;
  UCTArray<int> m_breaks;
  UCPoint m_start;
  double m_rulerFactor = 1.0;
  int m_guideFlags = 0;
  UCPoint m_lastGuide;
  double m_snapDegree[2] = {};
  int m_magnetDistance = 0;
  HIT m_hit;
  int m_subState = 0;
  UCTArray<POINT_CACHE> m_cache;
  UCPointD m_target;
  uint32_t m_waitStart = 0;
  int m_replaying = 0;
  UCPoint m_direction;
  int m_reversalCheck = 0;
  QVVStroke *m_held = nullptr;
  int m_endsOnly = 0;
};

class CSnapSymmetry {
 public:
  // The one the whole application shares.
  static CSnapSymmetry &Get();
  // Forgets the ruler read last (tests).
  void Reset();

  void Update(QVPageView *view);
  UCPointD TransformPointD(const UCPointD &point, int copy) const;
  UCPointD TransformPointD(const UCPointD &point, int copy, const UCPointD &centre) const;
  UCPoint TransformPoint(const UCPoint &point, int copy) const;
  UCPoint TransformPoint(const UCPoint &point, int copy, const UCPointD &centre) const;
  int IsCopy(int copy) const { return copy > 0 && m_count >= 2; }
  int GetCopyCount() const { return m_count > 1 ? m_count : 1; }

  int GetCount() const { return m_count; }
  int IsPointSymmetric() const { return m_point; }
  const UCPointD &GetCentre() const { return m_centre; }
  double GetAxisAngle() const { return m_angle; }

 private:
  int m_count = 0;
  int m_point = 0;
  UCPointD m_centre;
  double m_angle = 0;
};
