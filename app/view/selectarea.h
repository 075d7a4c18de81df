// The selection of one page, owned by the page handler: a mask layer (and a second one for the free
// transform), the bounds of the selected pixels, the state word the rest of the program reads, reduced
// copies for coarser layers and the record that saves what a change overwrites.
#pragma once

#include <cstdint>

#include "app/tools/selectwand.h"
#include "core/documents/qvselectarea.h"

class CDoItemMoveSelectArea;
class CDoItemSelectArea;
class CPageDocHandler;
class CPageView;
class QVLayer;
class QVRasVecIntersect;
class UCVOffscreen;

// The selection's states.
enum : int32_t {
  SELECTAREA_NONE = 0,
  SELECTAREA_ALL = 1,
  SELECTAREA_RECT = 2,
  SELECTAREA_SHAPE = 3,
};

// Shape modes.
enum : int32_t { SELECT_NEW = 0, SELECT_ADD = 1, SELECT_SUBTRACT = 2, SELECT_INTERSECT = 3 };

// The application event of every change of the state word.
inline constexpr int APPEVENT_SELECTION_CHANGED = 27;

class CSelectArea : public QVSelectArea {
 public:
  explicit CSelectArea(CPageDocHandler *handler = nullptr);
  CSelectArea(const CSelectArea &) = delete;
  CSelectArea &operator=(const CSelectArea &) = delete;
  ~CSelectArea() override;

  QVLayer *GetLayer(int index) override;
  UCVOffscreen *GetOffscreen(int index) override;
  int GetRect(UCRect &out, int index) override;
  void GetOffset(UCPoint &out) override;

  CPageDocHandler *GetHandler() const { return m_handler; }
  void SetHandler(CPageDocHandler *handler) { m_handler = handler; }
  // 0 while nothing is selected.
  uint32_t GetState() const { return static_cast<uint32_t>(m_state); }
  int GetShowOutline() const { return m_showOutline; }
  void SetShowOutline(int on) { m_showOutline = on; }

  // Both masks at the page's size, replacing everything held; 0 without a page or on failure.
  int CreateMaskLayers(int bitCount);
  void DeleteLayers();
  void SetLayer(QVLayer *layer, int index);
  void SetRect(const UCRect &rect, int index);
  void SetState(int state, int broadcast);
  void SetStateFromBounds(int state, int index);
  // The bounds from the image inside rect (none: the whole image) joined with the old bounds.
  void UpdateBounds(const UCRect *rect, int index);
  // After a caller drew into mask 0; answers whether something is selected.
  int OnMaskChanged(const UCRect *rect);
  void SetRecord(CDoItemSelectArea *record) { m_record = record; }
  void EndRecord() { m_record = nullptr; }
  CDoItemSelectArea *GetRecord() const { return m_record; }
  void SetOffset(const UCPoint &move);
  // Where a tool may work on the layer: the selection's bounds there, or the whole layer.
  void GetLayerRect(UCRect &out, QVLayer *layer);
  int IsSelectedAt(CPageView *view, int x, int y);
  void NotifyTool();

  // The mask depth soft (8), kept, or 1; with keep the content survives. 0 on failure.
  int SetMaskDepth(QVLayer *layer, int keep, int soft);
  void MatchSecondMask();
  int ConvertMaskLayerDepth(QVLayer *layer);
  // Mask 0 at a coarser resolution (factors 1, 2, 4, 8), else none; the factor goes out.
  UCVOffscreen *GetReducedMask(double resolution, int *factor);
  // The selection in the layer's pixel grid; *owned says whether the caller deletes it.
  UCVOffscreen *GetMaskForLayer(int *owned, QVLayer *layer);
  void SaveSnapshot();
  QVLayer *GetSnapshot() const { return m_snapshot; }

  void Clear(int empty, int snapshot, int broadcast);
  void ClearBoth(int empty);
  // Shapes in mask pixels.
  void SelectRect(CPageView *view, const UCRect &rect, int mode, int soft, int wandKind,
                  const CSelectWandParams *wand = nullptr);
  void SelectEllipse(CPageView *view, const UCRect &rect, int mode, int soft, int wandKind,
                     const CSelectWandParams *wand = nullptr);
  // xy holds count pairs; fill kind 2 soft, 1 sub-pixel, else whole pixels.
  void SelectPolygon(CPageView *view, const double *xy, int count, int mode, int fillKind, int wandKind,
                     const CSelectWandParams *wand = nullptr);
  int SelectByWand(CPageView *view, UCVOffscreen *shape, const UCRect &shapeRect, int wandKind,
                   const CSelectWandParams *wand, int mode, int soft);
  // Tolerance in percent.
  void SelectColors(CPageView *view, QVLayer *layer, const uint32_t *colours, int count, double tolerance, int mode);
  void SelectAll(CPageView *view);
  void Invert(CPageView *view, int whole);
  void IntersectWith(UCVOffscreen *mask);
  void MoveBy(int dx, int dy);
  int MoveByKey(CPageView *view, int key, int pressed);
  CDoItemMoveSelectArea *GetMoveRecord() const { return m_moveRecord; }
  // n > 0 grows, n < 0 shrinks; corner 0 square, 1 cut, 2 round.
  void Grow(int amount, int cornerType, int abortable);
  int CheckRectangular();
  int SelectVectorStrokes();
  void SetupVectorIntersect(QVRasVecIntersect &intersect, QVLayer *layer);
  void DropReducedMasks();

 protected:
  // Event 27 through the application.
  virtual void FireStateEvent();
  // The wand of a restriction; the selection tools' one.
  virtual CSelectWand *CreateWand(uint32_t flags) { return new CSelectWand(flags); }
  // The move of an arrow key with the modifier keys held now; 0 none.
  virtual int KeyOffset(int key, UCPoint &offset);

 private:
  QVLayer *NewMaskLayer(int bitCount);
  void StyleLayer(QVLayer *layer);
  void Save(const UCRect &rect);
  void EndShape();
  // state 3, or 0 when nothing is left, with the event.
  void SetShapeState() { SetStateFromBounds(SELECTAREA_SHAPE, 0); }
  UCVOffscreen *NewWorkImage(int bitCount);

  CPageDocHandler *m_handler;
  QVLayer *m_maskLayers[2] = {nullptr, nullptr};
  UCRect m_maskBounds[2];
  int32_t m_state = SELECTAREA_NONE;
  int32_t m_showOutline = 1;
  QVLayer *m_snapshot = nullptr;
  UCRect m_snapshotBounds;
  int32_t m_snapshotState = 0;
  CDoItemSelectArea *m_record = nullptr;
  CDoItemMoveSelectArea *m_moveRecord = nullptr;
  UCVOffscreen *m_reducedMasks[3] = {nullptr, nullptr, nullptr};
};

// A tool's selection in its layer's pixel grid.
class CSelectMaskRef {
 public:
  CSelectMaskRef() { Init(); }
  CSelectMaskRef(const CSelectMaskRef &) = delete;
  CSelectMaskRef &operator=(const CSelectMaskRef &) = delete;
  ~CSelectMaskRef() { Release(); }

  void Init() {
    m_image = nullptr;
    m_owned = 0;
  }
  void Release();
  void Refresh(CSelectArea *area, QVLayer *layer);
  UCVOffscreen *Get() const { return m_image; }

 private:
  UCVOffscreen *m_image;
  int m_owned;
};
