// Stroke paths: the sample points a raster brush tool collects, turned into the vertices along which
// dabs are plotted. A polyline keeps the points as they come; a Bezier path reads them as the control
// points of cubic segments and flattens each into vertices about 5 pixels apart. Every pen channel
// travels along the path with the position.
#pragma once

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

struct UCStrokePoint {
  double x = 0;
  double y = 0;
  float pressure = 1.0f;
  float azimuth = 0;  // degrees
  float tilt = 1.0f;
  float rotation = 0;  // degrees
  float velocity = 0;
};

using UCStrokePointArray = UCTArray<UCStrokePoint>;

class UCStroke {
 public:
  UCStroke() = default;
  UCStroke(const UCStroke &) = default;
  UCStroke &operator=(const UCStroke &) = default;
  virtual ~UCStroke() = default;

  virtual void FirstStore(const UCStrokePoint &p) = 0;
  virtual void Store(const UCStrokePoint &p) = 0;
  virtual void Clear() = 0;
  // Appends the vertices of what was stored; with finish set the input is handed over, so that the next
  // call continues from the last vertex. length (may be null) receives the length appended, in pixels.
  virtual void CreateVertex(UCStrokePointArray &out, double *length, int finish) = 0;

  // Every channel linearly; angles as plain numbers, without wrapping.
  static void GetInterlatePoint(UCStrokePoint &out, double t, const UCStrokePoint &a, const UCStrokePoint &b);
  static double GetPointLength(const UCStrokePoint &a, const UCStrokePoint &b);
  // The direction of a -> b in radians, smoothed against the current direction unless first is set.
  static double GetStrokeDirection(const UCStrokePoint &a, const UCStrokePoint &b, double current, int first);
  static double GetStrokeVelocity(double length, int scale);
};

class UCLinerStroke : public UCStroke {
 public:
  UCLinerStroke() = default;
  UCLinerStroke(const UCLinerStroke &) = default;
  UCLinerStroke &operator=(const UCLinerStroke &) = default;
  ~UCLinerStroke() override = default;

  void FirstStore(const UCStrokePoint &p) override;
  void Store(const UCStrokePoint &p) override;
  void Clear() override;
  void CreateVertex(UCStrokePointArray &out, double *length, int finish) override;

 private:
  UCStrokePointArray m_points;
  int m_bCarry = 0;
  UCStrokePoint m_carried;
};

class UCBezierStroke : public UCStroke {
 public:
  UCBezierStroke() = default;
  UCBezierStroke(const UCBezierStroke &) = default;
  UCBezierStroke &operator=(const UCBezierStroke &) = default;
  ~UCBezierStroke() override = default;

  void FirstStore(const UCStrokePoint &p) override;
  void Store(const UCStrokePoint &p) override;
  void Clear() override;
  void CreateVertex(UCStrokePointArray &out, double *length, int finish) override;

  // Replaces the input with a sample stroke of two segments inside the rectangle.
  void CreatePreview(const UCRect &rect);

 private:
  struct Segment {
    double c[4];
  };
  // One channel: where the last segment ended and the segments not yet drained.
  struct Track {
    double current = 0;
    UCTArray<Segment> segments;
  };
  enum { kX, kY, kPressure, kVelocity, kAzimuth, kTilt, kRotation, kTracks };

  static void Channels(const UCStrokePoint &p, double *v);
  static double SegmentValue(const Segment &s, double t);
  UCStrokePoint PointAt(int segment, double t) const;
  double SegmentLength(int segment) const;
  void AppendSegment(const double *c1, const double *c2, const double *end);

  Track m_tracks[kTracks];
  UCStrokePoint m_pending[2];
  int m_nPending = 0;
  int m_bCarry = 0;
  UCStrokePoint m_carried;
};
