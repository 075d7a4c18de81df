// The pooled records of a vector layer: pen heads, width samples, corners, curves and strokes. They
// are plain structs living in pool blocks (see qvvlistmemory.h); geometry is in stroke units of 1/16
// pixel, angles in degrees.
#pragma once

#include <cstdint>

#include "common/geometry/ucmatrix2d.h"
#include "common/geometry/ucrect.h"
#include "core/vector/qvvlistmemory.h"

class UCArchive;
class QVVec4DataBase;
struct QVVStroke;

// The tip description tools pass in.
struct PEN_HEAD_STRUCT {
  float ratio;
  float angle;
  uint32_t kind;  // 0 ellipse, 1 rectangle, 2 polygon
  int32_t pointCount;
  UCPoint points[32];
};

struct QVVPenHead {
  QVVPenHead *next;
  QVVPenHead *prev;
  float ratio;
  float angle;
  int32_t kind;
  int32_t pointCount;  // kind 2 only
  UCPoint points[32];  // 30 units are the pen radius

  void Init();
  void Setup(const PEN_HEAD_STRUCT *src);
  void Setup(const QVVPenHead *src);
  int IsEqual(const PEN_HEAD_STRUCT *o) const;
  int IsEqual(const QVVPenHead *o) const;
  QVVPenHead *Next() const { return next; }
  QVVPenHead *Prev() const { return prev; }
  void SetNext(QVVPenHead *p) { next = p; }
  void SetPrev(QVVPenHead *p) { prev = p; }
  void Release() {}
  void Serialize(UCArchive &ar, QVVec4DataBase *store);
  // The two outermost points of the tip, relative to its centre, on either side of a path moving
  // along the unit vector direction: first on the side of (dy, -dx). Kinds other than 0, 1 and 2
  // write nothing.
  void CalcFarestPoint(float radius, const UCPointF &direction, float angle, float ratioFactor, int relative,
                       UCPointF &first, UCPointF &second) const;
  // The angle to hand CalcFarestPoint for a width sample's angle, so that the points lie on the tip as
  // it is drawn: an ellipse or rectangle adds its own angle there, a polygon does not.
  float FarestAngle(float sampleAngle) const { return kind == 2 ? angle + sampleAngle : sampleAngle; }
};

struct QVVLineScale {
  QVVLineScale *next;
  float scale;  // factor on the pen radius
  float t;      // 0..1, strictly increasing along a curve
  float angle;  // added to the pen head's angle
  float ratio;  // factor on the pen head's ratio

  void Init();
  void Setup(float s, float at, float a, float r);
  void SetPressure(float s, float at);
  void Copy(const QVVLineScale *src);
  QVVLineScale *Next() const { return next; }
  void SetNext(QVVLineScale *p) { next = p; }
  void Release() {}
  void Serialize(UCArchive &ar, QVVec4DataBase *store);
};

struct QVVCorner {
  int32_t kind;  // 1 and 2 carry geometry; others (3 is the sampler's marker) none
  UCPointF first;
  float firstLength;
  UCPointF second;
  float secondLength;
  UCPointF tip;  // from the curve's vertex to the corner's tip
  float tipLength;

  void Init();
  void Copy(const QVVCorner *src);
  int HasGeometry() const { return kind == 1 || kind == 2; }
  void Release() {}
  void Serialize(UCArchive &ar, QVVec4DataBase *store);
  UCPoint CalcCornerPoint(const UCPoint &p) const;
  void MultiplyMatrix(const UCMatrix2D &m);
};

using QVVLineScaleList = UCTList<QVVLineScale, 4096, 12>;

struct QVVCurve {
  QVVCurve *next;
  QVVCurve *prev;
  UCPoint vertex;
  UCPoint control;  // ignored on straight-lined strokes
  QVVCorner *corner;
  QVVStroke *stroke;
  QVVLineScaleList lineScales;

  void Init();
  void Setup(QVVStroke *owner, const UCPoint &v, const UCPoint &c);
  const UCPoint &GetVertexPoint() const { return vertex; }
  void SetVertexPoint(const UCPoint &p) { vertex = p; }
  const UCPoint &GetControlPoint() const { return control; }
  void SetControlPoint(const UCPoint &p) { control = p; }
  QVVCorner *GetCorner() const { return corner; }
  QVVStroke *GetStroke() const { return stroke; }
  void SetStroke(QVVStroke *s) { stroke = s; }
  QVVLineScaleList &GetLineScale() { return lineScales; }
  QVVCurve *Next() const { return next; }
  QVVCurve *Prev() const { return prev; }
  void SetNext(QVVCurve *p) { next = p; }
  void SetPrev(QVVCurve *p) { prev = p; }
  // The next curve's vertex, or the stroke's tail point.
  UCPoint GetNextPoint() const;
  // Adds nothing, and answers the last sample, when t does not exceed the last sample's t.
  QVVLineScale *AddLineScale(float scale, float t);
  QVVLineScale *AddLineScale(float scale, float t, float angle, float ratio);
  QVVCorner *AddCorner();
  void DeleteCorner();
  // The samples and the corner back to their pools.
  void Release();
  void Serialize(UCArchive &ar, QVVec4DataBase *store);

