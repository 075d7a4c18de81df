// The control points of the focus-line or speed-line filter being edited: crosses over the page that are
// grabbed, dragged, placed by clicks or nudged with the arrow keys, handed back to the filter, which then
// draws its result again. In the filter's own drawing modes the filter takes the pointer first.
#pragma once

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/keptlayer.h"

class QVFilter;

class CFilterControl : public CBitmapControl {
 public:
  enum { HANDLE_COUNT = 10 };
  struct Handle {
    UCPoint pos;
    UCPoint saved;  // at the last press or commit
    int inUse = 0;
    int placed = 0;
    int selected = 0;
    int pressState = 0;  // 0 idle, 1 pressed, 2 moved by a drag
  };

  explicit CFilterControl(QVPageDocument *page = nullptr) : CBitmapControl(page) {}

  void BitmapRender(QVBitmap *overlay, QVPageView *view, const UCRect &rect) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  int OnKey(unsigned key, int down, CPageView *view) override;
  int IsActive(CPageView *view) override;
  int ReleaseGoneLayers(CPageView *view) override;
  // Grabs the placed point under the pointer.
  virtual int HitHandle(CPageView *view, const UCPoint &pt);
  // Places or moves a point to the pointer.
  virtual int PlaceHandle(CPageView *view, const UCPoint &pt);

  // A handle in use becomes placed too.
  void SetHandlePoint(int index, const UCPoint &pt);
  // The first count handles are in use and placed, the others neither.
  void SetHandleCount(int count);
  // The filter and the layers it works on: the preview copy and its source.
  void SetFilter(QVFilter *filter);
  QVFilter *GetFilter() const { return m_filter; }
  // 0: points move only when grabbed; 1: a click places or moves a point.
  void SetClickMode(int mode) { m_clickMode = mode; }
  // 1: clicks place the points in use that are not yet placed; unplaces all.
  void SetPlacing(int placing);
  const Handle &GetHandle(int index) const { return m_handles[index]; }

 private:
  void SelectHandle(Handle &h, const UCPoint &pt, CPageView *view);
  void UpdateViews(CPageView *view, int code);
  // Hands the points to the filter and draws its result again.
  void Recompute();

  Handle m_handles[HANDLE_COUNT];
  QVFilter *m_filter = nullptr;
  CKeptLayer m_preview;
  CKeptLayer m_source;
  int m_clickMode = 0;
  int m_placing = 0;
};
