// One straight or quadratic segment between integer points, built on the stack from curve records:
// points and parameters along it, lengths, division, tangents, crossings, nearest points and drawing
// into a region or a device context. Nothing here is stored in files.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

class UCRgn;
class UCGdi;

class QVLineSegment {
 public:
  struct CROSS_POINT {
    UCPoint point;  // rounded down
    float t;        // on the segment asked
    float otherT;   // on the other segment; not set by CrossWithRect
  };

  QVLineSegment() = default;
  QVLineSegment(const UCPoint &start, const UCPoint &end) : m_start(start), m_end(end) {}
  QVLineSegment(int x0, int y0, int x1, int y1) : m_start(x0, y0), m_end(x1, y1) {}
  QVLineSegment(const QVLineSegment &) = default;
  QVLineSegment &operator=(const QVLineSegment &) = default;
  virtual ~QVLineSegment() = default;

  virtual UCRect GetRect() const = 0;
  virtual int IsLinear() const = 0;
  virtual UCPoint GetPoint(float t) const = 0;
  virtual UCPointD GetPointD(float t) const = 0;
  virtual int CalcParamT(const UCPointD &p, float &t) const = 0;
  virtual int CalcParamT(const UCPoint &p, float &t) const = 0;
  virtual int CalcParamTFromX(double x, float t[2], int bias) const = 0;
  virtual int CalcParamTFromX(int x, float t[2], int bias) const = 0;
  virtual int CalcParamTFromY(double y, float t[2], int bias) const = 0;
  virtual int CalcParamTFromY(int y, float t[2], int bias) const = 0;
  // Appends to out (which the caller passes empty); 1 when something was appended.
  virtual int FindCrossPoints(const QVLineSegment *other, UCTArray<CROSS_POINT> &out, int precise) const = 0;
  // Crossings with the rectangle's edges in increasing t; answers the records in out.
  virtual int CrossWithRect(const UCRect &r, UCTArray<CROSS_POINT> &out) const = 0;
  virtual UCPoint CalcNearestPoint(const UCPoint &p, float *t) const = 0;

  int IsValid() const { return m_start != m_end; }
  float CalcParamTSurely(const UCPoint &p) const;

  const UCPoint &GetStart() const { return m_start; }
  const UCPoint &GetEnd() const { return m_end; }
  int32_t GetKind() const { return m_kind; }

 protected:
  UCPoint m_start;
  UCPoint m_end;
  int32_t m_kind = 0;  // 0 straight, 1 Bezier
};

class QVLinearLine : public QVLineSegment {
 public:
  QVLinearLine() = default;
  QVLinearLine(const UCPoint &start, const UCPoint &end) : QVLineSegment(start, end) {}
  QVLinearLine(int x0, int y0, int x1, int y1) : QVLineSegment(x0, y0, x1, y1) {}
  QVLinearLine(const QVLinearLine &) = default;
  QVLinearLine &operator=(const QVLinearLine &) = default;

  UCRect GetRect() const override;
  int IsLinear() const override { return 1; }
  UCPoint GetPoint(float t) const override;
  UCPointD GetPointD(float t) const override;
  int CalcParamT(const UCPointD &p, float &t) const override;
  int CalcParamT(const UCPoint &p, float &t) const override;
  int CalcParamTFromX(double x, float t[2], int bias) const override;
  int CalcParamTFromX(int x, float t[2], int bias) const override;
  int CalcParamTFromY(double y, float t[2], int bias) const override;
  int CalcParamTFromY(int y, float t[2], int bias) const override;
  int FindCrossPoints(const QVLineSegment *other, UCTArray<CROSS_POINT> &out, int precise) const override;
  int CrossWithRect(const UCRect &r, UCTArray<CROSS_POINT> &out) const override;
  UCPoint CalcNearestPoint(const UCPoint &p, float *t) const override;

