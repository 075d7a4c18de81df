// The on-canvas controls a page view holds in its ten slots: layers drawn over the page that take the
// pointer and the arrow keys before the current tool. A control is never part of a page's layer list and
// has no image of its own. Points are page pixels; controls draw in window client pixels.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/layers/qvlayer.h"

class QVRulerObject;

class CPageView;
class CResourceID;
class CWVanishSettingDlg;
class QVBitmap;
class QVPageDocument;
class QVRulerVanishV3;

// Cursors of the resource library the controls show.
enum : int32_t {
  QVCURSOR_FILTER_DRAW = 146,
  QVCURSOR_LAUNCHER = 238,
  QVCURSOR_HANDLE = 239,
  QVCURSOR_FILTER_LINE = 328,
  QVCURSOR_SIZE_WE = 329,
  QVCURSOR_SIZE_NESW = 330,
  QVCURSOR_SIZE_NS = 331,
  QVCURSOR_SIZE_NWSE = 332,
};

class CBitmapControl : public QVLayer {
 public:
  explicit CBitmapControl(QVPageDocument *page = nullptr);
  ~CBitmapControl() override;
  CBitmapControl(const CBitmapControl &) = delete;
  CBitmapControl &operator=(const CBitmapControl &) = delete;

  void Destroy() override;
  void Render(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) override {}
  void BitmapRender(QVBitmap *, QVPageView *, const UCRect &) override {}

  // 1: the control takes the pointer until the release.
  virtual int OnPress(const UCPoint & /*pt*/, CPageView * /*view*/) { return 0; }
  virtual int OnDoublePress(const UCPoint & /*pt*/, CPageView * /*view*/) { return 0; }
  virtual int OnDrag(const UCPoint & /*pt*/, CPageView * /*view*/) { return 0; }
  // 1 when something changed.
  virtual int OnRelease(const UCPoint & /*pt*/, CPageView * /*view*/) { return 0; }
  // busy is 1 while a button is down; 1 when the control filled the cursor and wants the pointer.
  virtual int OnHover(const UCPoint & /*pt*/, int /*busy*/, CResourceID * /*cursor*/, CPageView * /*view*/) {
    return 0;
  }
  // down: 1 key down, 0 key up.
  virtual int OnKey(unsigned /*key*/, int /*down*/, CPageView * /*view*/) { return 0; }
  virtual int IsActive(CPageView * /*view*/) { return 1; }
  // The view asks this before anything else it offers: a control lets go of every layer that has left
  // the page since, and answers 1 when it did.
  virtual int ReleaseGoneLayers(CPageView * /*view*/) { return 0; }
  int IsEdited() const { return m_edited; }
  void SetEdited(int edited) { m_edited = edited; }
  virtual int32_t GetStateWord() const { return m_stateWord; }
  virtual void SetStateWord(int32_t word) { m_stateWord = word; }

  // The resize cursors of eight handles counted counter-clockwise from the top-left corner, for a view
  // turned clockwise by angle degrees and mirrored as given.
  static int SetResizeCursors(CResourceID *cursors, int angle, int mirrorH, int mirrorV);

 protected:
  // 1 while the pointer, the press point and the last point fall on one window pixel.
  int StillOnPressPixel(const UCPoint &pt, CPageView *view) const;

 public:

 protected:
  UCPoint m_currentPoint;
  UCPoint m_lastPoint;
  UCPoint m_pressPoint;
  int m_edited = 0;
  int32_t m_stateWord = 0;
};

// n screen pixels as page pixels at the view's scale, truncated: at high zoom only exact hits.
int ControlTolerance(CPageView *view, int pixels);
// The space bar scrolls the view; the controls let it.
int SpaceHeld();

// Takes part only while option bit 9 is on, which nothing sets, and is bound to no filter.
// It keeps the ten control points an effect driver reads and writes, and draws none of them.
class CLightningControl : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
  int IsActive(CPageView *view) override;

  static constexpr int kPointCount = 10;
  struct ControlPoint {
    int32_t active = 0;
    int32_t secondActive = 0;
    int32_t further = 0;
    double radius = 0.0;
    UCPoint position;
  };
  // Indexes outside 0..9 read as an inactive entry and set nothing.
  int IsPointActive(int i) const;
  double GetPointRadius(int i) const;
  UCPoint GetPointPosition(int i) const;
  // The second flag follows the first.
  void SetPointPosition(int i, const UCPoint &position);
  // Both flags become 1.
  void SetPointRecord(int i, int further, double radius, const UCPoint &position);
  // Entries 0..n-1 active, the rest not; 0.
  int SetPointCount(int n);
  const ControlPoint &GetPoint(int i) const;

 private:
  ControlPoint m_points[kPointCount];
};