  void Offset(const UCPoint &d);
  void MultiplyMatrix(const UCMatrix2D &m);
  void ReverseLineScale();
  UCRect CalcRect() const;
  UCPoint GetPointFromT(float t) const;
  UCPointD GetPointDFromT(float t) const;
  double CalcLength() const;
  float CalcDirection(float t) const;

 private:
  int IsStraight() const;
};

using QVVCurveList = UCTWList<QVVCurve, 4096, 12>;

// Stroke type flags.
inline constexpr uint32_t QVV_NO_LINESCALE = 0x1;
inline constexpr uint32_t QVV_SCALE_RADIUS = 0x2;
inline constexpr uint32_t QVV_SCALE_ANGLE = 0x4;
inline constexpr uint32_t QVV_SCALE_RATIO = 0x8;
inline constexpr uint32_t QVV_HEAD_CUT = 0x10;
inline constexpr uint32_t QVV_TAIL_CUT = 0x20;
inline constexpr uint32_t QVV_CORNER_BOUND = 0x40;
inline constexpr uint32_t QVV_TURN_PEN = 0x80;
inline constexpr uint32_t QVV_BLACK_2BIT = 0x100;
inline constexpr uint32_t QVV_WHITE_2BIT = 0x200;
inline constexpr uint32_t QVV_STRAIGHT = 0x400;
inline constexpr uint32_t QVV_MIN_RADIUS = 0x800;
inline constexpr uint32_t QVV_SELECTED = 0x10000;
inline constexpr uint32_t QVV_VECTORIZE_MARK = 0x100000;
inline constexpr uint32_t QVV_SORT_MARK = 0x200000;

struct QVVStroke {
  QVVStroke *next;
  QVVStroke *prev;
  uint32_t type;
  QVVec4DataBase *dataBase;
  QVVCurveList curves;
  QVVPenHead *penHead;  // shared; null only while the radius is 0
  float penRadius;
  uint32_t color;
  UCRect bound;  // everything the stroke paints
  int32_t maxHalfLineWidth;
  UCPoint tailPoint;
  UCPoint headCutPoints[2];
  UCPoint tailCutPoints[2];

  void Init();
  void Setup(QVVec4DataBase *store, unsigned int t, QVVPenHead *head, float radius, uint32_t c);
  void SetDataBase(QVVec4DataBase *store);
  QVVec4DataBase *GetDataBase() const { return dataBase; }
  uint32_t GetType() const { return type; }
  void SetType(uint32_t t) { type = t; }
  int GetTypeFlag(unsigned int mask) const { return (type & mask) ? 1 : 0; }
  void SetTypeFlag(unsigned int mask, int on) { type = on ? (type | mask) : (type & ~mask); }
  QVVPenHead *GetPenHead() const { return penHead; }
  float GetPenRadius() const { return penRadius; }
  void SetPenRadius(float r) { penRadius = r; }
  uint32_t Get32BitColor() const { return color; }
  void Set32BitColor(uint32_t c) { color = c; }
  int Get2BitColor() const;
  void Set2BitColor(int c);
  const UCRect &GetBound() const { return bound; }
  int32_t GetMaxHalfLineWidth() const { return maxHalfLineWidth; }
  // The stroke must have a curve.
  const UCPoint &GetHeadPoint() const { return curves.GetHead()->vertex; }
  const UCPoint &GetTailPoint() const { return tailPoint; }
  void SetTailPoint(const UCPoint &p) { tailPoint = p; }
  int GetHeadCutPoint(UCPoint &a, UCPoint &b) const;
  int GetTailCutPoint(UCPoint &a, UCPoint &b) const;
  void SetHeadCutPoint(const UCPoint &a, const UCPoint &b);
  void SetTailCutPoint(const UCPoint &a, const UCPoint &b);
  QVVCurveList &GetCurve() { return curves; }
  const QVVCurveList &GetCurve() const { return curves; }
  QVVCurve *AddCurve(const UCPoint &vertex, const UCPoint &control);
  void DeleteAllCurve();
  void Release();
  QVVStroke *Next() const { return next; }
  QVVStroke *Prev() const { return prev; }
  void SetNext(QVVStroke *p) { next = p; }
  void SetPrev(QVVStroke *p) { prev = p; }
  void Serialize(UCArchive &ar, QVVec4DataBase *store);

  void RecalcRect();
  UCRect RecalcTailRect();
  double CalcRoughLength(double *limit) const;
  void Offset(const UCPoint &d, int moveBound);
  void MultiplyMatrix(const UCMatrix2D &m);
  void Reverse();
  void Copy(QVVStroke *source, UCMatrix2D *matrix, int keepAllFlags);

 private:
  // The half width for a bound: 1.5 times w for tips other than the ellipse.
  int HalfWidth(float w) const;
};