  double Length() const;
  int SquareLength() const;
  float CalcDirectionDegree() const;
  // (0, 0) for a segment of length 0.
  UCPointF UnitVector() const;
  // Clamped to +-2147483647 once a difference reaches 32767.
  int InnerProduct(const QVLinearLine &o) const;
  int64_t OuterProduct(const QVLinearLine &o) const;
  double CalcTriangleArea(const UCPoint &p) const;
  double CalcTriangleArea(const UCPointD &p) const;
  // To the infinite line; to the start point for a segment of length 0.
  double DistFromLine(const UCPoint &p) const;
  double DistFromLine(const UCPointD &p) const;
  int IsPointNearLine(const UCPoint &p, double tol) const;
  double DistFromSegment(const UCPoint &p) const;
  void Divide(float t, QVLinearLine &a, QVLinearLine &b) const;
  // A capsule of diameter width united into the region.
  void DrawToRgn(UCRgn *rgn, int width, const UCRect &clip) const;
  void DrawToGDI(UCGdi *gdi, int width, uint32_t colour) const;

  int IsCross(const QVLinearLine &o) const;
  int CalcCrossPoint(const QVLinearLine &o, UCPointD pts[2], int check) const;
  int CalcCrossEdgeSameLine(const QVLinearLine &o, UCPointD pts[2]) const;
  int CrossWithRect(const UCRect &r, UCPoint pts[2]) const;

 private:
  // The crossing of the two lines without the end-point checks.
  int CrossOfLines(const QVLinearLine &o, UCPointD pts[2]) const;
};

class QVBezier : public QVLineSegment {
 public:
  QVBezier() { m_kind = 1; }
  QVBezier(const UCPoint &start, const UCPoint &control, const UCPoint &end)
      : QVLineSegment(start, end), m_control(control) {
    m_kind = 1;
  }
  QVBezier(int x0, int y0, int cx, int cy, int x1, int y1) : QVLineSegment(x0, y0, x1, y1), m_control(cx, cy) {
    m_kind = 1;
  }
  QVBezier(const QVBezier &) = default;
  QVBezier &operator=(const QVBezier &) = default;

  UCRect GetRect() const override;
  int IsLinear() const override;
  UCPoint GetPoint(float t) const override;
  UCPointD GetPointD(float t) const override;
  int CalcParamT(const UCPointD &p, float &t) const override;
  int CalcParamT(const UCPoint &p, float &t) const override;
  int CalcParamTFromX(double x, float t[2], int bias) const override;
  int CalcParamTFromX(int x, float t[2], int bias) const override;
  int CalcParamTFromY(double y, float t[2], int bias) const override;
  int CalcParamTFromY(int y, float t[2], int bias) const override;
  int FindCrossPoints(const QVLineSegment *other, UCTArray<CROSS_POINT> &out, int precise) const override;
  int CrossWithRect(const UCRect &r, UCTArray<CROSS_POINT> &out) const override;
  UCPoint CalcNearestPoint(const UCPoint &p, float *t) const override;

  const UCPoint &GetControl() const { return m_control; }
  QVLinearLine MakeLinearLine() const { return QVLinearLine(m_start, m_end); }

  double CalcLengthFast() const;
  double CalcLengthWithDivNum(int n) const;
  double CalcLength(double unit) const;
  int GetDivideCount(double unit) const;
  UCPointD CalcPointFromDistance(double dist, double length) const;
  UCPointD CalcPointFromLinearDistance(double dist, double length) const;
  int CalcParamTFromXMain(double x, float t[2]) const;
  int CalcParamTFromYMain(double y, float t[2]) const;
  void Divide(float t, QVBezier &a, QVBezier &b) const;
  void CalcCubicBezierControl(UCPointD &c1, UCPointD &c2) const;
  // (0, 0) where the derivative vanishes.
  UCPointF CalcTangent(float t) const;
  int FindPeakX(float &t) const;
  int FindPeakY(float &t) const;
  void DrawToRgn(UCRgn *rgn, int width, const UCRect &clip) const;
  void DrawToGDI(UCGdi *gdi, int width, uint32_t colour) const;

 private:
  UCPoint m_control;
};
